// quindle_bench: what the plug-in costs the player. It sends the same messages
// to three player windows on one thread (bare, behind a subclass that only
// passes messages on, and behind the plug-in) and times the track-start jump,
// init and quit, the opening of the preferences dialog, and weighs the DLL.
// Each measurement is an entry of kMeasurements, adding rows to one table.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "player_host.h"

namespace {

// A printf format: main fills in the batch size, the rounds and the starts in this order, so a
// literal percent sign would have to be doubled.
const char kUsage[] =
    "Usage: quindle_bench [DLL] [--rounds N] [--starts N] [--only NAME,...] [--list]\n"
    "Times what gen_quindle.dll (default: beside this program) costs the player.\n"
    "  --rounds N   rounds of the message mix, %d messages per window each (default %d)\n"
    "  --starts N   track starts for the jump latency (default %d)\n"
    "  --only       run only the named measurements (see --list)\n";

constexpr int kTrackLengthMs = 180000;
constexpr int kPlayPosPercent = 30;
// 180000 * 30 / 100 = 54000 ms. Multiplying first keeps the integer division exact.
constexpr int kExpectedStartMs = kTrackLengthMs * kPlayPosPercent / 100;

// --- The player's main window ----------------------------------------------------

// What the bare player window knows and what it saw.
struct PlayerState {
    // IPC_GETINIDIRECTORY hands out a pointer to these characters, so the string is filled before
    // the plug-in starts and not changed afterwards.
    std::string iniDirectory;  // 8-bit, as the player hands it out
    // MeasureTrackStart sets it to 0 before each start, so 0 afterwards means that no jump has
    // arrived.
    LONGLONG jumpArrived = 0;  // performance counter at the last IPC_JUMPTOTIME
    WPARAM lastJump = 0;
    int jumps = 0;
};
// Global because a window procedure gets no context of its own; all the player windows share it.
PlayerState Player;

LONGLONG Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

double CounterSeconds(LONGLONG ticks) {
    // Asked for once, as the counter's frequency does not change while the system runs.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(ticks) / frequency;
}

LRESULT OnPlayerRequest(WPARAM wParam, LPARAM lParam) {
    switch (lParam) {
    case IPC_GETOUTPUTTIME:
        return wParam == OUTPUT_TIME_LENGTH ? kTrackLengthMs : kExpectedStartMs;
    case IPC_JUMPTOTIME:
        Player.jumpArrived = Now();
        Player.lastJump = wParam;
        ++Player.jumps;
        return 0;
    case IPC_GETLISTLENGTH:
        return 5;
    case IPC_GETLISTPOS:
        return 1;
    case IPC_GETINIDIRECTORY:
        return reinterpret_cast<LRESULT>(Player.iniDirectory.c_str());
    case IPC_GET_LANGUAGEPACKINSTANCE:
        return 0;
    default:
        // The answer depends on both parameters, so a layer that alters either of them is noticed
        // when the answers are compared: wParam 7 with lParam 13002 gives 13005.
        return static_cast<LRESULT>(wParam ^ static_cast<WPARAM>(lParam));
    }
}

// A plain procedure that answers like a player and records nothing.
LRESULT CALLBACK BarePlayerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
    case WM_WA_IPC:
        return OnPlayerRequest(wParam, lParam);
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcW(window, msg, wParam, lParam);
    }
}

// Must be set before PassOnProc is put on a window, since PassOnProc calls it without a check.
WNDPROC PassOnPrevious;

// The least a subclass can do: hand every message on.
LRESULT CALLBACK PassOnProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    return CallWindowProcW(PassOnPrevious, window, msg, wParam, lParam);
}

