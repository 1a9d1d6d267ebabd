#include "plugin.h"

#include <commctrl.h>

#include "modinfo.h"
#include "playback.h"
#include "prefs.h"
#include "resource.h"
#include "settings.h"

namespace {

const char kDescription[] = "Winamp Quindle Module v1.2";

using InitCommonControlsExProc = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

void InitCommonControlSet() noexcept {
    InitCommonControls();
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl) return;
    // Looked up by name: older comctl32 builds lack it.
    auto initEx = reinterpret_cast<InitCommonControlsExProc>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
    if (!initEx) return;
    INITCOMMONCONTROLSEX classes;
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    initEx(&classes);
}

}  // namespace

extern "C" __declspec(dllexport) TGeneralPurposePlugin* winampGetGeneralPurposePlugin() noexcept {
    Plugin = TGeneralPurposePlugin{};
    Plugin.version = GPPHDR_VER;
    Plugin.description = kDescription;
    Plugin.init = PluginInit;
    Plugin.config = PluginConfig;
    Plugin.quit = PluginQuit;
    return &Plugin;
}

int PluginInit() noexcept {
    State.PrevPlayerWndProc =
        reinterpret_cast<WNDPROC>(GetWindowLongW(Plugin.hwndParent, GWL_WNDPROC));
    SetWindowLongW(Plugin.hwndParent, GWL_WNDPROC, reinterpret_cast<LONG>(PlayerWndProc));
    LoadSettings();
    InitCommonControlSet();
    CreateHotKeyWindow();
    LoadLanguageModule();
    return 0;
}

namespace {

// The foreground window owns the dialog when it is one of the player's. A
// window of another program would be disabled while the dialog is open, and
// one destroyed in the meantime keeps the dialog from opening at all.
HWND DialogOwner() noexcept {
    const HWND foreground = GetForegroundWindow();
    if (foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId()) return foreground;
    return Plugin.hwndParent;
}

}  // namespace

void PluginConfig() noexcept {
    const HWND owner = DialogOwner();
    if (DialogBoxParamW(State.StringModule, MAKEINTRESOURCEW(IDD_PREFERENCES), owner, PrefsDlgProc, 0) != -1 ||
        !State.OwnsStringModule)
        return;
    // The platform could not build the translated dialog, though it passed
    // every check (a window style it refuses, say): the translation is given
    // up, and ours opens with our own texts.
    UseOwnResources();
    DialogBoxParamW(State.StringModule, MAKEINTRESOURCEW(IDD_PREFERENCES), owner, PrefsDlgProc, 0);
}

void PluginQuit() noexcept {
    KillAdvanceTimer();
    WaitForTickInFlight();
    DestroyHotKeyWindow();
    FreeLanguageModule();
    SetWindowLongW(Plugin.hwndParent, GWL_WNDPROC, reinterpret_cast<LONG>(State.PrevPlayerWndProc));
}
