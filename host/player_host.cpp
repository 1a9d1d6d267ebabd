/*
 * Runs a window that plays the part of the player, and holds the helpers that load the plug-in,
 * look for its window and hot key, and handle files. A message enters WndProc, is answered by the
 * test's own function or by Answer, and is then recorded; the query methods only search those
 * records. Play state changes on the window's thread through commands, a timer and posted
 * messages, so nothing advances unless that thread pumps. The Pump methods do this, and they also
 * let in what other threads send.
 */
#include "player_host.h"

#include <cstdio>

namespace {

const wchar_t kHostClass[] = L"QuindleSubstitutePlayer";
constexpr UINT WM_HOST_START_NEXT = WM_APP + 1;
constexpr UINT_PTR kEndOfTrackTimer = 1;

PlayerHost* HostOf(HWND window) {
    return reinterpret_cast<PlayerHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

LRESULT EchoAnswer(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A mix that differs for nearly every change of any argument.
    uint32_t h = 2166136261u;
    // Only the low 32 bits of each argument count, and their order matters, since each step
    // multiplies what came before.
    for (uint32_t word : {static_cast<uint32_t>(msg), static_cast<uint32_t>(wParam),
                          static_cast<uint32_t>(lParam)})
        h = (h ^ word) * 16777619u;
    return static_cast<LRESULT>(h);
}

PlayerHost::PlayerHost() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    RegisterClassExW(&wc);  // fails harmlessly when a second host registers it again
    // The window's first messages arrive inside this call, so WndProc works on this object before
    // the constructor ends; `this` reaches it as the creation parameter.
    window_ = CreateWindowExW(0, kHostClass, L"Substitute player", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                              100, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    positionTick_ = GetTickCount();
}

PlayerHost::~PlayerHost() {
    if (window_) {
        // Cuts the window off from this object first: the messages that DestroyWindow sends then
        // go to the default procedure and are neither answered nor recorded here.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void PlayerHost::SetPosition(int ms) {
    positionBase_ = ms;
    positionTick_ = GetTickCount();
}

void PlayerHost::UseClock(double speed) {
    // Takes the position at the old speed before the speed changes. From base 1000, 500 ms at
    // speed 2 give 2000, and the new speed counts on from there.
    positionBase_ = Position();
    positionTick_ = GetTickCount();
    clockSpeed_ = speed;
    if (speed > 0) SetTimer(window_, kEndOfTrackTimer, 20, nullptr);
}

int PlayerHost::Position() const {
    if (clockSpeed_ <= 0 || !playing) return positionBase_;
    // The unsigned difference stays right when the tick count wraps to 0. 250 ms at speed 4
    // advance the position by 1000.
    const double advanced = (GetTickCount() - positionTick_) * clockSpeed_;
    return positionBase_ + static_cast<int>(advanced);
}

// The state is set before anyone is told, so a request made from onTrackStart or while the
// announcement is handled already sees the new entry at position 0. The announcement is sent, not
// posted: its handlers have finished when this returns.
void PlayerHost::StartTrack(int entry) {
    index = entry;
    playing = true;
    SetPosition(0);
    if (onTrackStart) onTrackStart(entry);
    SendMessageW(window_, WM_WA_IPC, 0, IPC_PLAYING_FILEW);
}

void PlayerHost::CheckEndOfTrack() {
    if (!playing || index < 0 || index >= static_cast<int>(tracks.size())) return;
    if (Position() < tracks[index]) return;
    // Sent while `index` still names the finished track. It is read again below, so a change made
    // by a handler decides what comes next.
    SendMessageW(window_, WM_WA_MPEG_EOF, 0, 0);
    if (index + 1 < static_cast<int>(tracks.size()))
        StartTrack(index + 1);
    else
        StopPlaying();
}

std::vector<HostRecord> PlayerHost::RecordsOf(UINT msg, LPARAM lParam) const {
    std::vector<HostRecord> found;
    for (const HostRecord& r : records)
        if (r.msg == msg && r.lParam == lParam) found.push_back(r);
    return found;
}

std::vector<HostRecord> PlayerHost::Commands(WORD id) const {
    std::vector<HostRecord> found;
    for (const HostRecord& r : records)
        if (r.msg == WM_COMMAND && LOWORD(r.wParam) == id) found.push_back(r);
    return found;
}

// The same request from the window's own thread is no tick; the sending thread tells them apart.
bool PlayerHost::IsTick(const HostRecord& r) {
    return r.msg == WM_WA_IPC && r.lParam == IPC_GETOUTPUTTIME && r.wParam == OUTPUT_TIME_POSITION &&
           r.fromOtherThread;
}

// A `from` at or past the end counts nothing. Indexes taken before ClearRecords no longer fit the
// records.
size_t PlayerHost::Ticks(size_t from) const {
    size_t n = 0;
    for (size_t i = from; i < records.size(); ++i)
        if (IsTick(records[i])) ++n;
    return n;
}

std::vector<HostRecord> PlayerHost::FromTimerThread(size_t from) const {
    std::vector<HostRecord> found;
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].fromOtherThread) found.push_back(records[i]);
    return found;
}

// Compares counts, so it needs `recording` on and the records left uncleared while it waits.
bool PlayerHost::TickArrivesWithin(DWORD ms) {
    const size_t before = Ticks();
    return PumpUntil([&] { return Ticks() > before; }, ms);
}

void PlayerHost::Pump() {
    MSG msg;
    // PeekMessageW also delivers messages sent by other threads straight to WndProc, without
    // returning them here. Without this call a thread that sends to the window would stay blocked.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PlayerHost::PumpFor(DWORD ms) {
    // The condition never holds, so the full time is used up.
    PumpUntil([] { return false; }, ms);
}

bool PlayerHost::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Pumps before it looks at the condition or the time, so a timeout of 0 still handles what
        // is waiting and tests once.
        Pump();
        if (done()) return true;
        const DWORD spent = GetTickCount() - start;
        // Past this check `spent` is below the timeout, so the remaining wait cannot wrap to a
        // huge number.
        if (spent >= timeoutMs) return false;
        // Wakes for posted and for inter-thread sent messages alike.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
    }
}

