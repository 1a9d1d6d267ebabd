// The export and the lifecycle: what the player calls.
#pragma once
#include "state.h"

extern "C" __declspec(dllexport) TGeneralPurposePlugin* winampGetGeneralPurposePlugin() noexcept;

int PluginInit() noexcept;
void PluginConfig() noexcept;
void PluginQuit() noexcept;
