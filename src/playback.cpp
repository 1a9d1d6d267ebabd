#include "playback.h"

#include <commctrl.h>
#include <mmsystem.h>

#include "scoped.h"
#include "settings.h"
#include "state.h"

namespace {

// The generator of the first releases, never seeded: random starts fall alike in every run.
uint32_t RandSeed;

constexpr UINT kTimerPeriodMs = 1000;

// Ticks between entry and return of AdvanceTimerProc; read by quit, which must
// not let the module go while a tick still runs in it.
volatile LONG TicksInFlight;

// The longest quit waits for a tick; a tick waits only for this thread, which
// keeps answering, so the bound guards against a player that quits from a
// thread other than its window's.
constexpr DWORD kTickWaitLimitMs = 5000;

LRESULT AskPlayer(WPARAM wParam, LPARAM request) noexcept {
    return SendMessageW(Plugin.hwndParent, WM_WA_IPC, wParam, request);
}

// --- Track-start seek ------------------------------------------------------

// The start of a track that lasts `length` ms, `percent` into it. The product
// is taken in 64 bits; a start beyond the 32-bit range (only hand-edited
// percentages give one) is held at the nearest 32-bit value.
int32_t PositionFromPercent(int32_t percent, int32_t length) noexcept {
    const int64_t start = static_cast<int64_t>(percent) * length / 100;
    if (start > INT32_MAX) return INT32_MAX;
    if (start < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(start);
}

int32_t TrackLength() noexcept {
    const int32_t length = static_cast<int32_t>(AskPlayer(OUTPUT_TIME_LENGTH, IPC_GETOUTPUTTIME));
    return length == -1 ? 0 : length;
}

uint32_t RandomBelow(uint32_t n) noexcept {
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}

int32_t StartPosition() noexcept {
    switch (Settings.PlayType) {
    case ptFromPosition:
        return PositionFromPercent(Settings.PlayPos, TrackLength());
    case ptFromRandom:
        return static_cast<int32_t>(RandomBelow(static_cast<uint32_t>(TrackLength())));
    case ptFromSecond:
        // Wraps as 32-bit two's complement, as the player's own arithmetic would.
        return static_cast<int32_t>(static_cast<uint32_t>(Settings.PlaySec) * 1000u);
    default:
        return 0;
    }
}

// --- Advance timer -----------------------------------------------------------

// One tick: Next, or Stop on the last entry, once TimerValue seconds have
// passed since the start position in `user`.
void AdvanceTick(DWORD_PTR user) noexcept {
    const uint32_t position = static_cast<uint32_t>(AskPlayer(OUTPUT_TIME_POSITION, IPC_GETOUTPUTTIME));
    const uint32_t elapsed = (position - static_cast<uint32_t>(user)) / 1000u;
    if (elapsed < static_cast<uint32_t>(Settings.TimerValue)) return;
    // Unsigned, so that an index at the top of the range wraps instead of overflowing.
    const uint32_t count = static_cast<uint32_t>(AskPlayer(0, IPC_GETLISTLENGTH));
    const uint32_t index = static_cast<uint32_t>(AskPlayer(0, IPC_GETLISTPOS));
    const WORD command = count == index + 1u ? WINAMP_BUTTON4 : WINAMP_BUTTON5;
    SendMessageW(Plugin.hwndParent, WM_COMMAND, command, 0);
}

// Runs on the multimedia timer's thread.
void CALLBACK AdvanceTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) noexcept {
    InterlockedIncrement(&TicksInFlight);
    AdvanceTick(user);
    InterlockedDecrement(&TicksInFlight);
}

// --- Player window messages -------------------------------------------------------

// A file has started playing: seek it and start the timer.
void OnPlayingFile(HWND, UINT, WPARAM, LPARAM) noexcept {
    KillAdvanceTimer();
    if (Settings.EnableQuindle == 0) return;
    const int32_t start = StartPosition();
    AskPlayer(static_cast<WPARAM>(start), IPC_JUMPTOTIME);
    if (Settings.EnableTimer != 0)
        State.AdvanceTimerId = timeSetEvent(kTimerPeriodMs, 0, AdvanceTimerProc,
                                            static_cast<DWORD_PTR>(start), TIME_PERIODIC);
}

// Stop, whoever sent it; an accelerator's (high word 1) is not the command.
void OnPlayerCommand(HWND, UINT, WPARAM wParam, LPARAM) noexcept {
    if (HIWORD(wParam) == 0 && LOWORD(wParam) == WINAMP_BUTTON4) KillAdvanceTimer();
}

// The current file has played to its end, whatever the parameters say.
void OnEndOfFile(HWND, UINT, WPARAM, LPARAM) noexcept { KillAdvanceTimer(); }

}  // namespace

LRESULT CALLBACK PlayerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
    case WM_COMMAND:
        OnPlayerCommand(hwnd, msg, wParam, lParam);
        break;
    case WM_WA_IPC:
        if (lParam == IPC_PLAYING_FILEW) OnPlayingFile(hwnd, msg, wParam, lParam);
        break;
    case WM_WA_MPEG_EOF:
        OnEndOfFile(hwnd, msg, wParam, lParam);
        break;
    }
    // The plug-in's work comes first; then the player gets the message as sent
    // and its answer is returned unchanged.
    return CallWindowProcW(State.PrevPlayerWndProc, hwnd, msg, wParam, lParam);
}

void KillAdvanceTimer() noexcept {
    if (State.AdvanceTimerId == 0) return;
    timeKillEvent(State.AdvanceTimerId);
    State.AdvanceTimerId = 0;
}

