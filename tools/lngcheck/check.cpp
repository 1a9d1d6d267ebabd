#include "check.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "dlgtemplate.h"
#include "modinfo.h"
#include "module_reader.h"
#include "plugin.h"
#include "prefs.h"
#include "resource.h"
#include "scoped.h"

namespace {

// --- Findings -------------------------------------------------------------------

void Error(std::vector<Finding>& findings, std::wstring where, std::wstring what, std::wstring effect) {
    findings.push_back({Severity::error, std::move(where), std::move(what), std::move(effect)});
}

void Warning(std::vector<Finding>& findings, std::wstring where, std::wstring what, std::wstring effect) {
    findings.push_back({Severity::warning, std::move(where), std::move(what), std::move(effect)});
}

// The template reader and rules speak ASCII.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }
std::wstring Quoted(const TText& text) { return Quoted(std::wstring(text.Chars(), text.Length())); }

std::wstring Number(DWORD n) { return std::to_wstring(n); }

// "error 193: <the platform's text>".
std::wstring SystemError(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    // Inserts are not filled in: the one a message may name is the file.
    for (size_t at = message.find(L"%1"); at != std::wstring::npos; at = message.find(L"%1"))
        message.replace(at, 2, L"the file");
    return L"error " + Number(error) + (message.empty() ? L"" : L": " + message);
}

const wchar_t kOwnInstead[] = L"the plug-in shows its own dialog and texts instead";

// --- The module as the plug-in takes it -------------------------------------------

struct Translation {
    ScopedModule module;
    std::string dialogBytes;
    DialogTemplate dialog;
};

bool IsReached(DWORD id);

std::wstring Hex(DWORD n) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%lX", n);
    return text;
}

// Where a finding of the plug-in's reader lies, as a translator names it.
std::wstring PlaceOf(const TModuleFinding& finding) {
    switch (finding.fault) {
    case mfSectionOutsideFile:
    case mfSectionsOverlap: return L"file section " + Number(finding.item);
    case mfDirectoryOutside:
    case mfTooManyResources:
    case mfDirectoryReachedTwice:
    case mfEntryKind:
    case mfEntryOrder:
    case mfNameOutside:
    case mfDataEntryOutside:
    case mfDataOutside: return L"resource directory";
    case mfNoDialog: return L"dialog 1";
    case mfSeveralLanguages: return finding.id == 6 ? L"string block 1 (entries 0 to 15)" : L"dialog 1";
    case mfStringOutside: return L"string entry " + Number(finding.item);
    default: break;
    }
    if (finding.fault >= mfDialogMisaligned) {
        if (finding.item == 0) return L"dialog 1";
        if (IsReached(finding.id)) return L"dialog control " + Number(finding.id);
        return L"dialog control #" + Number(finding.item);
    }
    return L"file";
}

std::wstring WhatOf(const TModuleFinding& finding) {
    switch (finding.fault) {
    case mfNone: break;
    case mfFileTooLarge: return L"larger than 1 MB, more than a translation can be";
    case mfNoDosHeader: return L"not a module: it does not start with \"MZ\"";
    case mfNtHeadersOutside: return L"cut short or damaged: its headers reach past the end of the file";
    case mfNoPeSignature: return L"not a module: no \"PE\" signature where its header points";
    case mfUnknownOptionalHeader: return L"damaged: its optional header is of no known kind";
    case mfNoResources: return L"holds no resources";
    case mfSectionTableOutside: return L"cut short or damaged: its section table reaches past the end of the file";
    case mfSectionOutsideFile: return L"cut short or damaged: its data reach past the end of the file";
    case mfSectionsOverlap: return L"damaged: it overlaps an earlier section";
    case mfResourcesOutsideSection: return L"damaged: its resource directory lies outside its sections";
    case mfDirectoryOutside: return L"damaged: a directory reaches outside it";
    case mfTooManyResources: return L"more directories or entries than a translation has";
    case mfDirectoryReachedTwice: return L"damaged: an entry leads back into a directory already read";
    case mfEntryKind: return L"damaged: an entry of the wrong kind for its level";
    case mfEntryOrder: return L"damaged: its entries are out of order";
    case mfNameOutside: return L"damaged: a name reaches outside it";
    case mfDataEntryOutside: return L"damaged: a data entry reaches outside it";
    case mfDataOutside: return L"damaged: the data of an entry reach outside it";
    case mfNoDialog: return L"missing";
    case mfSeveralLanguages: return L"present in more than one language";
    case mfDialogMisaligned: return L"malformed: it does not start on a 4-byte boundary";
    case mfDialogEndsEarly:
        return L"malformed: its " + Widen(TemplateFieldName(static_cast<TTemplateField>(finding.detail))) +
               L" reaches past the end of the template";
    case mfDialogVersion: return L"malformed: a template version other than 1";
    case mfDialogMenu: return L"names a menu";
    case mfDialogClass: return L"names a window class of its own";
    case mfDialogFont: return L"its font is larger than 72 points";
    case mfControlClass: return L"of a class the plug-in's own dialog does not use";
    case mfControlTitleOrdinal: return L"its title is a resource number";
    case mfControlImageTitle: return L"a picture control that names a picture to load";
    case mfControlCreationData: return L"carries creation data";
    case mfStringOutside: return L"cut short: it reaches past the end of its string block";
    }
    return L"refused";
}

