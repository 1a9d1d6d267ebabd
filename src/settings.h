// The settings file: TPluginSettings (state.h) read at init and written at OK.
#pragma once
#include "state.h"

// At init: the settings from <settings directory>\Plugins\gen_quindle.ini,
// or the defaults when there is no such file.
void LoadSettings() noexcept;
// At OK in the dialog: the settings into that file.
void SaveSettings() noexcept;
