// What the plug-in makes of a language module, finding by finding.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum class Severity { error, warning };

// One line of the report: where, what, and what the user will see.
struct Finding {
    Severity severity;
    std::wstring where;   // "file", "dialog 1", "dialog control 33 (msctls_updown32)", "string entry 2 (...)"
    std::wstring what;
    std::wstring effect;
};

enum class ModuleUse {
    unreadable,  // the file cannot be read at all
    refused,     // the plug-in shows its own dialog and texts instead
    used,        // the plug-in shows this translation
};

// What the plug-in fills a header line with.
enum class EntryUse {
    own,          // its own English entry: the module is refused, or its entry takes other values
    empty,        // nothing: the module is used but lacks the entry
    translation,  // the module's entry
};

struct ModuleReport {
    ModuleUse use = ModuleUse::unreadable;
    // String entries 0 to 2: the title, maker and build-date lines.
    EntryUse entries[3] = {EntryUse::own, EntryUse::own, EntryUse::own};
    std::vector<Finding> findings;
};

// Checks the module file at `path` as the plug-in would take it from the
// player's language directory.
ModuleReport CheckModuleFile(const std::wstring& path);
