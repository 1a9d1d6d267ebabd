// The string entries: the three of the header lines as the plug-in takes
// them, the names it gives the controls for screen readers, and any others,
// which nothing shows.
#include "check_parts.h"

#include <algorithm>

#include "modinfo.h"
#include "resource.h"
#include "state.h"

namespace {

struct ReadEntry {
    UINT id;
    const char* symbol;  // "IDS_MAKER_LINE": how res/resource.h names it, the strings file's context
    DWORD control;       // the header line it fills
    const wchar_t* line;
    const wchar_t* values;
};

#define ENTRY(id) id, #id

const ReadEntry kReadEntries[] = {
    {ENTRY(IDS_TITLE_VERSION), IDC_TITLE, L"title line", L"product name, version"},
    {ENTRY(IDS_MAKER_LINE), IDC_MAKER, L"maker line", L"maker"},
    {ENTRY(IDS_BUILD_DATE), IDC_BUILD_DATE, L"build-date line", L"hour, minute, second, day, month, year"},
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

BOOL CALLBACK CollectBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR blocks) noexcept {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<UINT>*>(blocks)->push_back(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

}  // namespace

bool EntryFilling(DWORD control, UINT& id, std::wstring& name) {
    for (const ReadEntry& entry : kReadEntries) {
        if (entry.control != control) continue;
        id = entry.id;
        name = Widen(entry.symbol);
        return true;
    }
    return false;
}

// As the plug-in's own LoadModuleString takes them.
void CheckReadEntries(HMODULE module, EntryUse (&uses)[3], std::vector<Finding>& findings) {
    for (const ReadEntry& entry : kReadEntries) {
        const std::wstring where =
            L"string entry " + Number(entry.id) + L" " + Widen(entry.symbol) + L" (" + entry.line + L")";
        const TText text = LoadStringText(module, entry.id);
        const TText own = LoadStringText(OwnModule(), entry.id);
        uses[entry.id] = EntryUse::translation;
        if (text.IsEmpty()) {
            uses[entry.id] = EntryUse::empty;
            Error(findings, where, L"missing", std::wstring(L"the ") + entry.line + L" is empty");
        } else if (LoadModuleString(module, entry.id) != text) {
            uses[entry.id] = EntryUse::own;
            Error(findings, where,
                  Quoted(text) + L" does not take the values of " + Quoted(own) + L" (" + entry.values +
                      L", in this order)",
                  std::wstring(L"the plug-in shows its own English ") + entry.line);
        } else if (LeftInEnglish(TextOf(text), TextOf(own)) || InTemplateEnglish(TextOf(text))) {
            Warning(findings, where, Quoted(text) + L" is left in English",
                    std::wstring(L"the ") + entry.line + L" " + kShowsUntranslated);
        } else if (entry.id == IDS_BUILD_DATE && DigitRuns(SampleDate(text)) != DigitRuns(SampleDate(own))) {
            Warning(findings, where,
                    Quoted(text) + L" writes the values 1 to 6 as " + Quoted(SampleDate(text)) + L", the plug-in's " +
                        L"own as " + Quoted(SampleDate(own)),
                    std::wstring(L"the values may show in the wrong places: they go in as ") + entry.values);
        }
    }
}

struct ReaderName {
    UINT id;
    const char* symbol;  // "IDS_NAME_TIMER", the strings file's context
    const wchar_t* controls;
};

const ReaderName kReaderNames[] = {
    {ENTRY(IDS_NAME_HOTKEY), L"IDC_HOTKEY"},
    {ENTRY(IDS_NAME_TIMER), L"IDC_TIMER_EDIT and IDC_TIMER_SPIN"},
    {ENTRY(IDS_NAME_POSITION), L"IDC_POSITION_TRACK and IDC_POSITION_LABEL"},
    {ENTRY(IDS_NAME_SECOND), L"IDC_SECOND_EDIT and IDC_SECOND_SPIN"},
};

// A missing name is no finding: the controls keep the names the platform gives them.
void CheckReaderNames(HMODULE module, std::vector<Finding>& findings) {
    for (const ReaderName& name : kReaderNames) {
        const TText text = LoadStringText(module, name.id);
        if (LeftInEnglish(TextOf(text), TextOf(LoadStringText(OwnModule(), name.id))) ||
            InTemplateEnglish(TextOf(text)))
            Warning(findings,
                    L"string entry " + Number(name.id) + L" " + Widen(name.symbol) + L" (the name of " +
                        name.controls + L" for screen readers)",
                    Quoted(text) + L" is left in English", L"a screen reader reads it in English");
    }
}

// Block n holds the entries 16 (n - 1) to 16 n - 1. They are read from the
// block's bytes, entry by entry as far as they lie inside it: the plug-in's
// reader checks block 1 alone, and the platform's LoadStringW would follow a
// damaged count of another block past the end of the file.
void CheckUnreadEntries(HMODULE module, std::vector<Finding>& findings) {
    std::vector<UINT> blocks;
    EnumResourceNamesW(module, RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&blocks));
    std::sort(blocks.begin(), blocks.end());
    for (UINT block : blocks) {
        if (block == 0) continue;  // no entry's number leads there
        const TByteView bytes = ResourceBytes(module, RT_STRING, static_cast<WORD>(block));
        const UINT first = (block - 1) * 16;
        for (UINT index = 0; index < 16; ++index) {
            const UINT id = first + index;
            uint32_t offset = 0, length = 0;
            if (!StringBlockEntry(bytes, index, offset, length)) {
                Warning(findings,
                        L"string block " + Number(block) + L" (entries " + Number(first) + L" to " +
                            Number(first + 15) + L")",
                        L"cut short: entry " + Number(id) + L" reaches past its end",
                        L"nothing reads it (the plug-in reads entries 0 to 6 only)");
                break;
            }
            if (id <= IDS_NAME_SECOND || length == 0) continue;
            std::wstring text;
            for (uint32_t unit = 0; unit < length; ++unit)
                text += static_cast<wchar_t>(Read16(bytes, offset + 2 * unit));
            Warning(findings, L"string entry " + Number(id), Quoted(text) + L" is never read",
                    L"nothing shows it (the plug-in reads entries 0 to 6 only)");
        }
    }
}