// The class field that starts at `offset` of the file (a number after 0xFFFF,
// or a text), as far as it lies inside: the reader refused it, so nothing
// about it is trusted.
std::wstring ClassAt(const std::string& file, uint32_t offset) {
    auto unitAt = [&](size_t at) -> int {
        if (at + 1 >= file.size()) return -1;
        return static_cast<BYTE>(file[at]) | static_cast<BYTE>(file[at + 1]) << 8;
    };
    if (unitAt(offset) == 0xFFFF && unitAt(offset + 2) >= 0)
        return ClassNameOf(TemplateName{true, static_cast<WORD>(unitAt(offset + 2)), {}});
    std::wstring name;
    for (size_t at = offset; unitAt(at) > 0 && name.size() < 64; at += 2) name += static_cast<wchar_t>(unitAt(at));
    return name;
}

// The first `limit` bytes of the file at `path`, or as many as it has.
std::string ReadStart(const std::wstring& path, DWORD limit) {
    std::string bytes;
    const auto file = ScopedFileHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    bytes.resize(limit);
    DWORD read = 0;
    if (!ReadFile(file.get(), &bytes[0], limit, &read, nullptr)) read = 0;
    bytes.resize(read);
    return bytes;
}

// The plug-in's reader's findings on the file at `path`, where it found them.
void AddRefusals(const TModuleFindings& list, const std::wstring& path, std::vector<Finding>& findings) {
    std::string file;  // read again only to name a refused class
    for (uint32_t i = 0; i < list.count && i < list.capacity; ++i) {
        const TModuleFinding& finding = list.items[i];
        if (finding.fault == mfControlClass && file.empty()) file = ReadStart(path, kMaxLanguageModuleSize);
        std::wstring what = finding.fault == mfControlClass
                                ? L"of class " + Quoted(ClassAt(file, finding.offset)) +
                                      L", which the plug-in's own dialog does not use"
                                : WhatOf(finding);
        if (finding.fault != mfFileTooLarge && finding.fault != mfNoDosHeader && finding.fault != mfNoDialog &&
            finding.fault != mfSeveralLanguages)
            what += L" (at offset " + Hex(finding.offset) + L")";
        Error(findings, PlaceOf(finding), what, kOwnInstead);
    }
    if (list.count > list.capacity)
        Error(findings, L"file", Number(list.count - list.capacity) + L" more faults like these", kOwnInstead);
}

// Dialog 1 of `module`: its bytes, and the template read from them.
bool ReadDialogOf(HMODULE module, std::string& bytes, DialogTemplate& dialog, std::string& error) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_PREFERENCES), RT_DIALOG);
    const void* data = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (!data) return false;
    bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
    return ReadDialogTemplate(bytes.data(), bytes.size(), dialog, error);
}

