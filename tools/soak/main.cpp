// quindle_soak: the plug-in used long and hard in one process, as the player
// would, checking by what the platform reports that every run leaves nothing
// behind: no timer, window, class, hot key, font, icon, bitmap, handle or
// heap block. Then damaged translations, each through init, config and quit
// in worker processes (mutant_workers.h): no crash, no hang, and always the
// translation or our own dialog shown.
//   quindle_soak [DLL] [--starts N] [--dialogs N] [--cycles N] [--seconds S]
//                [--mutants N] [--mutants-seed S] [--mutant NUMBER]
//                [--mutant-workers N] [--mutant-hang-seconds S] [--translation FILE]...
// --mutant NUMBER runs that one mutant only, as a finding's replay line does;
// a worker that does not move on for S seconds (20) hangs.
// Exit code 0 when every check held.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mutant_workers.h"
#include "player_folder.h"
#include "player_host.h"
#include "resource.h"

namespace {

int Failures = 0;

void Check(bool ok, const char* what, long long got = 0, long long want = 0) {
    if (ok) return;
    ++Failures;
    std::printf("  FAILED: %s (got %lld, expected %lld)\n", what, got, want);
}

// The time limit ends a part early on a slow machine; that is no fault, but
// a part must run long enough to mean something.
void Reached(int done, int wanted) {
    if (done < wanted) std::printf("  stopped at the time limit after %d of %d\n", done, wanted);
    Check(done >= std::min(wanted, 100), "at least 100 rounds within the time limit", done, std::min(wanted, 100));
}

// --- What the platform reports ---------------------------------------------------

struct Footprint {
    DWORD handles = 0;
    SIZE_T privateBytes = 0;
    size_t heapBlocks = 0;
    size_t heapBytes = 0;
    int threadWindows = 0;
};

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int ThreadWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Open kernel handles, asked handle by handle (Wine's GetProcessHandleCount
// answers 0), over the first 64 K handle values.
DWORD OpenHandles() {
    DWORD count = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// Committed private memory, region by region (Wine's GetProcessMemoryInfo
// reports no private usage).
SIZE_T PrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);
         at = static_cast<char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        if (reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize >= 0x7FFF0000u) break;
    }
    return total;
}

Footprint Measure() {
    Footprint f;
    GetProcessHandleCount(GetCurrentProcess(), &f.handles);
    if (f.handles == 0) f.handles = OpenHandles();
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof(memory)))
        f.privateBytes = memory.PrivateUsage;
    if (f.privateBytes == 0) f.privateBytes = PrivateBytes();
    HANDLE heap = GetProcessHeap();
    if (HeapLock(heap)) {
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                ++f.heapBlocks;
                f.heapBytes += entry.cbData;
            }
        HeapUnlock(heap);
    }
    f.threadWindows = ThreadWindows();
    return f;
}

void PrintFootprint(const char* when, const Footprint& f) {
    std::printf("  %-22s handles %5lu  private %8lu KB  heap %6zu blocks %8zu bytes  windows %d\n", when,
                f.handles, static_cast<unsigned long>(f.privateBytes / 1024), f.heapBlocks, f.heapBytes,
                f.threadWindows);
}

// The hot key the soak's settings name: Ctrl+Alt+Shift+F12.
constexpr UINT kKey = VK_F12;
constexpr UINT kModifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
constexpr int kHotKeySetting = 0x077B;

// What the plug-in's timer sent from record `from` on: with the timer's limit
// of 600 s never reached, one position request per tick.
size_t TicksFromTimer(const PlayerHost& host, size_t from) { return host.FromTimerThread(from).size(); }

// --- The player's settings ---------------------------------------------------------

struct Settings {
    PlayerFolder folder;
    Settings() {
        if (!folder.WriteSettings(ConfigText({{"EnableQuindle", 1}, {"HotKey", kHotKeySetting}, {"EnableTimer", 1},
                                              {"TimerValue", 600}, {"PlayType", 1}, {"PlayPos", 30}})))
            Check(false, "the settings file is written");
    }
    void Tell(PlayerHost& host) const { folder.Tell(host); }
};

// --- Track starts ---------------------------------------------------------------------

