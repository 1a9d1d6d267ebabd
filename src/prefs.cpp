#include "prefs.h"

INT_PTR CALLBACK PrefsDlgProc(HWND, UINT, WPARAM, LPARAM) noexcept { return 0; }
