// The preferences' input controls for users of the keyboard and of screen
// readers: the hot-key box takes only combinations with Ctrl or Alt from the
// keyboard, and any combination while it has the focus, the plug-in's own
// hot key included; the controls without a text of their own tell a screen
// reader their names, string entries 3 to 9 of the dialog's string module.
#pragma once
#include <windows.h>

// At WM_INITDIALOG, once the controls show the settings.
void PrepareInputControls(HWND dialog, HMODULE strings) noexcept;
// At the dialog's WM_NCDESTROY, after its controls have gone.
void EndInputControls(HWND dialog) noexcept;
