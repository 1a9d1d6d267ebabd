// The soak's verdicts on its mutant workers. The soak runs one damaged
// translation with a stand-in plug-in (soak_fault_plugin.cpp) that misbehaves
// at one step: a fault in the calling thread or in a second one, an exit with
// code 0 before the worker's verdict, a hang. Each must be a finding of that
// mutant, with the step and the exit code, and fail the soak.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "player_host.h"

namespace {

struct TSoakRun {
    std::string plan;  // QUINDLE_SOAK_FAULT for the stand-in
    HANDLE process = nullptr;
    std::wstring log;
    DWORD exitCode = 99;
    std::vector<std::string> lines;
};

bool StartSoak(TSoakRun& run) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(run.log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
    const std::wstring bin = ProgramDirectory();
    std::wstring command = L"\"" + bin + L"\\quindle_soak.exe\" \"" + bin +
                           L"\\soak_fault_plugin.dll\" --starts 0 --dialogs 0 --cycles 0 --mutants 1"
                           L" --mutant-workers 1 --mutant-hang-seconds 2";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    // The child takes the environment as it is now, this row's plan with it.
    SetEnvironmentVariableA("QUINDLE_SOAK_FAULT", run.plan.empty() ? nullptr : run.plan.c_str());
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableA("QUINDLE_SOAK_FAULT", nullptr);
    CloseHandle(output);
    if (!started) return false;
    CloseHandle(process.hThread);
    run.process = process.hProcess;
    return true;
}

void FinishSoak(TSoakRun& run) {
    if (WaitForSingleObject(run.process, 60000) != WAIT_OBJECT_0) TerminateProcess(run.process, 98);
    GetExitCodeProcess(run.process, &run.exitCode);
    CloseHandle(run.process);
    std::string text;
    ReadFileBytes(run.log, text);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        run.lines.push_back(line);
        start = end + 1;
    }
}

// The first line that starts with `prefix`, or "(none)".
std::string LineStarting(const TSoakRun& run, const std::string& prefix) {
    for (const std::string& line : run.lines)
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return "(none)";
}

TEST(SoakVerdicts, EveryWayAWorkerEndsIsAFindingOfItsMutant) {
    struct TRow {
        const char* plan;
        const char* finding;  // what the FOUND line says before the mutation
        const char* steps;    // crashes and hangs by step
    };
    const TRow rows[] = {
        // The stand-in opens no dialog: the worker's own verdict, not a crash.
        {"", "config opened no dialog", "start 0, init 0, config 0, quit 0"},
        {"init:fault", "crash in init (exit 0xC0000005)", "start 0, init 1, config 0, quit 0"},
        {"config:thread", "crash in config (exit 0xC0000005)", "start 0, init 0, config 1, quit 0"},
        {"quit:exit0", "crash in quit (exit 0x00000000)", "start 0, init 0, config 0, quit 1"},
        {"config:hang", "hang in config (exit 0x0000DEAD)", "start 0, init 0, config 1, quit 0"},
    };
    TempDirectory logs;
    std::vector<TSoakRun> runs(std::size(rows));
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].plan = rows[i].plan;
        runs[i].log = logs / (L"soak" + std::to_wstring(i) + L".log");
        ASSERT_TRUE(StartSoak(runs[i])) << rows[i].plan;
    }
    for (TSoakRun& run : runs) FinishSoak(run);
    for (size_t i = 0; i < runs.size(); ++i) {
        const TSoakRun& run = runs[i];
        SCOPED_TRACE(std::string("plan \"") + rows[i].plan + "\"");
        EXPECT_EQ(run.exitCode, 1u);
        const std::string found = LineStarting(run, "  FOUND mutant 0, ");
        EXPECT_EQ(found.substr(0, found.find(": ")), std::string("  FOUND mutant 0, ") + rows[i].finding);
        EXPECT_EQ(LineStarting(run, "  crashes and hangs by step: "),
                  std::string("  crashes and hangs by step: ") + rows[i].steps);
        EXPECT_EQ(run.lines.empty() ? "" : run.lines.back(), "Soak FAILED: 1 checks.");
    }
}

}  // namespace
