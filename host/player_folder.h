// The player's settings directory in a fresh temporary folder, with the
// plug-in's settings file where the player keeps it:
// <folder>\Plugins\gen_quindle.ini. Tests and tools write the file as a user
// would have left it and read back what the plug-in wrote.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "player_host.h"

// What SettingsText() gives when there is no settings file, and what
// WriteSettings() takes to remove it.
extern const char kNoSettingsFile[];

class PlayerFolder {
public:
    // Without `withPlugins` the folder lacks the Plugins directory, which
    // the player makes and the plug-in never does.
    explicit PlayerFolder(bool withPlugins = true);

    const std::wstring& Path() const { return root_.Path(); }
    std::wstring operator/(const std::wstring& name) const { return root_ / name; }
    std::wstring PluginsDirectory() const { return root_ / L"Plugins"; }
    std::wstring SettingsFile() const { return PluginsDirectory() + L"\\gen_quindle.ini"; }

    // The file as `text`; kNoSettingsFile removes it.
    [[nodiscard]] bool WriteSettings(const std::string& text) const;
    // A file whose one section holds `keys`, "Name=value" lines in this order.
    [[nodiscard]] bool WriteConfig(const std::vector<std::string>& keys) const;
    // The file's bytes, or kNoSettingsFile.
    std::string SettingsText() const;

    // The player reports this folder as its settings directory.
    void Tell(PlayerHost& host) const { host.iniDirectory = WideToAnsi(Path()); }

private:
    TempDirectory root_;
};

// A file whose one section holds `keys`, "Name=value" lines in this order.
std::string ConfigSection(const std::vector<std::string>& keys);
// A setting by its key in the settings file, and its value.
struct SettingValue {
    const char* key;
    int value;
};
// The section with every key of the settings file in its order
// (src/controls.h), as the platform writes them into a new file: each with
// its value in `values`, or 0. A key the file does not have comes last, so
// that a comparison shows it.
std::string ConfigText(std::initializer_list<SettingValue> values);
