// session_holder READY_FILE: the first program of a Wine session (see
// wine.sh). Started with its output on /dev/null, it brings up the server's
// helper processes (services, the desktop) so that they hold no test's output.
// It then keeps a window on the shared desktop until the session's end stops
// the server: a desktop that nobody uses is closed, and the next program to
// make a window would start its helper again, with that program's output.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    HWND window = CreateWindowExW(0, L"STATIC", L"session_holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return 1;
    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
