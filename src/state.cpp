/*
 * Defines the shared records and derives the module's instance from its image base.
 */
#include "state.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

TGeneralPurposePlugin Plugin;
TPluginState State;
TPluginSettings Settings;

HINSTANCE OwnModule() noexcept { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