void SoakTrackStarts(const std::wstring& dll, int starts, DWORD deadline) {
    std::printf("Track starts with the timer on: %d\n", starts);
    PlayerHost host;
    host.tracks = std::vector<int>(16, 600000);
    Settings settings;
    settings.Tell(host);
    LoadedPlugin plugin(dll);
    if (!plugin.Loaded()) return Check(false, "the DLL loads");
    plugin.Init(host.Window());
    const DWORD start = GetTickCount();
    int done = 0;
    for (; done < starts && GetTickCount() < deadline; ++done) {
        host.StartTrack(done % 16);
        if (done % 64 == 0) host.Pump();
    }
    const DWORD spent = GetTickCount() - start;
    std::printf("  %d starts in %lu ms (%.1f us each)\n", done, spent, 1000.0 * spent / (done ? done : 1));
    Reached(done, starts);
    Check(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size() == static_cast<size_t>(done), "one jump per start",
          static_cast<long long>(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size()), done);

    // One timer: over 2.5 s after the last start, its ticks at 1 s and 2 s.
    size_t from = host.records.size();
    host.PumpFor(2500);
    const size_t ticks = TicksFromTimer(host, from);
    std::printf("  ticks in 2.5 s after the last start: %zu\n", ticks);
    Check(ticks >= 2 && ticks <= 3, "exactly one timer ticking", static_cast<long long>(ticks), 2);

    // Stop: no tick afterwards.
    SendMessageW(host.Window(), WM_COMMAND, WINAMP_BUTTON4, 0);
    from = host.records.size();
    host.PumpFor(2200);
    Check(TicksFromTimer(host, from) == 0, "no tick after Stop", static_cast<long long>(TicksFromTimer(host, from)), 0);
    plugin.Quit();
}

// --- Dialog openings ---------------------------------------------------------------------

struct DialogObjects {
    HICON icon = nullptr;
    HBITMAP banner = nullptr;
    std::vector<HFONT> fonts;
    bool seen = false;
};
DialogObjects Opened;
WPARAM CloseWith = IDCANCEL;

