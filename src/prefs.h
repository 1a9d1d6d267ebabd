// The preferences dialog procedure; its handlers, one per message, are its own.
#pragma once
#include <windows.h>

INT_PTR CALLBACK PrefsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