void WaitForTickInFlight() noexcept {
    // timeKillEvent does not wait for a running callback, and that callback may
    // be waiting in a request to this very thread. Answer sent messages until
    // no tick is left; then one event-setting timer, run by the same timer
    // thread after the tick, shows that the tick has also returned.
    ScopedHandle passed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!passed) return;
    const UINT barrier = timeSetEvent(1, 0, reinterpret_cast<LPTIMECALLBACK>(passed.get()), 0,
                                      TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
    HANDLE waitFor = passed.get();
    const DWORD start = GetTickCount();
    bool barrierDone = barrier == 0;
    for (;;) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers sent messages
        const bool tickDone = TicksInFlight == 0;
        barrierDone = barrierDone || WaitForSingleObject(waitFor, 0) == WAIT_OBJECT_0;
        if (tickDone && barrierDone) break;
        const DWORD spent = GetTickCount() - start;
        if (spent >= kTickWaitLimitMs) break;
        // Wakes for a sent message, for the barrier, or to look at the count again.
        MsgWaitForMultipleObjects(barrierDone ? 0 : 1, &waitFor, FALSE, 10, QS_SENDMESSAGE);
    }
    // A one-shot timer that has fired is gone, and its number may already
    // belong to someone else's timer: only one still pending is killed.
    if (!barrierDone) timeKillEvent(barrier);
}

// --- Hot-key window -------------------------------------------------------

namespace {

constexpr int kToggleHotKeyId = 51;
const wchar_t kHotKeyWindowClass[] = L"TWinampQuindleForm";

// The hot key was registered and is given up while the preferences' hot-key
// box has the keyboard focus (SuspendToggleHotKey).
bool ToggleHotKeySuspended;

bool HotKeyClassRegistered() noexcept {
    WNDCLASSEXW info;
    info.cbSize = sizeof(info);
    return GetClassInfoExW(OwnModule(), kHotKeyWindowClass, &info) != 0;
}

UINT HotKeyToModifiers(WORD hotKey) noexcept {
    const BYTE flags = HIBYTE(hotKey);
    UINT modifiers = 0;
    if (flags & HOTKEYF_ALT) modifiers |= MOD_ALT;
    if (flags & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
    if (flags & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
    return modifiers;
}

void RegisterToggleHotKey() noexcept {
    const WORD hotKey = LOWORD(Settings.HotKey);
    RegisterHotKey(State.HotKeyWindow, kToggleHotKeyId, HotKeyToModifiers(hotKey), LOBYTE(hotKey));
}

LRESULT OnHotKey(HWND, UINT, WPARAM wParam, LPARAM) noexcept {
    if (LOWORD(wParam) != kToggleHotKeyId) return 0;
    // Bit 0 of the low seven bits, as every release flips it: 0 and 1 swap, 2 gives 3, 129 gives 0.
    Settings.EnableQuindle = (Settings.EnableQuindle ^ 1) & 0x7F;
    if (Settings.EnableQuindle == 0) KillAdvanceTimer();
    return 0;
}

LRESULT OnHotKeyWindowDestroy(HWND hwnd, UINT, WPARAM, LPARAM) noexcept {
    // DestroyWindow delivers WM_DESTROY here once more; the second call fails harmlessly.
    DestroyWindow(hwnd);
    State.HotKeyWindow = nullptr;
    return 0;
}

LRESULT CALLBACK HotKeyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
    case WM_DESTROY: return OnHotKeyWindowDestroy(hwnd, msg, wParam, lParam);
    case WM_HOTKEY: return OnHotKey(hwnd, msg, wParam, lParam);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void CreateHotKeyWindow() noexcept {
    if (HotKeyClassRegistered()) return;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = HotKeyWndProc;
    windowClass.hInstance = OwnModule();
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kHotKeyWindowClass;
    if (RegisterClassExW(&windowClass) == 0) return;
    // Window creation may change the x87 control word or leave exception flags
    // pending; the player's floating-point state is put back as it was.
    unsigned short controlWord;
    __asm__ volatile("fnstcw %0" : "=m"(controlWord));
    // Never shown: its styles and title are those the first releases gave it, kept as they were.
    State.HotKeyWindow = CreateWindowExW(WS_EX_TOPMOST, kHotKeyWindowClass, kHotKeyWindowClass,
                                         WS_POPUP | WS_CHILD, 0, 0, 0, 0, nullptr, nullptr,
                                         OwnModule(), nullptr);
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(controlWord));
    if (!State.HotKeyWindow) return;
    RegisterToggleHotKey();
}

void ReregisterToggleHotKey() noexcept {
    // The new key replaces a suspended one: nothing is left to take back.
    ToggleHotKeySuspended = false;
    if (!State.HotKeyWindow) return;
    UnregisterHotKey(State.HotKeyWindow, kToggleHotKeyId);
    RegisterToggleHotKey();
}

// Only a key that is registered is given up, so that taking it back leaves
// the registration exactly as it was: one that another program holds, or
// HotKey 0, stays unregistered.
void SuspendToggleHotKey() noexcept {
    if (!State.HotKeyWindow || ToggleHotKeySuspended) return;
    ToggleHotKeySuspended = UnregisterHotKey(State.HotKeyWindow, kToggleHotKeyId) != 0;
}

void ResumeToggleHotKey() noexcept {
    if (!ToggleHotKeySuspended) return;
    ToggleHotKeySuspended = false;
    if (State.HotKeyWindow) RegisterToggleHotKey();
}

void DestroyHotKeyWindow() noexcept {
    ToggleHotKeySuspended = false;
    if (State.HotKeyWindow) {
        UnregisterHotKey(State.HotKeyWindow, kToggleHotKeyId);
        SendMessageW(State.HotKeyWindow, WM_DESTROY, 0, 0);
    }
    if (HotKeyClassRegistered()) UnregisterClassW(kHotKeyWindowClass, OwnModule());
}
