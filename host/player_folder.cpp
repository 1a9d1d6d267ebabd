#include "player_folder.h"

const char kNoSettingsFile[] = "<absent>";

PlayerFolder::PlayerFolder(bool withPlugins) {
    if (withPlugins) CreateDirectoryW(PluginsDirectory().c_str(), nullptr);
}

bool PlayerFolder::WriteSettings(const std::string& text) const {
    if (text == kNoSettingsFile) return DeleteFileW(SettingsFile().c_str()) || !PathExists(SettingsFile());
    return WriteFileBytes(SettingsFile(), text);
}

bool PlayerFolder::WriteConfig(const std::vector<std::string>& keys) const {
    return WriteSettings(ConfigSection(keys));
}

std::string PlayerFolder::SettingsText() const {
    std::string bytes;
    return ReadFileBytes(SettingsFile(), bytes) ? bytes : std::string(kNoSettingsFile);
}

std::string ConfigSection(const std::vector<std::string>& keys) {
    std::string text = "[gen_quindle_config]\r\n";
    for (const std::string& key : keys) text += key + "\r\n";
    return text;
}

std::string ConfigText(int enable, int hotKey, int enableTimer, int timerValue, int playType, int playPos,
                       int playSec) {
    const auto key = [](const char* name, int value) { return std::string(name) + "=" + std::to_string(value); };
    return ConfigSection({key("EnableQuindle", enable), key("HotKey", hotKey), key("EnableTimer", enableTimer),
                          key("TimerValue", timerValue), key("PlayType", playType), key("PlayPos", playPos),
                          key("PlaySec", playSec)});
}
