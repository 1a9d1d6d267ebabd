// A substitute player in a temporary player folder, with the plug-in loaded
// fresh from its DLL: the common setting for the tests that drive the plug-in
// through its export.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player_folder.h"
#include "player_host.h"

constexpr WPARAM kToggleHotKey = 51;

class SkimPlayer {
public:
    SkimPlayer() { folder.Tell(host); }
    ~SkimPlayer() { Quit(); }

    // The settings file as the user left it (kNoSettingsFile: none).
    void WriteSettings(const std::string& text) { ASSERT_TRUE(folder.WriteSettings(text)); }
    // A settings file whose one section holds `keys` ("Name=value" lines).
    void WriteConfig(const std::vector<std::string>& keys) { ASSERT_TRUE(folder.WriteConfig(keys)); }

    // Loads the DLL, hands it the player's window and starts it.
    void Start() {
        plugin = std::make_unique<LoadedPlugin>();
        ASSERT_TRUE(plugin->Loaded());
        ASSERT_EQ(plugin->Init(host.Window()), 0);
        running = true;
    }
    void Quit() {
        if (!running) return;
        plugin->Quit();
        running = false;
        // A tick that was waiting for this thread finishes before the module goes.
        host.PumpFor(100);
    }

    // Flips EnableQuindle as a press of the toggle hot key does.
    void Toggle() {
        HWND window = HiddenWindow();
        ASSERT_NE(window, nullptr);
        SendMessageW(window, WM_HOTKEY, kToggleHotKey, 0);
    }
    // --- What reached the player since the last ClearRecords ---------------
    std::vector<int32_t> Jumps() const {
        std::vector<int32_t> jumps;
        for (const HostRecord& r : host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME))
            jumps.push_back(static_cast<int32_t>(r.wParam));
        return jumps;
    }
    size_t LengthRequests() const { return Requests(IPC_GETOUTPUTTIME, OUTPUT_TIME_LENGTH); }
    size_t Requests(LPARAM request, WPARAM wParam) const {
        size_t n = 0;
        for (const HostRecord& r : host.RecordsOf(WM_WA_IPC, request))
            if (r.wParam == wParam) ++n;
        return n;
    }

    PlayerFolder folder;
    PlayerHost host;
    std::unique_ptr<LoadedPlugin> plugin;
    bool running = false;
};
