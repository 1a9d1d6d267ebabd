// A substitute player in a temporary player directory, with the plug-in
// loaded fresh from its DLL: the common setting for the tests that drive the
// plug-in through its export.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player_host.h"

constexpr WPARAM kToggleHotKey = 51;

class SkimPlayer {
public:
    SkimPlayer() {
        CreateDirectoryW(PluginsDirectory().c_str(), nullptr);
        host.iniDirectory = WideToAnsi(directory.Path());
    }
    ~SkimPlayer() { Quit(); }

    std::wstring PluginsDirectory() const { return directory / L"Plugins"; }
    std::wstring SettingsFile() const { return PluginsDirectory() + L"\\gen_quindle.ini"; }

    // The settings file as the user left it.
    void WriteSettings(const std::string& text) { ASSERT_TRUE(WriteFileBytes(SettingsFile(), text)); }
    // A settings file whose one section holds `keys` ("Name=value" lines).
    void WriteConfig(const std::vector<std::string>& keys) {
        std::string text = "[gen_quindle_config]\r\n";
        for (const std::string& key : keys) text += key + "\r\n";
        WriteSettings(text);
    }
    std::string SettingsText() const {
        std::string text;
        ReadFileBytes(SettingsFile(), text);
        return text;
    }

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
    // The advance timer's position requests, one per tick.
    size_t Ticks() const {
        size_t n = 0;
        for (const HostRecord& r : host.records)
            if (IsTick(r)) ++n;
        return n;
    }
    static bool IsTick(const HostRecord& r) {
        return r.msg == WM_WA_IPC && r.lParam == IPC_GETOUTPUTTIME && r.wParam == OUTPUT_TIME_POSITION &&
               r.fromOtherThread;
    }
    // Whether at least one tick arrives within `ms` from now.
    bool TickArrivesWithin(DWORD ms) {
        const size_t before = Ticks();
        return host.PumpUntil([&] { return Ticks() > before; }, ms);
    }

    TempDirectory directory;
    PlayerHost host;
    std::unique_ptr<LoadedPlugin> plugin;
    bool running = false;
};
