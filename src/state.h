// The plug-in record, the settings and the run-time state, which every part
// of the plug-in reads: the ground floor, which knows nothing of the lifecycle
// above it.
#pragma once
#include <cstdint>

#include "player.h"

// The start-position rule of PlayType; any other value jumps to 0.
enum TPlayType : int32_t {
    ptFromPosition = 1,
    ptFromSecond = 2,
    ptFromRandom = 3,
};

// The persisted settings, one module-wide record, 0 at load; each field has a
// key of its name in the settings file (controls.h).
struct TPluginSettings {
    int32_t EnableQuindle;
    int32_t HotKey;
    int32_t EnableTimer;
    int32_t TimerValue;
    int32_t PlayType;
    int32_t PlayPos;
    int32_t PlaySec;
};

// Module-wide run-time state, zero at load; written only on the player's thread.
struct TPluginState {
    WNDPROC PrevPlayerWndProc;  // PluginInit, once; PluginQuit puts it back in the window
    BOOL OwnsStringModule;      // LoadLanguageModule, at init: StringModule is ours to free
    HMODULE StringModule;       // LoadLanguageModule: the translation, or hDllInstance
    UINT AdvanceTimerId;        // OnPlayingFile (start) and KillAdvanceTimer (0)
    HWND HotKeyWindow;          // CreateHotKeyWindow; the window's own destroy handling (null)
};

// The record handed to the player, filled by the export.
extern TGeneralPurposePlugin Plugin;
extern TPluginState State;
extern TPluginSettings Settings;

// This module's own instance: its resources, its window class, its file.
HINSTANCE OwnModule() noexcept;
