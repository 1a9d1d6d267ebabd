// The hot-key calls the plug-in makes, seen through its import table.
#pragma once
#include <windows.h>

#include <ostream>
#include <vector>

// A call of RegisterHotKey (registers) or UnregisterHotKey, and its answer.
struct HotKeyCall {
    bool registers;
    HWND window;
    int id;
    UINT modifiers, key;  // RegisterHotKey only
    BOOL result;
    bool operator==(const HotKeyCall& o) const {
        return registers == o.registers && window == o.window && id == o.id && modifiers == o.modifiers &&
               key == o.key && result == o.result;
    }
};
void PrintTo(const HotKeyCall& c, std::ostream* os);

// Every call the plug-in made since RecordHotKeyCalls, or since it was cleared.
extern std::vector<HotKeyCall> HotKeyCalls;

// Puts recorders in the place of the plug-in module's imports of
// RegisterHotKey and UnregisterHotKey; false when it imports them not.
bool RecordHotKeyCalls(HMODULE plugin);
