// Another process that holds a global hot key until told to let go.
//   hotkey_holder <virtual key> <modifiers> <ready event> <release event>
// Exit code 0 when it held the key, 1 when the registration was refused.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    const UINT key = static_cast<UINT>(wcstoul(argv[1], nullptr, 0));
    const UINT modifiers = static_cast<UINT>(wcstoul(argv[2], nullptr, 0));
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
    if (!ready || !release) return 2;
    const bool held = RegisterHotKey(nullptr, 1, modifiers, key) != 0;
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    if (held) UnregisterHotKey(nullptr, 1);
    return held ? 0 : 1;
}
