// A program made for Windows Vista, as the XP check must refuse it: it asks
// for Windows 6.0 in its headers, imports GetTickCount64 and looks up
// InitializeConditionVariable by name. Built without quindle_program, whose
// programs count their ticks themselves (lib/tick_count).
#include <windows.h>

int main(void) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return GetProcAddress(kernel, "InitializeConditionVariable") != nullptr && GetTickCount64() > 0 ? 0 : 1;
}