// The next entry is posted, so the sender of the command gets its answer while `index` still names
// the old track; StartTrack runs when the loop takes the message.
void PlayerHost::OnCommand(WORD id) {
    if (id == WINAMP_BUTTON4) {
        StopPlaying();
    } else if (id == WINAMP_BUTTON5) {
        // The player starts the next file on its own time, then announces it.
        if (index + 1 < static_cast<int>(tracks.size()))
            PostMessageW(window_, WM_HOST_START_NEXT, static_cast<WPARAM>(index + 1), 0);
        else
            StopPlaying();
    }
}

// The position must be fixed while `playing` is still true, because Position() gives just the base
// once it is false. Stopped 3000 ms after a start at speed 1, the track stays at 3000 instead of
// falling back to 0.
void PlayerHost::StopPlaying() {
    SetPosition(Position());  // a stopped player keeps its position
    playing = false;
}

// Answers what answerFirst left open. Known requests read or change the play state, other messages
// from WM_USER up get the echo, and the rest go to the default window procedure.
LRESULT PlayerHost::Answer(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_WA_IPC:
        switch (lParam) {
        case IPC_GETOUTPUTTIME:
            if (wParam == OUTPUT_TIME_POSITION) return Position();
            if (wParam == OUTPUT_TIME_LENGTH)
                return index >= 0 && index < static_cast<int>(tracks.size()) ? tracks[index] : -1;
            return -1;
        case IPC_JUMPTOTIME:
            SetPosition(static_cast<int>(wParam));
            return 0;
        case IPC_GETLISTLENGTH:
            return static_cast<LRESULT>(tracks.size());
        case IPC_GETLISTPOS:
            return index;
        case IPC_GETINIDIRECTORY:
            // The pointer leads into the member string, so it holds only until that string is
            // changed or destroyed.
            return iniDirectoryNull ? 0 : reinterpret_cast<LRESULT>(iniDirectory.c_str());
        case IPC_GET_LANGUAGEPACKINSTANCE:
            if (wParam == LANGUAGEPACK_QUERY_OWN) return languagePackAnswer;
            if (wParam == LANGUAGEPACK_QUERY_DIRECTORY)
                return languageDirectoryNull ? 0
                                             : reinterpret_cast<LRESULT>(languageDirectory.c_str());
            return 0;
        // Its own case, so that the announcement from StartTrack gets 0 and not an echo.
        case IPC_PLAYING_FILEW:
            return 0;
        default:
            return EchoAnswer(msg, wParam, lParam);
        }
    case WM_COMMAND:
        // The command takes effect first, yet the sender still gets the echo, so a test can check
        // both.
        OnCommand(LOWORD(wParam));
        return EchoAnswer(msg, wParam, lParam);
    case WM_WA_MPEG_EOF:
        return 0;
    // Must have its own case: its number lies above WM_USER, and the default branch would echo it
    // without starting anything.
    case WM_HOST_START_NEXT:
        StartTrack(static_cast<int>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kEndOfTrackTimer) {
            CheckEndOfTrack();
            return 0;
        }
        // Timers with other ids get the default handling.
        break;
    default:
        if (msg >= WM_USER) return EchoAnswer(msg, wParam, lParam);
        break;
    }
    return DefWindowProcW(window_, msg, wParam, lParam);
}

