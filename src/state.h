// The plug-in record and the run-time state, which every part of the plug-in
// reads: the ground floor, which knows nothing of the lifecycle above it.
#pragma once
#include "player.h"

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

// This module's own instance: its resources, its window class, its file.
HINSTANCE OwnModule() noexcept;
