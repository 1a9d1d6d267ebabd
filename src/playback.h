// Playback control: the player window subclass, the advance timer and the
// hot-key window that switches the plug-in on and off.
#pragma once
#include <windows.h>
#include <cstdint>

constexpr int kToggleHotKeyId = 51;
extern const wchar_t kHotKeyWindowClass[];  // "TWinampQuindleForm"

LRESULT CALLBACK PlayerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
void OnPlayingFile(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
int32_t StartPosition() noexcept;
uint32_t RandomBelow(uint32_t n) noexcept;

void CALLBACK AdvanceTimerProc(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2) noexcept;
void KillAdvanceTimer() noexcept;
// At quit only: returns once no tick runs in the plug-in's code any more.
void WaitForTickInFlight() noexcept;

void CreateHotKeyWindow() noexcept;
void RegisterToggleHotKey() noexcept;
void ReregisterToggleHotKey() noexcept;
void DestroyHotKeyWindow() noexcept;
UINT HotKeyToModifiers(WORD hotKey) noexcept;
LRESULT CALLBACK HotKeyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