LRESULT CALLBACK PlayerHost::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Set here because CreateWindowExW has not returned yet, and Answer hands this very
        // message to the default procedure with window_; with a null window the creation would
        // fail.
        static_cast<PlayerHost*>(create->lpCreateParams)->window_ = window;
    }
    PlayerHost* host = HostOf(window);
    // Covers messages before WM_NCCREATE and those after the destructor has cleared the pointer.
    if (!host) return DefWindowProcW(window, msg, wParam, lParam);
    // Set only for a message another thread sent; posted messages and sends within this thread
    // give false.
    const bool fromOtherThread = (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
    // Taken before the answer, which may run for long or send further messages.
    const DWORD tick = GetTickCount();
    LRESULT result = 0;
    if (!host->answerFirst || !host->answerFirst(msg, wParam, lParam, result))
        result = host->Answer(msg, wParam, lParam);
    // Recorded after the answer, so nested messages come first: when a timer message starts a
    // track, the IPC_PLAYING_FILEW record stands before the WM_TIMER record. With `recording` off,
    // onMessage is not called either.
    if (host->recording) {
        HostRecord record{msg, wParam, lParam, result, fromOtherThread, tick};
        host->records.push_back(record);
        // Gets the local record, not the stored one, so the callback may clear `records`.
        if (host->onMessage) host->onMessage(record);
    }
    return result;
}

// --- LoadedPlugin ------------------------------------------------------------

std::wstring ProgramDirectory() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, n);
    const size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : full.substr(0, slash);
}

std::wstring LoadedPlugin::DefaultPath() { return ProgramDirectory() + L"\\gen_quindle.dll"; }

// A failed load leaves both members null; a DLL without the export leaves `module` set and
// `record` null. Loaded() is false in both cases.
LoadedPlugin::LoadedPlugin(const std::wstring& path) {
    module = LoadLibraryW(path.c_str());
    if (!module) return;
    using ExportProc = TGeneralPurposePlugin* (*)();
    auto getPlugin = reinterpret_cast<ExportProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "winampGetGeneralPurposePlugin")));
    if (getPlugin) record = getPlugin();
}

LoadedPlugin::~LoadedPlugin() { Unload(); }

// Needs Loaded() to be true, as do Config and Quit. init takes no arguments, so the window and the
// module must be in the record before the call.
int LoadedPlugin::Init(HWND player) {
    record->hwndParent = player;
    record->hDllInstance = module;
    return record->init();
}

void LoadedPlugin::Config() { record->config(); }
void LoadedPlugin::Quit() { record->quit(); }

