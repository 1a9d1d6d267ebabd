// What the plug-in makes of a language module, finding by finding.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum class Severity { error, warning };

// One line of the report: where, what, and what the user will see.
struct Finding {
    Severity severity;
    std::wstring where;   // "file", "dialog 1", "dialog control IDC_TIMER_SPIN", "dialog control #24 IDC_STATIC (etched line)", "string entry 2 (...)"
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
    // For a module the plug-in uses: the three header lines as it fills
    // them, and the languages of dialog 1 and of the entries' string block
    // (the dialog's when the module lacks the block).
    std::wstring lines[3];
    LANGID dialogLanguage = 0;
    LANGID stringLanguage = 0;
    std::vector<Finding> findings;
};

// Checks the module file at `path` as the plug-in would take it from the
// player's language directory. The header lines are filled from
// `pluginFile` as the plug-in fills them from its own file: product name,
// version and maker from its version resource, the build date from its
// last-write time. Without one (empty), from this program's own version
// resource, the plug-in's, and the release's time stamp (ReleaseTime).
ModuleReport CheckModuleFile(const std::wstring& path, const std::wstring& pluginFile);

// The time stamp the linker wrote into this program, as every file of the
// release carries it as its last-write time: to the even second below,
// since zips and the installer keep two-second steps.
FILETIME ReleaseTime();

// "lngcheck 1.2.0.0 (Winamp Quindle Module, The Quindle developers)": the
// checker is built with the plug-in and carries its version resource.
std::wstring VersionLine();

// "German (Germany), 0x0407", by the platform's English names; 0 is neutral.
std::wstring LanguageName(LANGID language);
