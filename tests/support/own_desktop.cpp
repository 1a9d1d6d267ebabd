// Linked into the test programs that register hot keys or own dialogs by the
// foreground window: such a program runs on a desktop of its own, because hot
// keys and the foreground window belong to a desktop, and programs that run
// side by side would otherwise meet there. Every other program stays on the
// shared desktop: each new desktop costs the platform a process of its own.
#include <windows.h>

#include <string>

namespace {

HDESK MakeOwnDesktop() {
    const std::wstring name = L"quindle-test-" + std::to_wstring(GetCurrentProcessId());
    HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (desktop) SetThreadDesktop(desktop);
    return desktop;
}

// Made before main, on the main thread, before any window exists.
const HDESK OwnDesktop = MakeOwnDesktop();

// A thread starts on the process's first desktop, whatever the thread that
// made it uses: every new thread moves to the program's desktop before its
// own code runs.
void NTAPI MoveNewThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH && OwnDesktop) SetThreadDesktop(OwnDesktop);
}

}  // namespace

extern "C" {
// Called by the loader for every thread that starts.
__attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK quindle_move_new_thread = MoveNewThread;
}
