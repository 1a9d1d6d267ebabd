// Playback control: the player window subclass, the advance timer and the
// hot-key window that switches the plug-in on and off.
#pragma once
#include <windows.h>

// In front of the player's main window from init to quit.
LRESULT CALLBACK PlayerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

// The one way the advance timer is stopped.
void KillAdvanceTimer() noexcept;
// At quit only: returns once no tick runs in the plug-in's code any more.
void WaitForTickInFlight() noexcept;

// The hidden window that holds the toggle hot key: made at init, gone at quit.
void CreateHotKeyWindow() noexcept;
void DestroyHotKeyWindow() noexcept;
// At OK in the dialog: the hot key from the new HotKey setting.
void ReregisterToggleHotKey() noexcept;
// While the dialog's hot-key box has the keyboard focus the hot key is given
// up, so that the box can take that very combination; when the focus leaves,
// or the dialog goes, it is registered again as it was.
void SuspendToggleHotKey() noexcept;
void ResumeToggleHotKey() noexcept;
