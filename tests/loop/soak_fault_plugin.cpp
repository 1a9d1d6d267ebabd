// A stand-in plug-in for the soak's own test (test_soak_verdicts.cpp): at the
// step named in QUINDLE_SOAK_FAULT ("init", "config" or "quit", a colon, then
// how) it faults in the calling thread ("fault"), faults in a second thread
// ("thread"), ends the process with exit code 0 ("exit0"), or never returns
// ("hang"). At other steps it does nothing, and opens no dialog.
#include <windows.h>

#include <cstring>

#include "player.h"

namespace {

TGeneralPurposePlugin Record;

// An address in the first page, which is never mapped.
int* volatile UnmappedAddress = reinterpret_cast<int*>(0x10);

DWORD WINAPI FaultingThread(void*) {
    *UnmappedAddress = 1;
    return 0;
}

void Misbehave(const char* step) {
    char plan[64] = {};
    if (GetEnvironmentVariableA("QUINDLE_SOAK_FAULT", plan, sizeof plan) >= sizeof plan) return;
    const size_t length = std::strlen(step);
    if (std::strncmp(plan, step, length) != 0 || plan[length] != ':') return;
    const char* how = plan + length + 1;
    if (std::strcmp(how, "fault") == 0) *UnmappedAddress = 1;
    if (std::strcmp(how, "thread") == 0) {
        HANDLE thread = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
        if (thread) WaitForSingleObject(thread, INFINITE);
    }
    if (std::strcmp(how, "exit0") == 0) ExitProcess(0);
    if (std::strcmp(how, "hang") == 0) Sleep(INFINITE);
}

int Init() {
    Misbehave("init");
    return 0;
}
void Config() { Misbehave("config"); }
void Quit() { Misbehave("quit"); }

}  // namespace

extern "C" __declspec(dllexport) TGeneralPurposePlugin* winampGetGeneralPurposePlugin() {
    Record = TGeneralPurposePlugin{};
    Record.version = GPPHDR_VER;
    Record.description = "Soak fault stand-in";
    Record.init = Init;
    Record.config = Config;
    Record.quit = Quit;
    return &Record;
}
