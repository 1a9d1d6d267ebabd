// Drives the modal preferences dialog the way a user would: `config` is
// called on the player's thread, and once the dialog is open and has done the
// work it posted to itself, `action` runs on it inside the dialog's own loop.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "player_host.h"

// The dialog window of the calling thread, or null.
HWND FindOpenDialog();
// A top-level window of the calling thread by class name, or null. Other
// test processes have windows of the same classes.
HWND FindThreadWindow(const wchar_t* className);

// Calls plugin.Config(); `action` gets the open dialog. Returns false when no
// dialog opened. A dialog still open 20 s later fails the test and is ended.
bool RunDialog(LoadedPlugin& plugin, const std::function<void(HWND dialog)>& action);

std::wstring ItemText(HWND dialog, int id);
std::wstring WindowText(HWND window);
LRESULT Item(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// A click on a button as the mouse gives it.
void Click(HWND dialog, int id);
// Characters typed into a control, one WM_CHAR each.
void Type(HWND dialog, int id, const std::wstring& chars);
// A key pressed in the dialog's loop (posted, so that the dialog's keyboard
// handling sees it first, as it sees a real key).
void PostKey(HWND window, UINT key);
// Runs the open dialog's keyboard handling and messages for `ms`, or until
// the dialog has closed.
void PumpDialog(HWND dialog, DWORD ms);
