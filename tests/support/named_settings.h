// The plug-in's settings named by the settings file's keys (src/controls.h),
// for the tests that link the plug-in's code: a setting added to the table
// changes none of them.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "controls.h"
#include "player_folder.h"
#include "player_host.h"

// The settings named by their keys, every other one `others`.
inline TPluginSettings Named(std::initializer_list<SettingValue> values, int32_t others = 0) {
    TPluginSettings settings{};
    for (const TSettingKey& key : kSettingKeys) settings.*key.field = others;
    for (const SettingValue& value : values) {
        bool known = false;
        for (const TSettingKey& key : kSettingKeys) {
            if (WideToAnsi(key.name) != value.key) continue;
            settings.*key.field = value.value;
            known = true;
        }
        EXPECT_TRUE(known) << "no setting " << value.key;
    }
    return settings;
}

// "Key=value" for every setting, in the file's order.
inline std::vector<std::string> Fields(const TPluginSettings& s) {
    std::vector<std::string> fields;
    for (const TSettingKey& key : kSettingKeys)
        fields.push_back(WideToAnsi(key.name) + "=" + std::to_string(s.*key.field));
    return fields;
}
