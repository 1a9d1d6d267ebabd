// The player's side of the plug-in interface: the record it reads and the
// window messages it answers at its main window. Numbers are the player's own.
#pragma once
#include <windows.h>
#include <cstdint>

// The record handed to the player; its layout is fixed by the player.
struct TGeneralPurposePlugin {
    int32_t version;          // GPPHDR_VER
    const char* description;  // 8-bit text
    int (*init)();
    void (*config)();
    void (*quit)();
    HWND hwndParent;          // written by the player before init
    HINSTANCE hDllInstance;   // written by the player before init
};
static_assert(sizeof(TGeneralPurposePlugin) == 28, "the player reads 28 bytes");

constexpr int32_t GPPHDR_VER = 0x10;

// Requests: WM_WA_IPC to the main window, request code in lParam.
constexpr UINT WM_WA_IPC = WM_USER;
constexpr LPARAM IPC_GETOUTPUTTIME = 105;           // wParam 0: position, 2: length (ms)
constexpr LPARAM IPC_JUMPTOTIME = 106;              // wParam: position (ms)
constexpr LPARAM IPC_GETLISTLENGTH = 124;
constexpr LPARAM IPC_GETLISTPOS = 125;
constexpr LPARAM IPC_GETINIDIRECTORY = 335;         // answer: 8-bit text, ANSI code page
constexpr LPARAM IPC_GET_LANGUAGEPACKINSTANCE = 621; // wParam 1: 0 means look; 3: directory
constexpr LPARAM IPC_PLAYING_FILEW = 13003;         // a file has started playing

constexpr WPARAM OUTPUT_TIME_POSITION = 0;
constexpr WPARAM OUTPUT_TIME_LENGTH = 2;
constexpr WPARAM LANGUAGEPACK_QUERY_OWN = 1;
constexpr WPARAM LANGUAGEPACK_QUERY_DIRECTORY = 3;

// Commands: WM_COMMAND to the main window.
constexpr WORD WINAMP_BUTTON4 = 40047;  // Stop
constexpr WORD WINAMP_BUTTON5 = 40048;  // Next

// Notice: the current file has played to its end.
constexpr UINT WM_WA_MPEG_EOF = WM_USER + 2;
