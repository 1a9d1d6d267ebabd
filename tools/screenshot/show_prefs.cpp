// quindle_show_prefs [seconds] [dll]: starts gen_quindle.dll in the
// substitute player with a few settings, opens its preferences dialog and
// closes it after `seconds` (default 20).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "player_host.h"

namespace {

const char kSettings[] =
    "[gen_quindle_config]\r\n"
    "EnableQuindle=1\r\n"
    "HotKey=1617\r\n"  // Ctrl+Alt+Q
    "EnableTimer=1\r\n"
    "TimerValue=10\r\n"
    "PlayType=1\r\n"
    "PlayPos=25\r\n"
    "PlaySec=30\r\n";

constexpr UINT_PTR kCloseTimer = 1;

BOOL CALLBACK CloseDialogs(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770") PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

LRESULT CALLBACK CloserProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kCloseTimer) {
        KillTimer(window, kCloseTimer);
        EnumThreadWindows(GetCurrentThreadId(), CloseDialogs, 0);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? atoi(argv[1]) : 20;
    const std::string dllArg = argc > 2 ? argv[2] : "";
    const std::wstring dll = dllArg.empty() ? LoadedPlugin::DefaultPath() : std::wstring(dllArg.begin(), dllArg.end());
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    TempDirectory settings;
    CreateDirectoryW((settings / L"Plugins").c_str(), nullptr);
    WriteFileBytes(settings.Path() + L"\\Plugins\\gen_quindle.ini", kSettings);

    PlayerHost player;
    player.iniDirectory = WideToAnsi(settings.Path());
    LoadedPlugin plugin(dll);
    if (!plugin.Loaded()) return 1;
    plugin.Init(player.Window());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = CloserProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"QuindleShowPrefsCloser";
    RegisterClassW(&wc);
    const HWND closer = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    SetTimer(closer, kCloseTimer, static_cast<UINT>(seconds) * 1000, nullptr);

    plugin.Config();
    plugin.Quit();
    DestroyWindow(closer);
    return 0;
}
