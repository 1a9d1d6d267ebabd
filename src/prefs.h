// The preferences dialog procedure.
#pragma once
#include <windows.h>

INT_PTR CALLBACK PrefsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