HWND NewPlayerWindow() {
    static const wchar_t kClass[] = L"QuindleBenchPlayer";
    // The class is registered at the first call; a failure is remembered too, and later calls then
    // return null without another attempt.
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = BarePlayerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    // Created without WS_VISIBLE and never shown, so no painting disturbs the timings.
    return CreateWindowExW(0, kClass, L"Bench player", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// --- The table -----------------------------------------------------------------------

struct Row {
    std::string name;
    double value;
    // Digits after the point, handed to printf as the precision in PrintTable.
    int decimals;
    std::string unit;
    std::string note;
};

// Handed from one measurement to the next: each adds its rows, and failed, once set, stays set and
// makes the exit code 1.
struct Bench {
    std::wstring dllPath;
    std::wstring playerDirectory;  // holds Plugins\gen_quindle.ini
    int rounds = 3000;
    int starts = 20000;
    HWND bare = nullptr;
    HWND passOn = nullptr;   // behind PassOnProc
    HWND plugged = nullptr;  // behind the plug-in
    std::vector<Row> rows;
    bool failed = false;

    void Add(const std::string& name, double value, int decimals, const std::string& unit,
             const std::string& note) {
        rows.push_back({name, value, decimals, unit, note});
    }
};

// Takes a copy, so sorting leaves the caller's samples in their order. An even count gives the
// mean of the middle two: 1, 2, 3, 4 give 2.5. No samples give 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Picks an existing sample and does not interpolate: with 3000 values and a share of 0.1, the
    // index 299.9 is cut to 299.
    return values[static_cast<size_t>(share * (values.size() - 1))];
}

std::string Spread(const std::vector<double>& values, const char* format) {
    char text[96];
    // The given number format is used twice: "%.1f" becomes "p10-p90 %.1f-%.1f". It must therefore
    // take exactly one double.
    const std::string f = std::string("p10-p90 ") + format + "-" + format;
    snprintf(text, sizeof(text), f.c_str(), Percentile(values, 0.1), Percentile(values, 0.9));
    return text;
}

// --- Measurements ----------------------------------------------------------------

struct MixMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Ordinary traffic at a player window: requests, commands and window messages
// that the plug-in only passes on.
const MixMessage kMix[] = {
    {WM_WA_IPC, 0, 0},
    {WM_WA_IPC, 0, 100},
    {WM_WA_IPC, OUTPUT_TIME_POSITION, IPC_GETOUTPUTTIME},
    {WM_WA_IPC, 0, IPC_GETLISTLENGTH},
    {WM_WA_IPC, 0, IPC_GETLISTPOS},
    {WM_WA_IPC, 3, 211},
    {WM_WA_IPC, 0, 251},
    {WM_WA_IPC, 7, 13002},
    {WM_COMMAND, 40044, 0},
    {WM_COMMAND, 40045, 0},
    {WM_COMMAND, 40046, 0},
    {WM_COMMAND, 40048, 0},
    {WM_COMMAND, MAKEWPARAM(40047, 1), 0},
    {WM_TIMER, 77, 0},
    {WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
    {WM_NULL, 0, 0},
};
constexpr int kMixSize = sizeof(kMix) / sizeof(kMix[0]);
constexpr int kMixRepeats = 64;
// 16 messages repeated 64 times make 1024 per batch.
constexpr int kBatch = kMixSize * kMixRepeats;  // messages per window per round

// Nanoseconds per message for one batch at `window`.
double SendBatch(HWND window) {
    const LONGLONG start = Now();
    // The windows belong to this thread, so SendMessageW calls their procedures directly and the
    // queue plays no part. Timing a whole batch keeps the cost of reading the clock small against
    // the work.
    for (int repeat = 0; repeat < kMixRepeats; ++repeat)
        for (const MixMessage& m : kMix) SendMessageW(window, m.msg, m.wParam, m.lParam);
    const LONGLONG spent = Now() - start;
    // Seconds to nanoseconds, shared among the batch: 1.024 ms would be 1000 ns a message.
    return CounterSeconds(spent) * 1e9 / kBatch;
}

void MeasureMessageCost(Bench& bench) {
    // The order matters: 0 is bare, 1 passes on and 2 has the plug-in, and the ratios and rows
    // below use these indexes.
    const HWND windows[3] = {bench.bare, bench.passOn, bench.plugged};
    // The three must give the same answers, or the timings compare different work.
    for (const MixMessage& m : kMix) {
        // The bare window's answer is the reference for the other two.
        const LRESULT bare = SendMessageW(bench.bare, m.msg, m.wParam, m.lParam);
        if (SendMessageW(bench.passOn, m.msg, m.wParam, m.lParam) != bare ||
            SendMessageW(bench.plugged, m.msg, m.wParam, m.lParam) != bare) {
            char note[96];
            snprintf(note, sizeof(note), "FAILED: answers differ for message 0x%X, lParam %ld", m.msg,
                     static_cast<long>(m.lParam));
            bench.Add("message cost", 0, 1, "ns", note);
            bench.failed = true;
            // Stops before any timing, so the failure row is the only one this measurement adds.
            return;
        }
    }
    std::vector<double> cost[3];
    // Ratios are formed within a round, where a slow spell of the machine tends to touch both
    // sides, and their median is taken afterwards.
    std::vector<double> pluginRatio, passOnRatio;
    constexpr int kWarmUpRounds = 20;
    // Rounds -20 to -1 are sent like the others but not recorded, so caches and first-time work
    // have settled before round 0.
    for (int round = -kWarmUpRounds; round < bench.rounds; ++round) {
        double ns[3];
        // The order rotates so that drift and cache effects fall on all three alike.
        for (int k = 0; k < 3; ++k) {
            // Adding the warm-up count keeps the left side of % from going negative. The first
            // round runs 0, 1, 2, the next 1, 2, 0, then 2, 0, 1.
            const int w = (round + kWarmUpRounds + k) % 3;
            ns[w] = SendBatch(windows[w]);
        }
        if (round < 0) continue;
        for (int w = 0; w < 3; ++w) cost[w].push_back(ns[w]);
        pluginRatio.push_back(ns[2] / ns[1]);
        passOnRatio.push_back(ns[1] / ns[0]);
    }
    char note[96];
    snprintf(note, sizeof(note), "median of %d rounds x %d msgs, ", bench.rounds, kBatch);
    bench.Add("message, bare window", Median(cost[0]), 1, "ns", note + Spread(cost[0], "%.1f"));
    bench.Add("message, do-nothing subclass", Median(cost[1]), 1, "ns", note + Spread(cost[1], "%.1f"));
    bench.Add("message, plug-in", Median(cost[2]), 1, "ns", note + Spread(cost[2], "%.1f"));
    // The median of the ratios, not the ratio of the medians, so it can differ slightly from
    // dividing the rows above. Missing the target changes the note but does not set failed.
    const double ratio = Median(pluginRatio);
    bench.Add("plug-in / do-nothing subclass", ratio, 3, "x",
              std::string(ratio <= 1.05 ? "target <= 1.05 met, " : "target <= 1.05 MISSED, ") +
                  Spread(pluginRatio, "%.3f"));
    bench.Add("do-nothing subclass / bare", Median(passOnRatio), 3, "x",
              "per-round ratios, " + Spread(passOnRatio, "%.3f"));
}

void MeasureTrackStart(Bench& bench) {
    std::vector<double> toJump, whole;
    toJump.reserve(bench.starts);
    whole.reserve(bench.starts);
    // The counter runs on for the whole program, so this measurement counts from where it stands
    // now.
    const int jumpsBefore = Player.jumps;
    for (int i = 0; i < bench.starts; ++i) {
        Player.jumpArrived = 0;
        const LONGLONG start = Now();
        // The call returns after the plug-in and the player's procedure have dealt with the
        // message, so a jump sent during it has set jumpArrived by then.
        SendMessageW(bench.plugged, WM_WA_IPC, 0, IPC_PLAYING_FILEW);
        const LONGLONG end = Now();
        // A start without a jump gives no sample; taking 0 as an arrival time would yield a huge
        // negative latency.
        if (Player.jumpArrived == 0) continue;
        toJump.push_back(CounterSeconds(Player.jumpArrived - start) * 1e6);
        whole.push_back(CounterSeconds(end - start) * 1e6);
    }
    const int jumps = Player.jumps - jumpsBefore;
    // The number of jumps must equal the number of starts, and the last must go to 54000 ms;
    // otherwise the times would describe something else than the intended jump.
    if (jumps != bench.starts || Player.lastJump != static_cast<WPARAM>(kExpectedStartMs)) {
        char note[128];
        snprintf(note, sizeof(note), "FAILED: %d jumps for %d starts, last to %lu ms (expected %d)",
                 jumps, bench.starts, static_cast<unsigned long>(Player.lastJump), kExpectedStartMs);
        bench.Add("track start -> jump request", 0, 2, "us", note);
        bench.failed = true;
        return;
    }
    // The counter ticks in steps of 0.1 us here, so the mean is given beside the median.
    auto note = [&](const std::vector<double>& values) {
        char text[128];
        snprintf(text, sizeof(text), "median of %d starts, mean %.3f, ", bench.starts,
                 Mean(values));
        return text + Spread(values, "%.2f");
    };
    bench.Add("track start -> jump request", Median(toJump), 2, "us", note(toJump));
    bench.Add("track start, whole announcement", Median(whole), 2, "us", note(whole));
}

// --- Start, shutdown, dialog and size ------------------------------------------------

// A copy of the DLL under another name is a module of its own, so that it can
// be started and stopped while the measured plug-in keeps running.
struct PluginCopy {
    // Declared before path, because members are initialised in this order and path is built from
    // the directory.
    TempDirectory directory;
    std::wstring path;
    explicit PluginCopy(const std::wstring& dll) : path(directory / L"gen_quindle_copy.dll") {
        CopyFileW(dll.c_str(), path.c_str(), FALSE);
    }
};

void MeasureLifecycle(Bench& bench) {
    PluginCopy copy(bench.dllPath);
    HWND window = NewPlayerWindow();
    std::vector<double> init, quit;
    const int cycles = 200;
    for (int i = 0; i < cycles; ++i) {
        // A new object in each cycle, so that init meets a freshly loaded module. It is declared
        // after the copy and therefore destroyed before the folder that holds the file.
        LoadedPlugin plugin(copy.path);
        if (!plugin.Loaded()) {
            bench.Add("init", 0, 1, "us", "FAILED: the copy does not load");
            bench.failed = true;
            break;
        }
        const LONGLONG t0 = Now();
        plugin.Init(window);
        // One reading serves as the end of init and the start of quit.
        const LONGLONG t1 = Now();
        plugin.Quit();
        const LONGLONG t2 = Now();
        init.push_back(CounterSeconds(t1 - t0) * 1e6);
        quit.push_back(CounterSeconds(t2 - t1) * 1e6);
    }
    DestroyWindow(window);
    // Without a single sample the failure row stands alone, with no medians of nothing beside it.
    if (init.empty()) return;
    char note[128];
    snprintf(note, sizeof(note), "median of %d load-init-quit-unload cycles, ", cycles);
    bench.Add("init", Median(init), 1, "us", note + Spread(init, "%.1f"));
    bench.Add("quit", Median(quit), 1, "us", note + Spread(quit, "%.1f"));
}

// The open dialog: WM_INITDIALOG done, then the work it posted to itself.
constexpr UINT WM_BENCH_READY = WM_APP + 21;
// Globals because neither the hook nor the window procedure can be given a context. MeasureDialog
// sets both times to 0 before each opening.
LONGLONG DialogInitialised = 0, DialogReady = 0;
HWND ReadyWindow = nullptr;

LRESULT CALLBACK AfterDialogInit(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // This kind of hook is called after the window procedure has returned, so the dialog's
    // WM_INITDIALOG work is finished here.
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        DialogInitialised = Now();
        // Posted, not sent: it queues behind what the dialog posted to itself during
        // WM_INITDIALOG, so its arrival marks that work as done. The dialog's handle travels in
        // wParam.
        PostMessageW(ReadyWindow, WM_BENCH_READY, reinterpret_cast<WPARAM>(call->hwnd), 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK ReadyProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_BENCH_READY) return DefWindowProcW(window, msg, wParam, lParam);
    DialogReady = Now();
    // Closes the dialog as its Cancel button would, which lets the waiting Config call return. The
    // time is taken before this, so closing is not counted.
    PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDCANCEL, 0);
    return 0;
}

void MeasureDialog(Bench& bench) {
    PluginCopy copy(bench.dllPath);
    HWND window = NewPlayerWindow();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ReadyProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuindleBenchReady";
    RegisterClassExW(&wc);
    ReadyWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    // Limited to this thread, with the procedure in this program, which is why no module handle is
    // needed.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterDialogInit, nullptr, GetCurrentThreadId());
    LoadedPlugin plugin(copy.path);
    std::vector<double> initialised, ready;
    const int openings = 100;
    if (plugin.Loaded() && hook && ReadyWindow) {
        plugin.Init(window);
        for (int i = 0; i < openings; ++i) {
            DialogInitialised = DialogReady = 0;
            const LONGLONG start = Now();
            plugin.Config();
            // A time still at 0 means the dialog did not open or did not get as far as the posted
            // message. The loop ends, and the count of samples reveals it below.
            if (DialogInitialised == 0 || DialogReady == 0) break;
            initialised.push_back(CounterSeconds(DialogInitialised - start) * 1e3);
            ready.push_back(CounterSeconds(DialogReady - start) * 1e3);
        }
        plugin.Quit();
    }
    if (hook) UnhookWindowsHookEx(hook);
    DestroyWindow(ReadyWindow);
    DestroyWindow(window);
    // Checked after the hook and windows are gone, so the failing path cleans up as well.
    if (static_cast<int>(ready.size()) != openings) {
        bench.Add("dialog: config -> ready", 0, 2, "ms", "FAILED: the dialog did not open every time");
        bench.failed = true;
        return;
    }
    char note[128];
    snprintf(note, sizeof(note), "median of %d openings, ", openings);
    bench.Add("dialog: config -> initialised", Median(initialised), 2, "ms", note + Spread(initialised, "%.2f"));
    bench.Add("dialog: config -> ready", Median(ready), 2, "ms",
              note + std::string("its posted work done, ") + Spread(ready, "%.2f"));
}

void MeasureSize(Bench& bench) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(bench.dllPath.c_str(), GetFileExInfoStandard, &data)) {
        bench.Add("DLL size", 0, 1, "KB", "FAILED: cannot read the file's size");
        bench.failed = true;
        return;
    }
    // The low half of the size is enough for a file under 4 GB.
    const double bytes = data.nFileSizeLow;
    constexpr double kBudget = 64 * 1024;
    char note[128];
    snprintf(note, sizeof(note), "%.0f bytes with all resources, %.0f %% of the 64 KB budget%s", bytes,
             100 * bytes / kBudget, bytes <= kBudget ? "" : " (OVER)");
    bench.Add("DLL size", bytes / 1024, 1, "KB", note);
    // Unlike the message ratio, a missed budget fails the run; exactly 65536 bytes still passes.
    if (bytes > kBudget) bench.failed = true;
}

