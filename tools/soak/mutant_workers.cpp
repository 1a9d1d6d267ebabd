/*
 * Runs a plug-in DLL against mutated language modules in child processes and sorts what came of it
 * into counts and findings. The parent maps one shared block, starts the workers with its handle
 * on their command line, then polls them, ending those that stall and replacing those that end
 * early. A worker claims indices from a shared counter, marks the claimed one in its slot, runs it
 * and stores an outcome byte. Mutant bytes don't cross between processes: both sides rebuild a
 * mutant from the seed and its number, so both must load the same translations in the same order.
 */
#include "mutant_workers.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "import_hook.h"
#include "module_mutator.h"
#include "module_reader.h"
#include "player_host.h"

namespace {

// Fixes the size of the slot array in shared memory, so the parent clamps its worker count to it
// and a worker refuses an index outside it.
constexpr int kMaxWorkers = 32;

// The values index kPhaseNames and the crashesIn counters in SoakMutants, so a new phase needs a
// name here and a place there.
enum TPhase : LONG { phIdle, phInit, phConfig, phQuit };
const char* const kPhaseNames[] = {"start", "init", "config", "quit"};

// What a mutant showed, and what became of it.
enum TOutcome : BYTE {
    // Must stay zero: the mapping starts out zeroed, so a mutant that no worker finished reads as
    // not run.
    ocNotRun,
    ocTranslation,      // the translated dialog
    ocOwn,              // our own dialog, the module refused
    ocOwnAfterFailure,  // our own dialog after the platform failed the translated one
    ocNoDialog,         // config opened nothing
    ocCrash,
    ocHang,
    // The low four bits hold the outcome and the top bit the reader's verdict: 0x82 is our own
    // dialog (2) for a module that the reader refuses.
    ocOutcomeMask = 0x0F,
    ocRefusedByCheck = 0x80,  // the module reader refuses the bytes
};

struct TWorkerState {
    // An index left here when the process ends is how the parent knows which mutant took it down.
    volatile LONG mutant;  // the one being run, -1 for none
    volatile LONG phase;
    // Only compared for a change, so its wrapping round does no harm.
    volatile LONG beat;    // moves at every step
};

// Shared by the soak and its workers; one outcome per mutant follows.
struct TCampaign {
    // Runs past count at the end, as each worker that finds nothing left has still incremented it.
    volatile LONG next;  // the index of the next mutant to take
    LONG count;
    TWorkerState workers[kMaxWorkers];
    // Really count bytes long: SoakMutants sizes the mapping as the struct plus one byte per
    // mutant.
    BYTE outcomes[1];
};

// --- The worker --------------------------------------------------------------------

TCampaign* Campaign = nullptr;
TWorkerState* Self = nullptr;

// Called before a stage begins, so that after a crash the slot still names the stage that was
// under way.
void Step(TPhase phase) {
    Self->phase = phase;
    InterlockedIncrement(&Self->beat);
}

// A fault ends the worker at once, with its exception as the exit code, and
// without the platform's crash handling, which takes seconds.
LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) noexcept {
    // The slot in shared memory outlives the process, so the mutant and phase need no saving here;
    // an access violation shows up in the parent as exit 0xC0000005.
    TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

struct TDialogCall {
    // The module that the dialog template was taken from; RunMutant compares it with the plug-in's
    // own to tell our dialog from the translated one.
    HINSTANCE instance;
    INT_PTR result;
    bool shown;
};
TDialogCall Calls[4];
int CallCount = 0;
// Set by CloseWhenReady while the real call is still running its modal loop, hence cleared before
// that call and read after it.
bool Shown = false;

using DialogBoxParamWProc = INT_PTR(WINAPI*)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
DialogBoxParamWProc RealDialogBoxParamW = nullptr;

INT_PTR WINAPI RecordDialogBox(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    Shown = false;
    const INT_PTR result = RealDialogBoxParamW(instance, name, owner, proc, param);
    if (CallCount < 4) Calls[CallCount++] = {instance, result, Shown};
    return result;
}

// Once the dialog is ready (what it posted itself comes first), it is closed.
LRESULT CALLBACK CloseWhenReady(int code, WPARAM wParam, LPARAM lParam) {
    // This kind of hook runs after the window procedure has handled the message, so the dialog has
    // finished its own initialisation by now.
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        Shown = true;
        PostMessageW(call->hwnd, WM_COMMAND, IDCANCEL, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct TSource {
    std::string bytes;
    TModuleLayout layout;
};

// One unreadable or unparsable module fails the whole load instead of being skipped, since a
// shorter list would change which translation a number stands for.
bool LoadSources(const TMutantOptions& options, std::vector<TSource>& sources) {
    for (const std::wstring& path : options.translations) {
        TSource source;
        if (!ReadFileBytes(path, source.bytes) || !FindLayout(source.bytes, source.layout)) return false;
        sources.push_back(source);
    }
    return !sources.empty();
}

TMutant MutantNumber(const std::vector<TSource>& sources, uint64_t seed, uint64_t number) {
    // Numbers go round the translations in turn: with three of them, mutant 7 comes from
    // sources[1]. The list must not be empty, which LoadSources ensures.
    const TSource& source = sources[number % sources.size()];
    return MakeMutant(source.bytes, source.layout, seed, number);
}

// Asks the reader for its verdict first, then lets the plug-in meet the same bytes as a file and
// judges it by the dialog calls recorded meanwhile. The two answers travel in one byte and are
// compared later by SoakMutants.
BYTE RunMutant(const TMutantOptions& options, PlayerHost& host, const std::wstring& modulePath,
               const TMutant& mutant) {
    const bool accepted = CheckLanguageModule(reinterpret_cast<const BYTE*>(mutant.bytes.data()),
                                              static_cast<uint32_t>(mutant.bytes.size()), nullptr, nullptr);
    if (!WriteFileBytes(modulePath, mutant.bytes)) return ocNoDialog;
    CallCount = 0;
    BYTE outcome = ocNoDialog;
    {
        LoadedPlugin plugin(options.dll);
        if (!plugin.Loaded()) return ocNoDialog;
        // Has to precede config, whose dialog calls are to be recorded. The address returned is
        // what RecordDialogBox calls through to.
        RealDialogBoxParamW = reinterpret_cast<DialogBoxParamWProc>(HookImport(
            plugin.module, "user32.dll", "DialogBoxParamW", reinterpret_cast<void*>(RecordDialogBox)));
        Step(phInit);
        plugin.Init(host.Window());
        Step(phConfig);
        plugin.Config();
        Step(phQuit);
        plugin.Quit();
        const bool own = CallCount > 0 && Calls[0].instance == plugin.module;
        // The first call decides if its dialog came up. Otherwise a translated dialog that
        // returned -1, followed by a shown dialog of our own, is the fallback; other sequences
        // stay ocNoDialog.
        if (CallCount > 0 && Calls[0].shown)
            outcome = own ? ocOwn : ocTranslation;
        else if (CallCount > 1 && !own && Calls[0].result == -1 && Calls[1].instance == plugin.module &&
                 Calls[1].shown)
            outcome = ocOwnAfterFailure;
    }
    return outcome | (accepted ? 0 : ocRefusedByCheck);
}

// --- The soak's side ------------------------------------------------------------------

struct TWorkerProcess {
    HANDLE process = nullptr;
    // Differs from the zero that a fresh slot holds, so the first poll of a worker sees a change
    // and starts its hang timer.
    LONG lastBeat = -1;
    DWORD lastBeatTick = 0;
    // Tells a hang from a crash once the exit is collected, since both leave a mutant in the slot.
    bool killed = false;
};

// The child repeats this process's command line, so it parses the same options, with the handle
// and slot index appended. The handle's number is valid there because the mapping is inheritable
// and CreateProcessW is told to pass handles on.
bool StartWorker(HANDLE shared, int index, TWorkerProcess& worker) {
    std::wstring line = GetCommandLineW();
    line += L" --mutant-worker " + std::to_wstring(reinterpret_cast<uintptr_t>(shared)) + L" " +
            std::to_wstring(index);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // The command line is passed as a writable buffer, because CreateProcessW may modify it.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    worker = TWorkerProcess{};
    worker.process = info.hProcess;
    worker.lastBeatTick = GetTickCount();
    return true;
}

// Two workers per processor the soak may use, as they spend much of each
// dialog waiting for the Wine server; but no more than 8, as that one server,
// serving all of them in turn, sets the pace (3000 mutants took 120 s on 2
// processors and 105 to 117 s with 4, 8 or 30 workers on 15).
int DefaultWorkers() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 2;
    int count = 0;
    // Each round clears the lowest set bit: 1011 becomes 1010, 1000, then 0, so three processors
    // are counted and six workers result.
    for (; process; process &= process - 1) ++count;
    return std::min(8, 2 * std::max(1, count));
}

// Copied out of the shared slot, which the replacement worker will overwrite.
struct TWorkerEnd {
    LONG mutant;  // the index of the mutant it was running
    LONG phase;
    DWORD code;   // its exit code: the exception, or 0xDEAD when the soak ended a hang
    bool hang;
};

struct TFinding {
    int rank;  // crashes and hangs first, then disagreements, then the rest
    uint64_t number;
    std::string what;
};

}  // namespace

std::vector<std::wstring> ShippedTranslations() {
    std::vector<std::wstring> found;
    const std::wstring lang = ProgramDirectory() + L"\\..\\lang";
    for (const std::wstring& code : EntriesIn(lang)) {
        const std::wstring module = lang + L"\\" + code + L"\\gen_quindle.lng";
        if (PathExists(module)) found.push_back(module);
    }
    // Sorted so that a mutant's number picks the same translation whatever order the directory is
    // listed in.
    std::sort(found.begin(), found.end());
    return found;
}

// Returns 2 or 3 when setup fails, before a mutant is claimed, and 0 once the indices run out.
int RunMutantWorker(const TMutantOptions& options, uintptr_t shared, int worker) {
    void* view = MapViewOfFile(reinterpret_cast<HANDLE>(shared), FILE_MAP_WRITE, 0, 0, 0);
    if (!view || worker < 0 || worker >= kMaxWorkers) return 2;
    Campaign = static_cast<TCampaign*>(view);
    Self = &Campaign->workers[worker];
    SetUnhandledExceptionFilter(ReportFault);
    // Keeps the system from putting up an error box, which would hold the worker until somebody
    // answered it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    std::vector<TSource> sources;
    if (!LoadSources(options, sources)) return 3;

    PlayerHost host;
    host.tracks = {600000};
    TempDirectory language;
    TempDirectory settings;
    host.languagePackAnswer = 0;
    host.languageDirectoryNull = false;
    host.languageDirectory = language.Path();
    host.iniDirectory = WideToAnsi(settings.Path());
    host.recording = false;
    const std::wstring modulePath = language / L"gen_quindle.lng";
    // Limited to this thread, so no module handle is needed. Without the hook a dialog would stay
    // open and config would not return until the parent ended the worker as hung.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, CloseWhenReady, nullptr, GetCurrentThreadId());
    for (;;) {
        // The interlocked step gives an index to one worker only, and a replacement goes on from
        // the counter, so a mutant that crashed is not tried again.
        const LONG index = InterlockedIncrement(&Campaign->next) - 1;
        if (index >= Campaign->count) break;
        // From here until it is set back to -1, an exit of this process is charged to this mutant;
        // the outcome is therefore stored before the slot is cleared.
        Self->mutant = index;
        Step(phIdle);
        const TMutant mutant = MutantNumber(sources, options.seed, options.first + index);
        Campaign->outcomes[index] = RunMutant(options, host, modulePath, mutant);
        Self->mutant = -1;
        Step(phIdle);
    }
    if (hook) UnhookWindowsHookEx(hook);
    return 0;
}

int SoakMutants(const TMutantOptions& options) {
    std::vector<TSource> sources;
    if (!LoadSources(options, sources)) {
        std::printf("Damaged translations: no translation to mutate\n  FAILED\n");
        return 1;
    }
    // No more workers than mutants, but at least one: 5 mutants with a default of 8 give 5
    // workers, and a request for 40 on 3000 mutants gives 32.
    const int workers = std::min({kMaxWorkers, options.workers > 0 ? options.workers : DefaultWorkers(),
                                  std::max(options.count, 1)});
    std::printf("Damaged translations: %d mutants of %zu translation(s) from number %llu, seed %llu, "
                "%d workers\n",
                options.count, sources.size(), static_cast<unsigned long long>(options.first),
                static_cast<unsigned long long>(options.seed), workers);

    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    const DWORD bytes = sizeof(TCampaign) + options.count;
    HANDLE shared = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0, bytes, nullptr);
    auto* campaign = shared ? static_cast<TCampaign*>(MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (!campaign) {
        std::printf("  FAILED: no shared memory for the workers\n");
        return 1;
    }
    campaign->count = options.count;
    // Must be done before the first worker starts: a slot left at zero would charge mutant 0 with
    // a worker that failed in its setup.
    for (TWorkerState& state : campaign->workers) state.mutant = -1;

    const DWORD start = GetTickCount();
    std::vector<TWorkerProcess> running(workers);
    int startFailures = 0;
    std::vector<TWorkerEnd> ends;  // the workers that a mutant took down
    for (int w = 0; w < workers; ++w)
        if (!StartWorker(shared, w, running[w])) ++startFailures;
    // Polls every 20 ms until a pass finds no worker alive and starts no replacement.
    for (;;) {
        bool alive = false;
        for (int w = 0; w < workers; ++w) {
            TWorkerProcess& worker = running[w];
            if (!worker.process) continue;
            TWorkerState& state = campaign->workers[w];
            if (WaitForSingleObject(worker.process, 0) == WAIT_OBJECT_0) {
                DWORD code = 0;
                GetExitCodeProcess(worker.process, &code);
                CloseHandle(worker.process);
                worker.process = nullptr;
                const LONG index = state.mutant;
                if (index >= 0) {
                    // The worker never got to store an outcome for this mutant, so the parent does
                    // it, without the reader's verdict.
                    campaign->outcomes[index] = worker.killed ? ocHang : ocCrash;
                    ends.push_back({index, state.phase, code, worker.killed});
                    // Cleared so that a replacement that ends before claiming anything is not
                    // charged with the same mutant.
                    state.mutant = -1;
                } else if (code != 0) {
                    ++startFailures;
                }
                // Replaces a worker only while unclaimed mutants remain, and gives up after three
                // failures, so a setup that cannot work does not restart for ever.
                if (campaign->next < campaign->count && startFailures < 3 && StartWorker(shared, w, worker))
                    alive = true;
                continue;
            }
            alive = true;
            const DWORD now = GetTickCount();
            if (state.beat != worker.lastBeat) {
                worker.lastBeat = state.beat;
                worker.lastBeatTick = now;
            } else if (!worker.killed && now - worker.lastBeatTick > options.hangSeconds * 1000u) {
                worker.killed = true;
                TerminateProcess(worker.process, 0xDEAD);
            }
        }
        if (!alive) break;
        Sleep(20);
    }
    const DWORD spent = GetTickCount() - start;

    // Counts by kind, and every finding with the command that replays it.
    struct TCounts {
        int mutants = 0, translation = 0, own = 0, ownAfterFailure = 0, noDialog = 0, crashes = 0, hangs = 0,
            disagreements = 0, notRun = 0;
    };
    TCounts total;
    std::vector<TCounts> byKind(mkKindCount);
    std::vector<TFinding> findings;
    for (int index = 0; index < options.count; ++index) {
        const uint64_t number = options.first + index;
        // Rebuilt here only for its kind and description, which the workers do not send back.
        const TMutant mutant = MutantNumber(sources, options.seed, number);
        const BYTE outcome = campaign->outcomes[index] & ocOutcomeMask;
        const bool refused = (campaign->outcomes[index] & ocRefusedByCheck) != 0;
        std::string problem;
        int rank = 2;
        for (TCounts* counts : {&total, &byKind[mutant.kind]}) {
            ++counts->mutants;
            switch (outcome) {
            case ocTranslation: ++counts->translation; break;
            case ocOwn: ++counts->own; break;
            case ocOwnAfterFailure: ++counts->ownAfterFailure; break;
            case ocNoDialog: ++counts->noDialog; break;
            case ocCrash: ++counts->crashes; break;
            case ocHang: ++counts->hangs; break;
            default: ++counts->notRun; break;
            }
        }
        if (outcome == ocNoDialog) problem = "config opened no dialog";
        if (outcome == ocNotRun) problem = "not run";
        for (const TWorkerEnd& end : ends) {
            if (end.mutant != index) continue;
            char how[96];
            std::snprintf(how, sizeof how, "%s in %s (exit 0x%08lX)", end.hang ? "hang" : "crash",
                          kPhaseNames[end.phase], end.code);
            problem = how;
            rank = 0;
        }
        // The plug-in shows the translation exactly when the reader passes it.
        const bool disagrees = (outcome == ocOwn && !refused) ||
                               ((outcome == ocTranslation || outcome == ocOwnAfterFailure) && refused);
        // Byte 0x02, our own dialog though the reader passed the module, disagrees, and so does
        // 0x81, a translation shown though refused. The platform fallback counts as an attempt to
        // show the translation, so 0x03 agrees and 0x83 does not.
        if (disagrees) {
            ++total.disagreements;
            ++byKind[mutant.kind].disagreements;
            problem = refused ? "shown though the reader refuses it" : "refused though the reader passes it";
            rank = std::min(rank, 1);
        }
        if (!problem.empty())
            findings.push_back(
                {rank, number, problem + ": " + MutationKindName(mutant.kind) + ", " + mutant.what});
    }
    // Stable, so findings of equal rank stay in order of mutant number.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const TFinding& a, const TFinding& b) { return a.rank < b.rank; });

    std::printf("  %-17s %7s %11s %5s %13s %6s %7s %5s %9s\n", "kind", "mutants", "translation", "own",
                "own, platform", "crash", "hang", "none", "disagree");
    auto row = [](const char* name, const TCounts& c) {
        // The "none" column adds up mutants without a dialog and those not run.
        std::printf("  %-17s %7d %11d %5d %13d %6d %7d %5d %9d\n", name, c.mutants, c.translation, c.own,
                    c.ownAfterFailure, c.crashes, c.hangs, c.noDialog + c.notRun, c.disagreements);
    };
    for (int kind = 0; kind < mkKindCount; ++kind) row(MutationKindName(kind), byKind[kind]);
    row("all", total);
    int crashesIn[4] = {};
    for (const TWorkerEnd& end : ends) ++crashesIn[end.phase];
    std::printf("  crashes and hangs by step: start %d, init %d, config %d, quit %d\n", crashesIn[0], crashesIn[1],
                crashesIn[2], crashesIn[3]);
    std::printf("  %d mutants in %.1f s (%.1f ms each on %d workers)\n", options.count, spent / 1000.0,
                options.count ? 1.0 * spent / options.count : 0.0, workers);
    // Limits only the printed list; the return value still counts the findings left out.
    const size_t shown = std::min<size_t>(findings.size(), 40);
    const std::string dll = WideToAnsi(options.dll);
    for (size_t i = 0; i < shown; ++i)
        std::printf("  FOUND mutant %llu, %s\n    replay: ./build.sh soak --starts 0 --dialogs 0 --cycles 0 "
                    "--mutants-seed %llu --mutant %llu %s\n",
                    static_cast<unsigned long long>(findings[i].number), findings[i].what.c_str(),
                    static_cast<unsigned long long>(options.seed),
                    static_cast<unsigned long long>(findings[i].number), dll.c_str());
    if (findings.size() > shown) std::printf("  ... and %zu more findings\n", findings.size() - shown);
    if (startFailures) std::printf("  FAILED: %d workers did not start or ended early\n", startFailures);
    UnmapViewOfFile(campaign);
    // Kept open until now because workers started during the run inherit it.
    CloseHandle(shared);
    // Zero only when there was neither a finding nor a failed worker.
    return static_cast<int>(findings.size()) + startFailures;
}
