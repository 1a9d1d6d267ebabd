// Module information and localisation: the language module, the version
// strings of a module file and its build-date line.
#pragma once
#include <windows.h>

#include "text.h"

// String values of a version resource, in key order.
struct TStringFileInfoW {
    TText CompanyName;
    TText FileDescription;
    TText FileVersion;
    TText InternalName;
    TText LegalCopyright;
    TText LegalTrademarks;
    TText OriginalFileName;
    TText ProductName;
    TText ProductVersion;
    TText Comments;
    TText PrivateBuild;
    TText SpecialBuild;
    TText LanguageName;
    TText LanguageID;
};

struct TModuleFindings;

// The module at `path`, loaded as data once its bytes pass every check of
// module_reader.h; null otherwise. `findings` (may be null) gets what the
// checks found. The translators' checker takes modules through it too. The
// plug-in's own translation is loaded the same way, and its file is then kept
// open to readers only until FreeLanguageModule.
HMODULE LoadCheckedModule(const TText& path, TModuleFindings* findings) noexcept;
// Takes gen_quindle.lng from the player's language directory when its bytes
// pass every check of module_reader.h; otherwise our own resources serve.
void LoadLanguageModule() noexcept;
void FreeLanguageModule() noexcept;
// Gives the translation up for the rest of the run: our own resources serve.
void UseOwnResources() noexcept;

// A string-table entry of `strings` (a language module, or our own module),
// used as a format. An entry of a language module whose directives differ
// from those of our own entry gives our own entry instead; a missing or empty
// one gives the empty text.
TText LoadModuleString(HMODULE strings, UINT id) noexcept;
// The same directives (%% aside) in the same order and of the same kinds,
// text or value; a directive the formatter does not document never matches.
bool SameDirectives(const TText& format, const TText& reference) noexcept;

void ReadVersionInfo(const TText& fileName, TStringFileInfoW& info) noexcept;
// The dialog's three header lines, by their string entries (IDS_TITLE_VERSION,
// IDS_MAKER_LINE, IDS_BUILD_DATE), as the dialog and the translators' checker
// fill them: the title and maker lines from the version strings of
// `fileName`, the build-date line from its last-write time, each formatted by
// the entry of `strings` (see LoadModuleString).
void HeaderLinesText(const TText& fileName, HMODULE strings, TText (&lines)[3]) noexcept;
// The build-date line of the file, formatted by entry 2 of `strings`.
void FileBuildDateText(const TText& fileName, HMODULE strings, TText& text) noexcept;
// The same for a last-write time (UTC); the translators' checker dates a
// line by the release's time stamp when it has no plug-in file at hand.
void BuildDateText(const FILETIME& lastWrite, HMODULE strings, TText& text) noexcept;
