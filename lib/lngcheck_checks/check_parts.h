// The checker's jobs, one file each, and the words they share: the plug-in's
// refusals (refusals.cpp), the string entries (entries.cpp), the template
// rules (template_rules.cpp) and the texts in the built dialog
// (built_dialog.cpp, with their glyphs: glyphs.cpp); check.cpp runs them in turn.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "dlgtemplate.h"
#include "module_reader.h"
#include "scoped.h"
#include "text.h"

// A module the plug-in takes, and its dialog 1.
struct Translation {
    ScopedModule module;
    DialogRecords dialog;
};

// The bytes of resource `type`/`id` of a module that the plug-in's reader
// passed, whose every data entry it found inside the file; none (null, 0)
// when the module lacks it (check.cpp).
TByteView ResourceBytes(HMODULE module, LPCWSTR type, WORD id);

// --- Words (findings.cpp) ----------------------------------------------------------

void Error(std::vector<Finding>& findings, std::wstring where, std::wstring what, std::wstring effect);
void Warning(std::vector<Finding>& findings, std::wstring where, std::wstring what, std::wstring effect);

extern const wchar_t kOwnInstead[];  // the effect of every refusal

// The template reader speaks ASCII.
std::wstring Widen(const std::string& ascii);
std::wstring Quoted(const std::wstring& text);
std::wstring Quoted(const TText& text);
std::wstring TextOf(const TText& text);
std::wstring Number(DWORD n);
std::wstring Hex(DWORD n);
// "error 193: <the platform's text>".
std::wstring SystemError(DWORD error);

// A text the plug-in's own resources hold in English, unchanged.
bool LeftInEnglish(const std::wstring& text, const std::wstring& own);
// A text the translations' template holds in English (lang/gen_quindle.pot),
// unchanged: what a text left untranslated in a strings file shows.
bool InTemplateEnglish(const std::wstring& text);
extern const wchar_t kShowsUntranslated[];  // the effect of a text left in English

// The plug-in's own template, from the resources this program carries.
const DialogRecords& OwnDialog();

// --- The jobs ----------------------------------------------------------------------

// The plug-in's reader's findings on the file at `path`, where it found them.
void AddRefusals(const TModuleFindings& list, const std::wstring& path, std::vector<Finding>& findings);

// Entries 0 to 2 as the plug-in takes them from `module`, and what it shows
// for each; then the entries it never reads.
void CheckReadEntries(HMODULE module, EntryUse (&uses)[3], std::vector<Finding>& findings);
// Entries 3 to 6, the names of the controls for screen readers, left in English.
void CheckReaderNames(HMODULE module, std::vector<Finding>& findings);
void CheckUnreadEntries(HMODULE module, std::vector<Finding>& findings);

// IDC_FROM_SECOND "ab Sekunde", by its resource.h name and its text, which
// is the context of its text in the strings file (IDC_SECONDS_LABEL
// "Sekunden"; all IDC_STATIC in the module, told apart by their place among
// the plug-in's own controls); a header line with the entry that fills it,
// IDC_MAKER (IDS_MAKER_LINE). A control the plug-in's own dialog has no
// counterpart of by its place: #27 IDC_STATIC "Extra", #28 id 48 (group box).
std::wstring ControlName(const DialogRecords& dialog, size_t index);
// "dialog control " and its name.
std::wstring ControlLabel(const DialogRecords& dialog, size_t index);
// The rules of the plug-in's own template (`own`) broken by the translation's
// (errors), and where its layout differs from the own (warnings).
void CheckTemplateRules(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings);
void CheckLayout(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings);
void CheckEnglishTexts(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings);

// The entry whose text fills header line `control` (entries.cpp): its id and
// its name, IDS_MAKER_LINE; false for another control.
bool EntryFilling(DWORD control, UINT& id, std::wstring& name);

// The texts that a control shows other than meant (text_marks.cpp): a plain
// "&" where an access key was meant, an access key that two controls share
// (the whole dialog shares them), a line break in a control of one line.
// `lines` are the header lines as the plug-in fills them.
void CheckTextMarks(const DialogRecords& translated, const std::wstring (&lines)[3], std::vector<Finding>& findings);

// The characters of `text` that the font selected into `dc`, with the fonts
// the platform links to it, has no glyph for (glyphs.cpp); `what` names the
// text in the finding.
void CheckGlyphs(HDC dc, const std::wstring& text, const std::wstring& where, const std::wstring& what,
                 std::vector<Finding>& findings);

// Builds the translated dialog hidden, with the header lines `lines`, and
// measures every text in it. False when the platform cannot build it: the
// plug-in then gives the translation up and opens its own dialog.
bool CheckBuiltDialog(const Translation& translation, const std::wstring (&lines)[3], std::vector<Finding>& findings);
