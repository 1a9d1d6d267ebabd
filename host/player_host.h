// A substitute player for the plug-in: a real main window on the calling
// thread that answers the player's requests, plays a playlist of tracks of
// given lengths, and records every message that reaches it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "player.h"

struct HostRecord {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    bool fromOtherThread;  // sent by another thread (the advance timer's)
    DWORD tick;            // GetTickCount when it arrived
};

// The answer the player gives to a message it has no meaning for, so that a
// test can tell that the answer came back unchanged.
LRESULT EchoAnswer(UINT msg, WPARAM wParam, LPARAM lParam);

class PlayerHost {
public:
    PlayerHost();
    ~PlayerHost();
    PlayerHost(const PlayerHost&) = delete;
    PlayerHost& operator=(const PlayerHost&) = delete;

    HWND Window() const { return window_; }

    // --- What the player answers ---------------------------------------
    std::vector<int> tracks;       // lengths in ms; -1 means "unknown"
    int index = 0;                 // current entry, -1 for none
    bool playing = false;
    std::string iniDirectory;      // 8-bit, ANSI code page
    bool iniDirectoryNull = false; // answer 0 for the settings directory
    LRESULT languagePackAnswer = 0;    // answer to 621 with wParam 1
    std::wstring languageDirectory;
    bool languageDirectoryNull = true; // answer 0 for the language directory
    // Answers of the test's own, ahead of the player's: true when `answer`
    // is set. The message is recorded with that answer.
    std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& answer)> answerFirst;

    // Position: fixed by the test, or advancing with the clock at `speed`
    // times real time from the last start or jump.
    void SetPosition(int ms);
    void UseClock(double speed);
    int Position() const;
    bool UsesClock() const { return clockSpeed_ > 0; }

    // --- Playing ---------------------------------------------------------
    // Starts entry `entry` and announces it to the main window (through any
    // subclass), as the player does for every started file.
    void StartTrack(int entry);
    // With the clock: a track that reaches its end gets the end-of-file
    // notice and the next entry starts, or playback stops after the last.
    void CheckEndOfTrack();

    // --- Recording ---------------------------------------------------------
    std::vector<HostRecord> records;
    bool recording = true;
    std::function<void(const HostRecord&)> onMessage;
    // Called as a track starts, before its announcement reaches the window.
    std::function<void(int entry)> onTrackStart;
    std::vector<HostRecord> RecordsOf(UINT msg, LPARAM lParam) const;  // WM_WA_IPC requests
    std::vector<HostRecord> Commands(WORD id) const;                   // WM_COMMAND id
    void ClearRecords() { records.clear(); }

    // --- The plug-in's advance timer, as the player meets it ----------------
    // A tick: the timer's request for the play position, from its own thread.
    static bool IsTick(const HostRecord& r);
    // Ticks among the records from index `from` on.
    size_t Ticks(size_t from = 0) const;
    // Everything the timer's thread sent, from index `from` on.
    std::vector<HostRecord> FromTimerThread(size_t from = 0) const;
    // Whether at least one tick arrives within `ms` from now (pumping).
    bool TickArrivesWithin(DWORD ms);

    // --- Message loop --------------------------------------------------------
    void Pump();
    void PumpFor(DWORD ms);
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Answer(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCommand(WORD id);
    void StopPlaying();

    HWND window_ = nullptr;
    double clockSpeed_ = 0;
    int positionBase_ = 0;
    DWORD positionTick_ = 0;
};

// The plug-in DLL loaded into this process, reached through its export.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::wstring& path = DefaultPath());
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    static std::wstring DefaultPath();  // gen_quindle.dll beside this program

    bool Loaded() const { return module != nullptr && record != nullptr; }
    // Writes the player's window and the module handle, then calls init.
    int Init(HWND player);
    void Config();
    void Quit();
    void Unload();

    HMODULE module = nullptr;
    TGeneralPurposePlugin* record = nullptr;
};

// --- What the platform holds of the plug-in, asked from outside ----------------

// The class of the plug-in's hidden window, the one that holds the hot key.
constexpr wchar_t kHotKeyWindowClassName[] = L"TWinampQuindleForm";

// The plug-in's hidden window on this thread, or null (other processes on the
// same desktop have windows of the same class).
HWND HiddenWindow();
// Whether the hidden window's class is registered under `module`.
bool HiddenWindowClassRegistered(HMODULE module);
// Takes the hidden window's class under `module` before the plug-in can (with
// the default window procedure); 0 when the platform refuses.
ATOM RegisterHiddenWindowClass(HMODULE module);
// 0 when the platform lets this thread have the hot key (it is given back at
// once), else the platform's error.
DWORD TryRegisterHotKey(UINT modifiers, UINT key);
// Whether anyone holds the hot key: the platform refuses it as registered.
bool HotKeyTaken(UINT modifiers, UINT key);
// Keys as a keyboard gives them, through the platform's input queue: each
// pressed in the order given, then released in the reverse order, with its
// scan code (controls that read WM_CHAR take the key from it). False when the
// platform took fewer.
bool PressKeys(const std::vector<WORD>& keys);

// A fresh directory under the temporary directory, removed with its contents.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Small file helpers for tests and tools.
std::wstring ProgramDirectory();
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
// Sets the file's last-write time to `utc`.
bool SetLastWriteTime(const std::wstring& path, const SYSTEMTIME& utc);
bool PathExists(const std::wstring& path);
// Names of the files and folders directly inside `directory`.
std::vector<std::wstring> EntriesIn(const std::wstring& directory);
std::string WideToAnsi(const std::wstring& text);
void RemoveTree(const std::wstring& path);
