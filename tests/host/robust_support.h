// Helpers shared by the robustness tests: a player settings directory with a
// settings file, and a plug-in started in the substitute player.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "player_host.h"

// <temp>\Plugins\gen_quindle.ini, with the player told where it lives.
struct SettingsDirectory {
    TempDirectory root;
    std::wstring Plugins() const { return root / L"Plugins"; }
    std::wstring IniPath() const { return Plugins() + L"\\gen_quindle.ini"; }

    explicit SettingsDirectory(bool withPlugins = true) {
        if (withPlugins) CreateDirectoryW(Plugins().c_str(), nullptr);
    }
    // Writes the section with the given keys in order.
    void Write(const std::vector<std::pair<std::string, std::string>>& keys) const {
        std::string text = "[gen_quindle_config]\r\n";
        for (const auto& key : keys) text += key.first + "=" + key.second + "\r\n";
        WriteFileBytes(IniPath(), text);
    }
    void Tell(PlayerHost& host) const { host.iniDirectory = WideToAnsi(root.Path()); }
};

// Settings that seek and start the timer on every track start.
inline std::vector<std::pair<std::string, std::string>> TimerSettings(int timerValue) {
    return {{"EnableQuindle", "1"}, {"HotKey", "0"},   {"EnableTimer", "1"},
            {"TimerValue", std::to_string(timerValue)}, {"PlayType", "2"},
            {"PlayPos", "0"},       {"PlaySec", "5"}};
}