// Whether the plug-in takes the file as its translation at all, and if so the
// module and its dialog 1: the plug-in's own routine reads and checks the
// file and loads it, so that the checker refuses exactly what the plug-in
// refuses.
ModuleUse OpenTranslation(const std::wstring& path, Translation& out, std::vector<Finding>& findings) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Error(findings, L"file", L"a folder", L"nothing can be checked");
        return ModuleUse::unreadable;
    }
    {
        const auto file = ScopedFileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                       OPEN_EXISTING, 0, nullptr));
        if (!file) {
            Error(findings, L"file", L"cannot be opened (" + SystemError(GetLastError()) + L")",
                  L"nothing can be checked");
            return ModuleUse::unreadable;
        }
    }

    TModuleFinding found[64];
    TModuleFindings list = {found, 64, 0};
    const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    out.module.reset(LoadCheckedModule(TText(path.c_str()), &list));
    const DWORD loadError = GetLastError();
    SetErrorMode(errorMode);
    if (list.count) {
        AddRefusals(list, path, findings);
        return ModuleUse::refused;
    }
    if (!out.module) {
        Error(findings, L"file", L"not a module the platform loads (" + SystemError(loadError) + L")",
              kOwnInstead);
        return ModuleUse::refused;
    }

    // The reader passed it: the platform's resource routines read inside it.
    std::string error;
    if (!ReadDialogOf(out.module.get(), out.dialogBytes, out.dialog, error)) {
        Error(findings, L"dialog 1", L"unreadable" + (error.empty() ? L"" : L": " + Widen(error)), kOwnInstead);
        return ModuleUse::refused;
    }
    return ModuleUse::used;
}

// The plug-in's own template, from the resources this program carries.
DialogTemplate OwnTemplate() {
    DialogTemplate own;
    std::string bytes, error;
    ReadDialogOf(OwnModule(), bytes, own, error);
    return own;
}

// Points StringModule at the translation while the plug-in's own readers run.
class ShownModule {
public:
    explicit ShownModule(HMODULE module) : saved_(State.StringModule) { State.StringModule = module; }
    ~ShownModule() { State.StringModule = saved_; }
    ShownModule(const ShownModule&) = delete;
    ShownModule& operator=(const ShownModule&) = delete;

private:
    HMODULE saved_;
};

