#include "input_controls.h"

#include <commctrl.h>

#include "playback.h"
#include "resource.h"

namespace {

// The procedure a control had before ours, kept on the control.
const wchar_t kPreviousProcProp[] = L"QuindleInputPreviousProc";

LRESULT CallPrevious(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(control, kPreviousProcProp));
    return previous ? CallWindowProcW(previous, control, msg, wParam, lParam)
                    : DefWindowProcW(control, msg, wParam, lParam);
}

// The registered hot key would take the keys before the box sees them.
LRESULT OnSetFocus(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    SuspendToggleHotKey();
    return CallPrevious(control, msg, wParam, lParam);
}

LRESULT OnKillFocus(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    ResumeToggleHotKey();
    return CallPrevious(control, msg, wParam, lParam);
}

// The box goes with the dialog, whichever way it closes: the hot key comes
// back if the focus was still there, and the control gets its own procedure.
LRESULT OnNcDestroy(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    ResumeToggleHotKey();
    const auto previous = reinterpret_cast<WNDPROC>(RemovePropW(control, kPreviousProcProp));
    if (!previous) return DefWindowProcW(control, msg, wParam, lParam);
    SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG>(previous));
    return CallWindowProcW(previous, control, msg, wParam, lParam);
}

LRESULT CALLBACK InputControlProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
    case WM_SETFOCUS: return OnSetFocus(control, msg, wParam, lParam);
    case WM_KILLFOCUS: return OnKillFocus(control, msg, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(control, msg, wParam, lParam);
    default: return CallPrevious(control, msg, wParam, lParam);
    }
}

void Subclass(HWND control) noexcept {
    const LONG previous = GetWindowLongW(control, GWL_WNDPROC);
    if (!previous || !SetPropW(control, kPreviousProcProp, reinterpret_cast<HANDLE>(previous))) return;
    SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG>(InputControlProc));
}

}  // namespace

void PrepareInputControls(HWND dialog) noexcept {
    const HWND hotKeyBox = GetDlgItem(dialog, IDC_HOTKEY);
    if (!hotKeyBox) return;
    // A key without Ctrl or Alt, Shift alone included, would be taken from
    // every program: typed so, it gets Ctrl+Alt, and the box shows what OK
    // will register. A stored key is shown and kept as it is: the rules apply
    // to typing only.
    SendMessageW(hotKeyBox, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    Subclass(hotKeyBox);
}
