// The preferences dialog procedure and its handlers, one per message.
#pragma once
#include <windows.h>

INT_PTR CALLBACK PrefsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

INT_PTR PrefsInitDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
INT_PTR PrefsCommand(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
INT_PTR PrefsHScroll(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
INT_PTR PrefsCtlColorStatic(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
INT_PTR PrefsClose(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