// A text the plug-in's own resources hold in English, unchanged: it has a word
// of at least three Latin letters ("OK" reads the same in most languages, and
// "%s v%s" holds no word).
bool LeftInEnglish(const std::wstring& text, const std::wstring& own) {
    if (text != own) return false;
    int run = 0;
    for (wchar_t c : own) {
        run = ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

std::wstring TextOf(const TText& text) { return std::wstring(text.Chars(), text.Length()); }

// --- String entries ------------------------------------------------------------------

struct ReadEntry {
    UINT id;
    const wchar_t* line;
    const wchar_t* values;
};

const ReadEntry kReadEntries[] = {
    {IDS_TITLE_VERSION, L"title line", L"product name, version"},
    {IDS_MAKER_LINE, L"maker line", L"maker"},
    {IDS_BUILD_DATE, L"build-date line", L"hour, minute, second, day, month, year"},
};

// The build-date entry filled in by the plug-in's own formatter with hour 1,
// minute 2, second 3, day 4, month 5 and year 6. The values go in by
// position, so a wording that puts the date before the time takes the hour
// for the day: the numbers' widths (01, 0006) tell.
std::wstring SampleDate(const TText& format) {
    return TextOf(FormatText(format, {1u, 2u, 3u, 4u, 5u, 6u}));
}

std::vector<std::wstring> DigitRuns(const std::wstring& text) {
    std::vector<std::wstring> runs;
    for (size_t at = 0; at < text.size();) {
        if (text[at] < L'0' || text[at] > L'9') {
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') ++at;
        runs.push_back(text.substr(start, at - start));
    }
    return runs;
}

// Entries 0 to 2 as the plug-in's own LoadModuleString takes them.
void CheckReadEntries(HMODULE module, std::vector<Finding>& findings) {
    const ShownModule shown(module);
    for (const ReadEntry& entry : kReadEntries) {
        const std::wstring where = L"string entry " + Number(entry.id) + L" (" + entry.line + L")";
        const TText text = LoadStringText(module, entry.id);
        const TText own = LoadStringText(OwnModule(), entry.id);
        if (text.IsEmpty()) {
            Error(findings, where, L"missing", std::wstring(L"the ") + entry.line + L" is empty");
        } else if (LoadModuleString(entry.id) != text) {
            Error(findings, where,
                  Quoted(text) + L" does not take the values of " + Quoted(own) + L" (" + entry.values +
                      L", in this order)",
                  std::wstring(L"the plug-in shows its own English ") + entry.line);
        } else if (LeftInEnglish(TextOf(text), TextOf(own))) {
            Warning(findings, where, Quoted(text) + L" is left in English",
                    std::wstring(L"the ") + entry.line + L" shows untranslated");
        } else if (entry.id == IDS_BUILD_DATE && DigitRuns(SampleDate(text)) != DigitRuns(SampleDate(own))) {
            Warning(findings, where,
                    Quoted(text) + L" writes the values 1 to 6 as " + Quoted(SampleDate(text)) + L", the plug-in's " +
                        L"own as " + Quoted(SampleDate(own)),
                    std::wstring(L"the values may show in the wrong places: they go in as ") + entry.values);
        }
    }
}

BOOL CALLBACK CollectBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR blocks) noexcept {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<UINT>*>(blocks)->push_back(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// Block n holds the entries 16 (n - 1) to 16 n - 1.
void CheckUnreadEntries(HMODULE module, std::vector<Finding>& findings) {
    std::vector<UINT> blocks;
    EnumResourceNamesW(module, RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&blocks));
    std::sort(blocks.begin(), blocks.end());
    for (UINT block : blocks) {
        for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
            if (id <= IDS_BUILD_DATE) continue;
            const TText text = LoadStringText(module, id);
            if (!text.IsEmpty())
                Warning(findings, L"string entry " + Number(id), Quoted(text) + L" is never read",
                        L"nothing shows it (the plug-in reads entries 0 to 2 only)");
        }
    }
}

// --- Dialog controls ----------------------------------------------------------------

bool IsReached(DWORD id) {
    return std::find(std::begin(kReachedControlIds), std::end(kReachedControlIds), id) !=
           std::end(kReachedControlIds);
}

// The class as the platform documents its name (windres stores capitals).
std::wstring ClassLabel(const TemplateName& windowClass) {
    for (const wchar_t* name : {HOTKEY_CLASSW, UPDOWN_CLASSW, TRACKBAR_CLASSW})
        if (SameClass(windowClass, TemplateName{false, 0, name})) return name;
    return ClassNameOf(windowClass);
}

// "control 21 (Button)", or by its place for a control without an id.
std::wstring ControlName(const DialogTemplate& t, size_t index) {
    const DialogItem& item = t.items[index];
    if (IsReached(item.id)) return L"control " + Number(item.id) + L" (" + ClassLabel(item.windowClass) + L")";
    return L"control #" + Number(static_cast<DWORD>(index + 1)) + L" (" + ClassLabel(item.windowClass) +
           L" without id)";
}

std::wstring ControlLabel(const DialogTemplate& t, size_t index) { return L"dialog " + ControlName(t, index); }

int IndexOf(const DialogTemplate& t, DWORD id) {
    for (size_t i = 0; i < t.items.size(); ++i)
        if (t.items[i].id == id) return static_cast<int>(i);
    return -1;
}

// What the user meets when the procedure cannot work a control: every message
// to a missing control does nothing, and every value read from it is 0.
const wchar_t* LossOf(DWORD id) {
    switch (id) {
    case IDC_BANNER: return L"the banner picture does not show";
    case IDC_TITLE: return L"the title line does not show";
    case IDC_MAKER: return L"the maker line does not show";
    case IDC_BUILD_DATE: return L"the build-date line does not show";
    case IDC_ENABLE: return L"OK saves the plug-in switched off";
    case IDC_HOTKEY: return L"OK saves no hot key";
    case IDC_TIMER_ENABLE: return L"OK saves the timer switched off";
    case IDC_TIMER_EDIT: return L"the seconds to play cannot be typed";
    case IDC_TIMER_SPIN: return L"OK saves 0 seconds to play";
    case IDC_FROM_POSITION: return L"the rule \"from position\" cannot be chosen";
    case IDC_POSITION_TRACK: return L"OK saves 0 % as the start position";
    case IDC_POSITION_LABEL: return L"the chosen percentage does not show";
    case IDC_FROM_SECOND: return L"the rule \"from second\" cannot be chosen";
    case IDC_SECOND_EDIT: return L"the start second cannot be typed";
    case IDC_SECOND_SPIN: return L"OK saves 0 as the start second";
    case IDC_FROM_RANDOM: return L"the rule \"from random position\" cannot be chosen";
    case IDOK: return L"there is no OK button (Enter still saves)";
    case IDCANCEL: return L"there is no Cancel button (Esc still closes the dialog)";
    default: return L"the dialog misbehaves";
    }
}

bool IsStartRule(DWORD id) { return id == IDC_FROM_POSITION || id == IDC_FROM_SECOND || id == IDC_FROM_RANDOM; }

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The number after `start` in `text`.
DWORD NumberAfter(const std::string& text, const std::string& start) {
    return static_cast<DWORD>(std::strtoul(text.c_str() + start.size(), nullptr, 10));
}

// One line of CheckTranslatedTemplate ("control 33 is missing") as a finding
// with what the user meets because of it.
void AddRuleProblem(const DialogTemplate& own, const DialogTemplate& translated, const std::string& problem,
                    std::vector<Finding>& findings) {
    char* rest = nullptr;
    const DWORD number =
        StartsWith(problem, "control ") ? static_cast<DWORD>(std::strtoul(problem.c_str() + 8, &rest, 10)) : 0;
    const std::string rule = rest && *rest == ' ' ? std::string(rest + 1) : std::string();
    const int theirs = IndexOf(translated, number);
    const std::wstring where = theirs >= 0 ? ControlLabel(translated, theirs)
                               : IndexOf(own, number) >= 0 ? ControlLabel(own, IndexOf(own, number))
                                                           : L"dialog 1";
    if (rule == "is missing") {
        Error(findings, where, L"missing", LossOf(number));
    } else if (StartsWith(rule, "appears ")) {
        Error(findings, where, L"present " + Number(NumberAfter(rule, "appears ")) + L" times",
              number == IDOK || number == IDCANCEL
                  ? L"the button shows more than once"
                  : L"the plug-in works only the first; the others show no setting, and what is set in them "
                    L"is not saved");
    } else if (StartsWith(rule, "is of class ")) {
        const int mine = IndexOf(own, number);
        Error(findings, where,
              L"not of class " + ClassLabel(own.items[mine].windowClass) + L" as in the plug-in's own dialog",
              LossOf(number));
    } else if (StartsWith(rule, "does not directly follow its buddy control ")) {
        const DWORD buddy = NumberAfter(rule, "does not directly follow its buddy control ");
        const std::wstring before = theirs > 0 ? ControlName(translated, theirs - 1) : L"nothing";
        Error(findings, where, L"not right after its buddy, control " + Number(buddy),
              L"it takes " + before + L" as its buddy and writes its number there, and the number typed into "
                  L"control " + Number(buddy) + L" is not saved");
    } else if (StartsWith(rule, "must share a group with control ")) {
        const DWORD leader = NumberAfter(rule, "must share a group with control ");
        Error(findings, where, L"not in the group of control " + Number(leader),
              IsStartRule(number) ? L"choosing it leaves a start rule of the other group chosen: two at once"
                                  : L"the arrow keys do not move between it and that group");
    } else if (StartsWith(rule, "must not share a group with control ")) {
        const DWORD leader = NumberAfter(rule, "must not share a group with control ");
        Error(findings, where,
              L"in the group of control " + Number(leader) + L", which the plug-in's own dialog keeps apart",
              L"the arrow keys move between them");
    } else if (StartsWith(rule, "is another radio button in the group of control ")) {
        Error(findings, number >= 1 && number <= translated.items.size() ? ControlLabel(translated, number - 1) : where,
              L"a radio button beside the start rules", L"choosing it clears them, and OK keeps the rule saved before");
    } else if (StartsWith(rule, "reaches outside the banner")) {
        Error(findings, where, L"reaches outside the banner",
              L"the line has no background of its own there and is drawn over whatever lies beneath");
    } else {
        Error(findings, L"dialog 1", Widen(problem), L"the dialog misbehaves");
    }
}

void CheckTemplateRules(const DialogTemplate& own, const DialogTemplate& translated, std::vector<Finding>& findings) {
    for (const std::string& problem : CheckTranslatedTemplate(own, translated))
        AddRuleProblem(own, translated, problem, findings);
}

void CheckEnglishTexts(const DialogTemplate& own, const DialogTemplate& translated, std::vector<Finding>& findings) {
    if (LeftInEnglish(translated.title.text, own.title.text))
        Warning(findings, L"dialog caption", Quoted(translated.title.text) + L" is left in English",
                L"the caption shows untranslated");
    for (size_t i = 0; i < translated.items.size(); ++i) {
        const TemplateName& title = translated.items[i].title;
        if (title.isOrdinal) continue;
        for (const DialogItem& ownItem : own.items) {
            if (!ownItem.title.isOrdinal && LeftInEnglish(title.text, ownItem.title.text)) {
                Warning(findings, ControlLabel(translated, i), Quoted(title.text) + L" is left in English",
                        L"it shows untranslated");
                break;
            }
        }
    }
}

// --- Texts in the built dialog ----------------------------------------------------------

// Room for a control's text in pixels, and how the control draws it.
struct TextRoom {
    int width = 0;
    int height = 0;
    bool singleLine = true;
    UINT format = 0;  // DrawTextW flags besides the line flags
};

// The part of the control inside the dialog: the dialog cuts off the rest.
RECT VisiblePart(HWND dialog, HWND control) {
    RECT rect, client, visible;
    GetClientRect(control, &rect);
    MapWindowPoints(control, dialog, reinterpret_cast<POINT*>(&rect), 2);
    GetClientRect(dialog, &client);
    if (!IntersectRect(&visible, &rect, &client)) SetRectEmpty(&visible);
    return visible;
}

// Where a static or button control draws its text; false for controls that
// show no text of the template's.
bool RoomFor(HWND dialog, HWND control, const DialogItem& item, HDC dc, TextRoom& room) {
    const RECT visible = VisiblePart(dialog, control);
    room.width = visible.right - visible.left;
    room.height = visible.bottom - visible.top;
    const TemplateName staticClass{true, 0x0082, {}}, buttonClass{true, 0x0080, {}};
    if (SameClass(item.windowClass, staticClass)) {
        const DWORD type = item.style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
            return false;
        // SS_CENTERIMAGE draws a text as one line, centred in the height.
        room.singleLine = (item.style & SS_CENTERIMAGE) || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
        if (item.style & SS_NOPREFIX) room.format |= DT_NOPREFIX;
        return true;
    }
    if (!SameClass(item.windowClass, buttonClass)) return false;
    room.singleLine = (item.style & BS_MULTILINE) == 0;
    switch (item.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        // The box, then a gap of half a digit's width, then the text.
        INT digit = 0;
        GetCharWidth32W(dc, L'0', L'0', &digit);
        room.width -= GetSystemMetrics(SM_CXMENUCHECK) + digit / 2;
        return true;
    }
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // The raised edge and the focus rectangle inside it.
        room.width -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
        return true;
    case BS_GROUPBOX: {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        room.width -= 2 * metrics.tmAveCharWidth;
        room.singleLine = true;
        return true;
    }
    default:
        return false;
    }
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

// The text in the control's own font, the header lines' and the enable box's
// among them as the dialog procedure set them.
void CheckControlText(HWND dialog, HWND control, const std::wstring& where, const DialogItem& item,
                      std::vector<Finding>& findings) {
    const std::wstring text = WindowText(control);
    if (text.empty()) return;
    const WindowDC context(control);
    if (!context.dc) return;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(context.dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TextRoom room;
    if (RoomFor(dialog, control, item, context.dc, room)) {
        RECT needed = {0, 0, room.singleLine ? 0 : std::max(room.width, 1), 0};
        DrawTextW(context.dc, text.c_str(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | room.format | (room.singleLine ? DT_SINGLELINE : DT_WORDBREAK));
        if (needed.right > room.width) {
            Warning(findings, where,
                    Quoted(text) + L" is " + Number(needed.right) + L" px wide, the control has room for " +
                        Number(std::max(room.width, 0)) + L" px",
                    L"its end is cut off");
        } else if (!room.singleLine && needed.bottom > room.height) {
            Warning(findings, where,
                    Quoted(text) + L" takes " + Number(needed.bottom) + L" px in height, the control has " +
                        Number(std::max(room.height, 0)) + L" px",
                    L"its last lines are cut off");
        }
    }
    SelectObject(context.dc, previous);
}

// The caption bar without the frame, the small icon and the close box.
void CheckCaption(HWND dialog, const std::wstring& caption, std::vector<Finding>& findings) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (caption.empty() || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    const ScopedFont font(CreateFontIndirectW(&metrics.lfCaptionFont));
    const WindowDC context(dialog);
    if (!font || !context.dc) return;
    RECT window;
    GetWindowRect(dialog, &window);
    const int room = window.right - window.left - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) -
                     GetSystemMetrics(SM_CXSMICON) - metrics.iCaptionWidth - 4 * GetSystemMetrics(SM_CXEDGE);
    const HGDIOBJ previous = SelectObject(context.dc, font.get());
    RECT needed = {0, 0, 0, 0};
    DrawTextW(context.dc, caption.c_str(), static_cast<int>(caption.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(context.dc, previous);
    if (needed.right > room)
        Warning(findings, L"dialog caption",
                Quoted(caption) + L" is " + Number(needed.right) + L" px wide, the caption bar has room for " +
                    Number(std::max(room, 0)) + L" px",
                L"its end is cut off");
}

// Builds the dialog as the player's configure command does, from the
// translation's template with the plug-in's own dialog procedure, but hidden,
// and measures every text in it. False when the platform cannot build it: the
// plug-in then gives the translation up and opens its own dialog.
bool CheckBuiltDialog(const Translation& translation, std::vector<Finding>& findings) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_HOTKEY_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    std::string hidden = translation.dialogBytes;
    const size_t styleAt = translation.dialog.extended ? 12 : 0;
    const DWORD style = translation.dialog.style & ~static_cast<DWORD>(WS_VISIBLE);
    hidden.replace(styleAt, sizeof style, reinterpret_cast<const char*>(&style), sizeof style);

    const ShownModule shown(translation.module.get());
    const HWND dialog = CreateDialogIndirectParamW(OwnModule(), reinterpret_cast<LPCDLGTEMPLATEW>(hidden.data()),
                                                   nullptr, PrefsDlgProc, 0);
    if (!dialog) {
        Error(findings, L"dialog 1", L"cannot be built by the platform (" + SystemError(GetLastError()) + L")",
              kOwnInstead);
        return false;
    }
    CheckCaption(dialog, translation.dialog.title.text, findings);
    // The controls are the dialog's children in template order.
    size_t index = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control && index < translation.dialog.items.size();
         control = GetWindow(control, GW_HWNDNEXT), ++index) {
        const DialogItem& item = translation.dialog.items[index];
        if (static_cast<DWORD>(GetDlgCtrlID(control)) != (item.id & 0xFFFF)) break;
        CheckControlText(dialog, control, ControlLabel(translation.dialog, index), item, findings);
    }
    SendMessageW(dialog, WM_CLOSE, 0, 0);  // releases what the procedure made
    DestroyWindow(dialog);
    return true;
}

}  // namespace

ModuleReport CheckModuleFile(const std::wstring& path) {
    ModuleReport report;
    Translation translation;
    report.use = OpenTranslation(path, translation, report.findings);
    if (report.use != ModuleUse::used) return report;
    std::vector<Finding> measured;
    if (!CheckBuiltDialog(translation, measured)) {
        report.findings = measured;
        report.use = ModuleUse::refused;
        return report;
    }
    const DialogTemplate own = OwnTemplate();
    CheckReadEntries(translation.module.get(), report.findings);
    CheckTemplateRules(own, translation.dialog, report.findings);
    report.findings.insert(report.findings.end(), measured.begin(), measured.end());
    CheckEnglishTexts(own, translation.dialog, report.findings);
    CheckUnreadEntries(translation.module.get(), report.findings);
    return report;
}
