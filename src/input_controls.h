// The preferences' input controls for users of the keyboard and of screen
// readers: the hot-key box takes only combinations with Ctrl or Alt from the
// keyboard, and any combination while it has the focus, the plug-in's own
// hot key included.
#pragma once
#include <windows.h>

// At WM_INITDIALOG, once the controls show the settings.
void PrepareInputControls(HWND dialog) noexcept;
