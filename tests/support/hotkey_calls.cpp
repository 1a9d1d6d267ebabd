/*
 * Puts recorders between the plug-in and two user32 functions. Each recorder makes the real call
 * first and then adds its arguments and answer to HotKeyCalls, so keys are really registered and
 * the answers are the platform's own. RecordHotKeyCalls must run first, as it stores the real
 * addresses that the recorders call.
 */
#include "hotkey_calls.h"

#include "import_hook.h"

std::vector<HotKeyCall> HotKeyCalls;

namespace {

using RegisterHotKeyProc = BOOL(WINAPI*)(HWND, int, UINT, UINT);
using UnregisterHotKeyProc = BOOL(WINAPI*)(HWND, int);
RegisterHotKeyProc RealRegisterHotKey = nullptr;
UnregisterHotKeyProc RealUnregisterHotKey = nullptr;

BOOL WINAPI RecordRegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
    const BOOL result = RealRegisterHotKey(window, id, modifiers, key);
    HotKeyCalls.push_back({true, window, id, modifiers, key, result});
    return result;
}

BOOL WINAPI RecordUnregisterHotKey(HWND window, int id) {
    const BOOL result = RealUnregisterHotKey(window, id);
    // This call has no modifiers or key; the zeros let operator== compare both kinds alike.
    HotKeyCalls.push_back({false, window, id, 0, 0, result});
    return result;
}

}  // namespace

void PrintTo(const HotKeyCall& c, std::ostream* os) {
    *os << (c.registers ? "RegisterHotKey(" : "UnregisterHotKey(") << c.window << ", " << c.id;
    if (c.registers) *os << ", " << c.modifiers << ", 0x" << std::hex << c.key << std::dec;
    *os << ") -> " << c.result;
}

bool RecordHotKeyCalls(HMODULE plugin) {
    RealRegisterHotKey = reinterpret_cast<RegisterHotKeyProc>(
        HookImport(plugin, "user32.dll", "RegisterHotKey", reinterpret_cast<void*>(RecordRegisterHotKey)));
    RealUnregisterHotKey = reinterpret_cast<UnregisterHotKeyProc>(
        HookImport(plugin, "user32.dll", "UnregisterHotKey", reinterpret_cast<void*>(RecordUnregisterHotKey)));
    HotKeyCalls.clear();
    return RealRegisterHotKey && RealUnregisterHotKey;
}
