// The seven persisted settings and their INI file.
#pragma once
#include <cstdint>

#include "text.h"

enum TPlayType : int32_t {
    ptFromPosition = 1,
    ptFromSecond = 2,
    ptFromRandom = 3,
};

struct TPluginSettings {
    int32_t EnableQuindle;
    int32_t HotKey;
    int32_t EnableTimer;
    int32_t TimerValue;
    int32_t PlayType;
    int32_t PlayPos;
    int32_t PlaySec;
};

extern TPluginSettings Settings;

// <settings directory>\Plugins\gen_quindle.ini; empty when the player names no directory.
TText SettingsFilePath() noexcept;
void LoadSettings() noexcept;
void SaveSettings() noexcept;

bool IniSectionExists(const TText& file, const TText& section) noexcept;
int32_t IniReadInt(const TText& file, const TText& section, const TText& key) noexcept;
bool IniWriteInt(const TText& file, const TText& section, const TText& key, int32_t value) noexcept;