struct Measurement {
    // What --only is compared with and --list prints; it must not contain a comma, which separates
    // the names in --only.
    const char* name;
    const char* what;
    std::function<void(Bench&)> run;
};

// Run in this order, whatever the order of the names given to --only.
const Measurement kMeasurements[] = {
    {"messages", "per-message cost: bare window, do-nothing subclass, plug-in", MeasureMessageCost},
    {"track-start", "track-start announcement to jump request (plug-in on, timer off)",
     MeasureTrackStart},
    {"lifecycle", "init and quit of a copy of the DLL, each load-init-quit-unload cycle", MeasureLifecycle},
    {"dialog", "config until the preferences dialog is initialised and ready", MeasureDialog},
    {"size", "the DLL file's size against its 64 KB budget", MeasureSize},
};

// --- Set-up --------------------------------------------------------------------------

// The plug-in's settings: on, 30 % into each track, no timer, no hot key.
bool WritePlayerDirectory(const std::wstring& directory) {
    const std::wstring plugins = directory + L"\\Plugins";
    // Also fails when the folder already exists, so the directory handed in must be a new one.
    if (!CreateDirectoryW(plugins.c_str(), nullptr)) return false;
    char ini[256];
    // PlayPos comes from the same constant as kExpectedStartMs, so the jump the plug-in is set to
    // make and the one checked for cannot drift apart.
    snprintf(ini, sizeof(ini),
             "[gen_quindle_config]\r\nEnableQuindle=1\r\nHotKey=0\r\nEnableTimer=0\r\nTimerValue=10\r\n"
             "PlayType=1\r\nPlayPos=%d\r\nPlaySec=0\r\n",
             kPlayPosPercent);
    return WriteFileBytes(plugins + L"\\gen_quindle.ini", ini);
}

bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = strtol(text, &end, 10);
    // Text left after the number is refused, as in "12x". An empty text parses as 0 and falls to
    // the second test. On refusal value keeps its default.
    if (*end != '\0' || parsed <= 0) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool Selected(const std::string& only, const char* name) {
    if (only.empty()) return true;
    // Commas on both sides make the search match whole names: "size,dialog" becomes
    // ",size,dialog,", and ",size," is found in it while ",siz," is not. A name that no
    // measurement has selects nothing.
    const std::string list = "," + only + ",";
    return list.find("," + std::string(name) + ",") != std::string::npos;
}

void PrintTable(const Bench& bench) {
    printf("%-32s %9s  %-4s %s\n", "measurement", "value", "unit", "note");
    for (const Row& row : bench.rows)
        printf("%-32s %9.*f  %-4s %s\n", row.name.c_str(), row.decimals, row.value, row.unit.c_str(),
               row.note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Bench bench;
    bench.dllPath = LoadedPlugin::DefaultPath();
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printf(kUsage, kBatch, bench.rounds, bench.starts);
            return 0;
        } else if (arg == "--list") {
            for (const Measurement& m : kMeasurements) printf("%-12s %s\n", m.name, m.what);
            return 0;
        } else if (arg == "--rounds" && hasValue && ParseCount(argv[i + 1], bench.rounds)) {
            // Skips the value just read. A missing or unusable value fails the condition, and the
            // option ends in the last branch with exit code 2.
            ++i;
        } else if (arg == "--starts" && hasValue && ParseCount(argv[i + 1], bench.starts)) {
            ++i;
        } else if (arg == "--only" && hasValue) {
            only = argv[++i];
        } else if (arg.rfind("--", 0) != 0) {
            // With -1 as the length, n includes the terminator, so the string gets n - 1
            // characters and the second call writes its null over the string's own.
            const int n = MultiByteToWideChar(CP_ACP, 0, arg.c_str(), -1, nullptr, 0);
            std::wstring path(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
            MultiByteToWideChar(CP_ACP, 0, arg.c_str(), -1, &path[0], n);
            bench.dllPath = path;
        } else {
            fprintf(stderr, "quindle_bench: bad option %s (try --help)\n", arg.c_str());
            return 2;
        }
    }

    // Declared before the plug-in, so it is destroyed after it and the settings folder outlasts
    // the loaded DLL.
    TempDirectory playerDirectory;
    bench.playerDirectory = playerDirectory.Path();
    Player.iniDirectory = WideToAnsi(playerDirectory.Path());
    if (!WritePlayerDirectory(playerDirectory.Path())) {
        fprintf(stderr, "quindle_bench: cannot write the settings file\n");
        return 1;
    }

    // Less scheduler noise. (Pinning to one processor made no difference here.)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);

    bench.bare = NewPlayerWindow();
    bench.passOn = NewPlayerWindow();
    bench.plugged = NewPlayerWindow();
    if (!bench.bare || !bench.passOn || !bench.plugged) {
        fprintf(stderr, "quindle_bench: cannot create the player windows\n");
        return 1;
    }
    // Kept before the window is switched over, so PassOnProc always finds a procedure to call. A
    // LONG can hold an address only in a 32-bit build.
    PassOnPrevious = reinterpret_cast<WNDPROC>(GetWindowLongW(bench.passOn, GWL_WNDPROC));
    SetWindowLongW(bench.passOn, GWL_WNDPROC, reinterpret_cast<LONG>(PassOnProc));

    LoadedPlugin plugin(bench.dllPath);
    if (!plugin.Loaded()) {
        fprintf(stderr, "quindle_bench: cannot load %s\n", WideToAnsi(bench.dllPath).c_str());
        return 1;
    }
    // By now the window, the ini directory and the settings file are all in place for the plug-in
    // to ask for.
    plugin.Init(bench.plugged);

    const LONGLONG started = Now();
    for (const Measurement& m : kMeasurements)
        if (Selected(only, m.name)) m.run(bench);
    const double seconds = CounterSeconds(Now() - started);

    // Quit comes before Unload, so that the plug-in can let go of the player's window while its
    // code is still in memory.
    plugin.Quit();
    plugin.Unload();
    PrintTable(bench);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    printf("(%s; %lu processors; measured in %.1f s)\n", WideToAnsi(bench.dllPath).c_str(),
           system.dwNumberOfProcessors, seconds);
    return bench.failed ? 1 : 0;
}
