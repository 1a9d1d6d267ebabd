/*
 * Builds the settings text and moves it to and from disk, with one marker text standing for a
 * missing file, so that states compare as plain strings. ConfigText and WriteConfig both go
 * through ConfigSection, so expected and written text share one format.
 */
#include "player_folder.h"

#include "controls.h"

const char kNoSettingsFile[] = "<absent>";

PlayerFolder::PlayerFolder(bool withPlugins) {
    if (withPlugins) CreateDirectoryW(PluginsDirectory().c_str(), nullptr);
}

bool PlayerFolder::WriteSettings(const std::string& text) const {
    // Removing a file that is already gone succeeds; only one still there afterwards is a failure.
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

std::string ConfigText(std::initializer_list<SettingValue> values) {
    std::vector<std::string> keys;
    for (const TSettingKey& key : kSettingKeys) {
        const std::string name = WideToAnsi(key.name);
        int value = 0;
        // No early exit: of two values for one key the last wins.
        for (const SettingValue& given : values)
            if (name == given.key) value = given.value;
        keys.push_back(name + "=" + std::to_string(value));
    }
    for (const SettingValue& given : values) {
        bool known = false;
        for (const TSettingKey& key : kSettingKeys) known = known || WideToAnsi(key.name) == given.key;
        // The added words keep this line from matching a real one.
        if (!known) keys.push_back(std::string(given.key) + "=" + std::to_string(given.value) + " (no such key)");
    }
    return ConfigSection(keys);
}
