// quindle_show_prefs [seconds] [dll] [--lang DIR]: starts gen_quindle.dll in
// the substitute player with a few settings, opens its preferences dialog and
// closes it after `seconds` (default 20). With --lang the player reports DIR
// as its language directory, so the plug-in takes the gen_quindle.lng there.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "player_host.h"

namespace {

// The HotKey value follows the hot key control's layout, virtual key in the low byte and modifiers
// in the high byte: 1617 is 0x0651, so 0x51 is Q and 0x06 is Ctrl (2) plus Alt (4).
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

// One wide character per input byte is room enough, so a single call converts and the string is
// then cut to the length returned. Empty or failing input gives an empty string.
std::wstring AnsiToWide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n : 0);
    return wide;
}

// #32770 is the system's window class for dialogs. The close is posted, not sent, so the
// enumeration finishes before a dialog goes away.
BOOL CALLBACK CloseDialogs(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770") PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

LRESULT CALLBACK CloserProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kCloseTimer) {
        // Window timers repeat, so it is stopped at the first tick to close just once.
        KillTimer(window, kCloseTimer);
        EnumThreadWindows(GetCurrentThreadId(), CloseDialogs, 0);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20;
    std::wstring dll = LoadedPlugin::DefaultPath();
    std::wstring languageDirectory;
    // Only arguments not taken by --lang count as positional: "--lang D 5 x.dll" gives 5 seconds
    // and x.dll.
    for (int i = 1, positional = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lang" && i + 1 < argc) {
            languageDirectory = AnsiToWide(argv[++i]);
        } else if (positional++ == 0) {
            seconds = atoi(arg.c_str());
        } else {
            dll = AnsiToWide(arg);
        }
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    // Declared before the plug-in, so it is destroyed after it.
    TempDirectory settings;
    CreateDirectoryW((settings / L"Plugins").c_str(), nullptr);
    WriteFileBytes(settings.Path() + L"\\Plugins\\gen_quindle.ini", kSettings);

    PlayerHost player;
    player.iniDirectory = WideToAnsi(settings.Path());
    if (!languageDirectory.empty()) {
        player.languageDirectory = languageDirectory;
        player.languageDirectoryNull = false;
    }
    LoadedPlugin plugin(dll);
    if (!plugin.Loaded()) return 1;
    plugin.Init(player.Window());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = CloserProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"QuindleShowPrefsCloser";
    RegisterClassW(&wc);
    const HWND closer = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    // Set before Config, since the tick has to arrive through the message loop that runs while the
    // dialog is open.
    SetTimer(closer, kCloseTimer, static_cast<UINT>(seconds) * 1000, nullptr);

    plugin.Config();
    plugin.Quit();
    DestroyWindow(closer);
    return 0;
}