// Notes the objects the dialog shows once it is ready, then closes it.
LRESULT CALLBACK WatchDialog(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        HWND dialog = call->hwnd;
        Opened.seen = true;
        Opened.icon = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0));
        Opened.banner = reinterpret_cast<HBITMAP>(
            SendDlgItemMessageW(dialog, IDC_BANNER, STM_GETIMAGE, IMAGE_BITMAP, 0));
        const HFONT own = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        for (int id : {IDC_TITLE, IDC_MAKER, IDC_BUILD_DATE}) {
            const HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
            if (font && font != own) Opened.fonts.push_back(font);
        }
        PostMessageW(dialog, WM_COMMAND, CloseWith, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void SoakDialog(const std::wstring& dll, int openings, DWORD deadline) {
    std::printf("Preferences dialog openings: %d\n", openings);
    PlayerHost host;
    host.tracks = {600000};
    Settings settings;
    settings.Tell(host);
    LoadedPlugin plugin(dll);
    if (!plugin.Loaded()) return Check(false, "the DLL loads");
    plugin.Init(host.Window());
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchDialog, nullptr, GetCurrentThreadId());
    Footprint before;
    int done = 0, leftObjects = 0, unseen = 0, checkedObjects = 0;
    LONGLONG frequency, readyTotal = 0;
    QueryPerformanceFrequency(reinterpret_cast<LARGE_INTEGER*>(&frequency));
    const DWORD start = GetTickCount();
    for (; done < openings && GetTickCount() < deadline; ++done) {
        if (done == 10) before = Measure();  // after the first openings have warmed up the platform
        Opened = DialogObjects();
        CloseWith = done % 10 == 9 ? IDOK : IDCANCEL;
        LONGLONG t0, t1;
        QueryPerformanceCounter(reinterpret_cast<LARGE_INTEGER*>(&t0));
        plugin.Config();
        QueryPerformanceCounter(reinterpret_cast<LARGE_INTEGER*>(&t1));
        readyTotal += t1 - t0;
        if (!Opened.seen) ++unseen;
        if (Opened.icon) {
            ++checkedObjects;
            ICONINFO info;
            if (GetIconInfo(Opened.icon, &info)) {
                ++leftObjects;
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
        }
        if (Opened.banner) {
            ++checkedObjects;
            if (GetObjectType(Opened.banner) != 0) ++leftObjects;
        }
        for (HFONT font : Opened.fonts) {
            ++checkedObjects;
            if (GetObjectType(font) != 0) ++leftObjects;
        }
    }
    const DWORD spent = GetTickCount() - start;
    const Footprint after = Measure();
    if (hook) UnhookWindowsHookEx(hook);
    std::printf("  %d openings in %lu ms (%.2f ms from config to closed, each)\n", done, spent,
                1000.0 * readyTotal / frequency / (done ? done : 1));
    std::printf("  objects checked after closing: %d, left: %d\n", checkedObjects, leftObjects);
    PrintFootprint("after 10 openings", before);
    PrintFootprint("after the last", after);
    Reached(done, openings);
    Check(unseen == 0, "every opening showed the dialog", unseen, 0);
    Check(checkedObjects >= done * 2, "icon and banner seen at each opening", checkedObjects, done * 2);
    Check(leftObjects == 0, "no icon, bitmap or font left after closing", leftObjects, 0);
    Check(after.handles <= before.handles, "no handle left", after.handles, before.handles);
    Check(after.heapBlocks <= before.heapBlocks, "no heap block left", static_cast<long long>(after.heapBlocks),
          static_cast<long long>(before.heapBlocks));
    Check(after.threadWindows == before.threadWindows, "no window left", after.threadWindows, before.threadWindows);
    Check(after.privateBytes <= before.privateBytes + 1024 * 1024, "private memory grows by under 1 MB",
          static_cast<long long>(after.privateBytes), static_cast<long long>(before.privateBytes));
    plugin.Quit();
}

// --- Load, init, quit, unload -------------------------------------------------------------

void SoakCycles(const std::wstring& dll, int cycles, DWORD deadline) {
    std::printf("Load-init-quit-unload cycles: %d\n", cycles);
    PlayerHost host;
    host.tracks = {600000};
    Settings settings;
    settings.Tell(host);
    Footprint before;
    int done = 0, classesLeft = 0, hotKeysLeft = 0, hotKeysMissing = 0, windowsLeft = 0, loadFailures = 0;
    const int baseWindows = ThreadWindows();
    const DWORD start = GetTickCount();
    for (; done < cycles && GetTickCount() < deadline; ++done) {
        if (done == 10) before = Measure();
        LoadedPlugin plugin(dll);
        if (!plugin.Loaded()) {
            ++loadFailures;
            continue;
        }
        plugin.Init(host.Window());
        if (!HotKeyTaken(kModifiers, kKey)) ++hotKeysMissing;
        host.StartTrack(0);  // a timer runs at quit
        plugin.Quit();
        if (HiddenWindowClassRegistered(plugin.module)) ++classesLeft;
        if (HotKeyTaken(kModifiers, kKey)) ++hotKeysLeft;
        if (ThreadWindows() != baseWindows) ++windowsLeft;
        plugin.Unload();
        host.records.clear();
    }
    const DWORD spent = GetTickCount() - start;
    const Footprint after = Measure();
    const size_t from = host.records.size();
    host.PumpFor(2200);
    const size_t ticks = TicksFromTimer(host, from);
    std::printf("  %d cycles in %lu ms (%.2f ms each)\n", done, spent, 1.0 * spent / (done ? done : 1));
    PrintFootprint("after 10 cycles", before);
    PrintFootprint("after the last", after);
    Reached(done, cycles);
    Check(loadFailures == 0, "the DLL loads every time", loadFailures, 0);
    Check(hotKeysMissing == 0, "the hot key held while running", hotKeysMissing, 0);
    Check(classesLeft == 0, "no class left after quit", classesLeft, 0);
    Check(hotKeysLeft == 0, "no hot key left after quit", hotKeysLeft, 0);
    Check(windowsLeft == 0, "no window left after quit", windowsLeft, 0);
    Check(ticks == 0, "no tick after the last quit", static_cast<long long>(ticks), 0);
    Check(after.handles <= before.handles, "no handle left", after.handles, before.handles);
    Check(after.heapBlocks <= before.heapBlocks + 16, "no heap block left (16 of slack for the platform)",
          static_cast<long long>(after.heapBlocks), static_cast<long long>(before.heapBlocks));
    Check(after.privateBytes <= before.privateBytes + 1024 * 1024, "private memory grows by under 1 MB",
          static_cast<long long>(after.privateBytes), static_cast<long long>(before.privateBytes));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring dll = LoadedPlugin::DefaultPath();
    int starts = 5000, dialogs = 1000, cycles = 1000;
    DWORD seconds = 240;
    TMutantOptions mutants;
    mutants.count = 3000;
    uintptr_t workerShared = 0;
    int worker = -1;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == L"--starts" && hasValue) starts = _wtoi(argv[++i]);
        else if (arg == L"--dialogs" && hasValue) dialogs = _wtoi(argv[++i]);
        else if (arg == L"--cycles" && hasValue) cycles = _wtoi(argv[++i]);
        else if (arg == L"--seconds" && hasValue) seconds = static_cast<DWORD>(_wtoi(argv[++i]));
        else if (arg == L"--mutants" && hasValue) mutants.count = std::max(0, _wtoi(argv[++i]));
        else if (arg == L"--mutants-seed" && hasValue) mutants.seed = _wcstoui64(argv[++i], nullptr, 10);
        else if (arg == L"--mutant" && hasValue) {
            mutants.first = _wcstoui64(argv[++i], nullptr, 10);
            mutants.count = 1;
        } else if (arg == L"--mutant-workers" && hasValue) mutants.workers = _wtoi(argv[++i]);
        else if (arg == L"--mutant-hang-seconds" && hasValue)
            mutants.hangSeconds = static_cast<uint32_t>(std::max(1, _wtoi(argv[++i])));
        else if (arg == L"--translation" && hasValue) mutants.translations.push_back(argv[++i]);
        else if (arg == L"--mutant-worker" && i + 2 < argc) {
            workerShared = static_cast<uintptr_t>(_wcstoui64(argv[++i], nullptr, 10));
            worker = _wtoi(argv[++i]);
        } else if (arg.rfind(L"--", 0) != 0) dll = arg;
        else {
            std::printf("Usage: quindle_soak [DLL] [--starts N] [--dialogs N] [--cycles N] [--seconds S]\n"
                        "       [--mutants N] [--mutants-seed S] [--mutant NUMBER] [--mutant-workers N]\n"
                        "       [--mutant-hang-seconds S] [--translation FILE]...\n");
            return 2;
        }
    }
    mutants.dll = dll;
    if (mutants.translations.empty()) mutants.translations = ShippedTranslations();
    // The player has the system DLLs that the plug-in imports loaded for its
    // own use, so that unloading the plug-in does not unload them. (Loading
    // and unloading Wine's winmm.dll itself leaves about 12 handles each time.)
    for (const wchar_t* system : {L"comctl32.dll", L"version.dll", L"winmm.dll", L"gdi32.dll", L"msvcrt.dll"})
        LoadLibraryW(system);
    if (worker >= 0) return RunMutantWorker(mutants, workerShared, worker);
    if ((starts > 0 || dialogs > 0 || cycles > 0) && HotKeyTaken(kModifiers, kKey)) {
        std::printf("Ctrl+Alt+Shift+F12 is held by another program; the soak needs it free.\n");
        return 2;
    }
    // Each part gets a third of the time limit; the damaged translations are
    // bounded by their count.
    const DWORD part = seconds * 1000 / 3;
    if (starts > 0) SoakTrackStarts(dll, starts, GetTickCount() + part);
    if (dialogs > 0) SoakDialog(dll, dialogs, GetTickCount() + part);
    if (cycles > 0) SoakCycles(dll, cycles, GetTickCount() + part);
    if (mutants.count > 0) Failures += SoakMutants(mutants);
    std::printf(Failures == 0 ? "Soak passed.\n" : "Soak FAILED: %d checks.\n", Failures);
    return Failures == 0 ? 0 : 1;
}
