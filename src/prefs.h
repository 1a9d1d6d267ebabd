// The preferences dialog procedure; its handlers, one per message, are its own.
#pragma once
#include <windows.h>

// What the translators' checker opens the dialog with, as its creation
// parameter (WM_INITDIALOG's lParam): the module whose string entries fill
// the header lines, and the dots per inch of the screen it measures the
// dialog for, which the dialog's own fonts take. The player's configure
// command passes none (0): StringModule, and the screen the dialog is on.
struct TPrefsOpening {
    HMODULE strings;
    int pixelsPerInch;
};

INT_PTR CALLBACK PrefsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
