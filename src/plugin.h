// The export, the plug-in record, the lifecycle and the run-time state.
#pragma once
#include "player.h"

// Module-wide run-time state; written only on the player's thread.
struct TPluginState {
    WNDPROC PrevPlayerWndProc;
    BOOL OwnsStringModule;
    HMODULE StringModule;
    UINT AdvanceTimerId;
    HWND HotKeyWindow;
};

extern TGeneralPurposePlugin Plugin;
extern TPluginState State;

extern "C" __declspec(dllexport) TGeneralPurposePlugin* winampGetGeneralPurposePlugin() noexcept;

int PluginInit() noexcept;
void PluginConfig() noexcept;
void PluginQuit() noexcept;

// This module's own instance: its resources, its window class, its file.
HINSTANCE OwnModule() noexcept;
