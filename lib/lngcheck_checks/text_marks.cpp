// The marks in a translation's texts that a control shows other than meant:
// "&" (the mark of an access key, which "&&" writes as a plain "&") and a
// line break in a control that shows one line.
#include "check_parts.h"

#include <algorithm>
#include <cwctype>

#include "dialog_rules.h"

namespace {

// How a control shows its text.
struct Shown {
    bool text = false;      // a static or a button that shows its title
    bool oneLine = false;
    bool accessKey = false;  // takes "&" as the mark of an access key
};

Shown ShownBy(const DialogRecords& dialog, const TTemplateItem& item) {
    const std::wstring className = ClassNameOf(dialog, item.windowClass);
    Shown shown;
    if (SameClassName(className, L"Static")) {
        const DWORD type = item.style & SS_TYPEMASK;
        shown.text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                     type == SS_LEFTNOWORDWRAP;
        // SS_CENTERIMAGE draws a text as one line, centred in the height.
        shown.oneLine = (item.style & SS_CENTERIMAGE) || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
        shown.accessKey = !(item.style & SS_NOPREFIX);
    } else if (SameClassName(className, L"Button")) {
        const DWORD type = item.style & BS_TYPEMASK;
        shown.text = type != BS_OWNERDRAW && type != BS_USERBUTTON;
        shown.oneLine = !(item.style & BS_MULTILINE);
        shown.accessKey = true;
    }
    return shown;
}

// The letter after a single "&", in lower case; 0 without one.
wchar_t AccessKey(const std::wstring& text) {
    for (size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != L'&') continue;
        if (text[at + 1] != L'&') return static_cast<wchar_t>(std::towlower(text[at + 1]));
        ++at;
    }
    return 0;
}

// A "&&" (a plain "&") that starts a word, where an access key was meant:
// "&&Annulla", where "R&&B" means what it says.
bool DoubledBeforeWord(const std::wstring& text) {
    for (size_t at = 0; at + 2 < text.size(); ++at) {
        if (text[at] != L'&') continue;
        if (text[at + 1] == L'&' && std::iswalnum(text[at + 2]) && (at == 0 || !std::iswalnum(text[at - 1])))
            return true;
        ++at;
    }
    return false;
}

// The text as a control that takes access keys draws it.
std::wstring AsDrawn(const std::wstring& text) {
    std::wstring drawn;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == L'&' && at + 1 < text.size()) ++at;
        drawn += text[at];
    }
    return drawn;
}

std::wstring WithSingleMarks(std::wstring text) {
    for (size_t at = text.find(L"&&"); at != std::wstring::npos; at = text.find(L"&&", at + 1)) text.erase(at, 1);
    return text;
}

std::wstring AltKey(wchar_t key) { return L"Alt+" + std::wstring(1, static_cast<wchar_t>(std::towupper(key))); }

// The header lines show what the plug-in fills in, not their template's text.
std::wstring ShownText(const DialogRecords& dialog, const TTemplateItem& item, const std::wstring (&lines)[3]) {
    UINT entry = 0;
    std::wstring name;
    if (EntryFilling(item.id, entry, name) && entry < 3) return lines[entry];
    return item.title.isOrdinal ? L"" : TextOf(dialog, item.title);
}

}  // namespace

void CheckTextMarks(const DialogRecords& translated, const std::wstring (&lines)[3], std::vector<Finding>& findings) {
    const std::wstring caption = TextOf(translated, translated.header.title);
    if (caption.find(L'\n') != std::wstring::npos)
        Warning(findings, L"dialog caption", Quoted(caption) + L" holds a line break, in a caption of one line",
                L"a box shows in its place");
    struct Keyed {
        wchar_t key;
        size_t index;
    };
    std::vector<Keyed> keys;
    for (size_t i = 0; i < translated.items.size(); ++i) {
        const TTemplateItem& item = translated.items[i];
        const Shown shown = ShownBy(translated, item);
        const std::wstring text = ShownText(translated, item, lines);
        if (!shown.text || text.empty()) continue;
        const std::wstring where = ControlLabel(translated, i);
        const std::wstring what = text == TextOf(translated, item.title) ? L"its text" : Quoted(text);
        if (shown.oneLine && text.find(L'\n') != std::wstring::npos)
            Warning(findings, where, what + L" holds a line break, in a control of one line",
                    L"a box shows in its place");
        if (!shown.accessKey) continue;
        if (DoubledBeforeWord(text))
            Warning(findings, where, L"\"&&\" before a letter shows as a plain \"&\"",
                    L"it reads " + Quoted(AsDrawn(text)) + L" (an access key is one \"&\" before its letter: " +
                        Quoted(WithSingleMarks(text)) + L")");
        const wchar_t key = AccessKey(text);
        if (!key) continue;
        const auto first = std::find_if(keys.begin(), keys.end(), [&](const Keyed& keyed) { return keyed.key == key; });
        if (first != keys.end())
            Warning(findings, where,
                    L"its access key " + AltKey(key) + L" is that of " + ControlName(translated, first->index) +
                        L" too",
                    AltKey(key) + L" moves between the two and chooses neither");
        else
            keys.push_back({key, i});
    }
}
