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

// At init: the seven settings from <settings directory>\Plugins\gen_quindle.ini,
// or the defaults when there is no such file.
void LoadSettings() noexcept;
// At OK in the dialog: the seven settings into that file.
void SaveSettings() noexcept;
