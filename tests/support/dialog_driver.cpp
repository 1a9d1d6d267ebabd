/*
 * Opens the modal dialog through plugin.Config() and acts on it from within that call. RunDialog
 * posts a message to a message-only window; the dialog's own loop dispatches it, and after some
 * trips round the queue DriverProc hands the dialog to the action, while a timer ends a dialog
 * that stays open. The action and the flag that it ran are globals for the one run in progress, so
 * runs must not nest. The remaining functions send or post input to the dialog and read its texts.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kDriverClass[] = L"QuindleDialogDriver";
constexpr UINT WM_DRIVE = WM_APP + 7;
constexpr UINT_PTR kWatchdog = 1;
constexpr UINT kWatchdogMs = 20000;
// Posts that go round the queue before acting: the dialog's own posted work
// (the read-out) comes first.
constexpr WPARAM kRounds = 3;

// Borrowed from RunDialog's caller and set only while RunDialog is running.
const std::function<void(HWND)>* CurrentAction = nullptr;
bool Acted = false;

struct Search {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<Search*>(search);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != s->className) return TRUE;
    s->found = window;
    return FALSE;
}

LRESULT CALLBACK DriverProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DRIVE:
        if (wParam > 0) {
            // Each new post goes behind what is already queued. Starting from 3, the message is
            // posted again with 2, 1 and 0, and the action runs at 0.
            PostMessageW(window, WM_DRIVE, wParam - 1, 0);
        } else if (HWND dialog = FindOpenDialog()) {
            Acted = true;
            (*CurrentAction)(dialog);
        }
        return 0;
    case WM_TIMER:
        if (HWND dialog = FindOpenDialog()) {
            ADD_FAILURE() << "the dialog is still open";
            EndDialog(dialog, 0);
        }
        KillTimer(window, kWatchdog);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

HWND DriverWindow() {
    // Class and window are made at the first call and kept; the window belongs to the thread that
    // made that call.
    static HWND window = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DriverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kDriverClass;
        RegisterClassExW(&wc);
        return CreateWindowExW(0, kDriverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

}  // namespace

HWND FindThreadWindow(const wchar_t* className) {
    Search search{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindOpenDialog() { return FindThreadWindow(L"#32770"); }

bool RunDialog(LoadedPlugin& plugin, const std::function<void(HWND)>& action) {
    const HWND driver = DriverWindow();
    CurrentAction = &action;
    Acted = false;
    PostMessageW(driver, WM_DRIVE, kRounds, 0);
    SetTimer(driver, kWatchdog, kWatchdogMs, nullptr);
    plugin.Config();
    KillTimer(driver, kWatchdog);
    MSG left;
    // Clears what is still queued for the driver. If no dialog opened, a WM_DRIVE may be left, and
    // in a later run it would act too early.
    while (PeekMessageW(&left, driver, 0, 0, PM_REMOVE)) {
    }
    CurrentAction = nullptr;
    return Acted;
}

std::wstring WindowText(HWND window) {
    wchar_t text[1100] = {};
    GetWindowTextW(window, text, 1100);
    return text;
}

std::wstring ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

LRESULT Item(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendDlgItemMessageW(dialog, id, msg, wParam, lParam);
}

void Click(HWND dialog, int id) { Item(dialog, id, BM_CLICK); }

void Type(HWND dialog, int id, const std::wstring& chars) {
    for (wchar_t c : chars) Item(dialog, id, WM_CHAR, c, 1);
}

void PostKey(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void PumpDialog(HWND dialog, DWORD ms) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to 0.
    while (GetTickCount() - start < ms && IsWindowVisible(dialog)) {
        MSG msg;
        while (IsWindowVisible(dialog) && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message handled here has already been dispatched and must not be dispatched again.
            if (IsDialogMessageW(dialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