// Does not call Quit; that is left to the caller. Clearing both members makes a second call do
// nothing, so the destructor may follow an explicit Unload.
void LoadedPlugin::Unload() {
    if (module) FreeLibrary(module);
    module = nullptr;
    record = nullptr;
}

// --- What the platform holds of the plug-in ------------------------------------

namespace {

BOOL CALLBACK KeepHiddenWindow(HWND window, LPARAM found) {
    wchar_t name[64];
    if (GetClassNameW(window, name, 64) && lstrcmpW(name, kHotKeyWindowClassName) == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        // Ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND HiddenWindow() {
    HWND found = nullptr;
    // Sees only windows of the calling thread, so it must run on the thread that made the window.
    // The result is in `found`, since the return value is FALSE after a match too.
    EnumThreadWindows(GetCurrentThreadId(), KeepHiddenWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool HiddenWindowClassRegistered(HMODULE module) {
    WNDCLASSEXW info = {};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(module, kHotKeyWindowClassName, &info) != 0;
}

ATOM RegisterHiddenWindowClass(HMODULE module) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kHotKeyWindowClassName;
    return RegisterClassExW(&windowClass);
}

DWORD TryRegisterHotKey(UINT modifiers, UINT key) {
    // With no window the hot key belongs to the calling thread, which must also be the one to give
    // it back, under the same id.
    if (!RegisterHotKey(nullptr, 0x7001, modifiers, key)) return GetLastError();
    UnregisterHotKey(nullptr, 0x7001);
    return 0;
}

bool HotKeyTaken(UINT modifiers, UINT key) {
    // Any other refusal, such as for an invalid key, does not count as taken.
    return TryRegisterHotKey(modifiers, key) == ERROR_HOTKEY_ALREADY_REGISTERED;
}

bool PressKeys(const std::vector<WORD>& keys) {
    std::vector<INPUT> input;
    auto add = [&input](WORD key, DWORD flags) {
        INPUT one = {};
        one.type = INPUT_KEYBOARD;
        one.ki.wVk = key;
        one.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        one.ki.dwFlags = flags;
        input.push_back(one);
    };
    for (WORD key : keys) add(key, 0);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) add(*key, KEYEVENTF_KEYUP);
    // One call for the whole sequence, so no other input falls between. Control and Q become four
    // events: Control down, Q down, Q up, Control up. An empty list counts as success.
    return SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) == input.size();
}

// --- Files ---------------------------------------------------------------------

TempDirectory::TempDirectory() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // Shared by all objects of the process, so two made within one tick still get different names.
    static unsigned counter = 0;
    for (;;) {
        wchar_t name[MAX_PATH + 64];
        swprintf(name, MAX_PATH + 64, L"%lsquindle-%lu-%u-%lu", base, GetCurrentProcessId(), counter++,
                 GetTickCount());
        if (CreateDirectoryW(name, nullptr)) {
            path_ = name;
            break;
        }
        // Only a name already in use is tried again, with the next counter value. After any other
        // error path_ stays empty.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

TempDirectory::~TempDirectory() {
    // An empty path would make RemoveTree search from the root of the current drive.
    if (!path_.empty()) RemoveTree(path_);
}

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            // A read-only entry could not be deleted otherwise.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(search, &found));
        // The open search holds the directory, so it is closed before the removal.
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty text needs no write: `written` stays 0 and equals the size, so the emptied file is a
    // success.
    const BOOL ok = bytes.empty() ||
                    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    // Sharing for writing lets this read a file that another handle still has open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return true;
}

bool SetLastWriteTime(const std::wstring& path, const SYSTEMTIME& utc) {
    FILETIME time;
    if (!SystemTimeToFileTime(&utc, &time)) return false;
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The two nulls leave the creation and last-access times as they are.
    const BOOL set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return set != FALSE;
}

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> EntriesIn(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
    // A directory that cannot be searched gives the same empty list as an empty one.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::string WideToAnsi(const std::wstring& text) {
    // The count includes the final null: "abc" gives 4 and a string of 3. A count of 1 is empty
    // text, 0 a failure, and both return an empty string.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string result(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &result[0], n, nullptr, nullptr);
    return result;
}
