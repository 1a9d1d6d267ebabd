// The preferences dialog procedure; its handlers, one per message, are its own.
#pragma once
#include <windows.h>

// The creation parameter (WM_INITDIALOG's lParam) is the module whose string
// entries fill the header lines, or 0 for StringModule.
INT_PTR CALLBACK PrefsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
