// Driven by hotkey_x11.sh: starts the plug-in with Ctrl+Alt+Q as its hot
// key in a shown, focused player window, says so by creating the file named
// on the command line, then waits for a real key press to switch the plug-in
// off. Exit code 0 when it did within 20 s.
#include <cstdio>
#include <string>

#include "player_folder.h"
#include "player_host.h"

namespace {

bool Jumps(PlayerHost& host) {
    host.ClearRecords();
    host.StartTrack(0);
    return host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size() == 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    PlayerFolder folder;
    if (!folder.WriteConfig({"EnableQuindle=1", "HotKey=1617", "PlayType=2", "PlaySec=30"})) return 3;
    PlayerHost host;
    folder.Tell(host);
    host.tracks = {200000};
    LoadedPlugin plugin;
    if (!plugin.Loaded()) return 3;
    plugin.Init(host.Window());
    ShowWindow(host.Window(), SW_SHOWNORMAL);
    SetForegroundWindow(host.Window());
    host.PumpFor(1000);
    if (!Jumps(host)) {
        std::puts("the plug-in is not on at start");
        return 4;
    }
    WriteFileBytes(argv[1], "ready");
    const bool toggled = host.PumpUntil([&] { return !Jumps(host); }, 20000);
    std::puts(toggled ? "the key press switched the plug-in off" : "no key press arrived");
    plugin.Quit();
    return toggled ? 0 : 1;
}
