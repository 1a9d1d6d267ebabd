// The export, the plug-in record, the lifecycle and the run-time state.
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

extern TGeneralPurposePlugin Plugin;
extern TPluginState State;

extern "C" __declspec(dllexport) TGeneralPurposePlugin* winampGetGeneralPurposePlugin() noexcept;

int PluginInit() noexcept;
void PluginConfig() noexcept;
void PluginQuit() noexcept;

// This module's own instance: its resources, its window class, its file.
HINSTANCE OwnModule() noexcept;
