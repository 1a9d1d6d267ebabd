/*
 * Unpacks a binary dialog template into a DialogTemplate and compares a translated one with its
 * reference, reporting faults as readable text. ReadDialogTemplate passes one TTemplateReader
 * through the header and then the items, and Describe turns the state left in that reader into the
 * error message. CheckTranslatedTemplate works on two unpacked templates: it looks up the ids in
 * kReachedControlIds and takes the expected classes, buddies and groups from the reference itself.
 * Its group pass runs only when all those ids exist in the translation.
 */
#include "dlgtemplate.h"

#include <commctrl.h>

#include <cwctype>

// Header and item fields share the same words; Describe puts the control number in front to tell
// them apart. A value without a case gives "field".
const char* TemplateFieldName(TTemplateField field) {
    switch (field) {
    case tfHeader: return "header";
    case tfHelpId: case tfItemHelpId: return "help id";
    case tfExStyle: case tfItemExStyle: return "extended style";
    case tfStyle: case tfItemStyle: return "style";
    case tfCount: return "control count";
    case tfPosition: case tfItemPosition: return "position";
    case tfSize: case tfItemSize: return "size";
    case tfMenu: return "menu";
    case tfClass: case tfItemClass: return "class";
    case tfCaption: return "caption";
    case tfFontSize: return "font size";
    case tfFontWeight: return "font weight";
    case tfFontItalic: return "font italic";
    case tfFontCharset: return "font character set";
    case tfFontFace: return "font face";
    case tfItemAlignment: return "alignment";
    case tfItemId: return "id";
    case tfItemTitle: return "title";
    case tfItemCreationData: return "creation data";
    }
    return "field";
}

namespace {

std::string Describe(const TTemplateReader& in) {
    std::string what = TemplateFieldName(in.failedField);
    // `item` is negative when the failure is not inside a control. It counts from zero and the
    // message from one, so item 2 failing in its style reads "control 3 style ends early at offset
    // ...".
    if (in.item >= 0) what = "control " + std::to_string(in.item + 1) + " " + what;
    return what + " ends early at offset " + std::to_string(in.failedAt) + " of " + std::to_string(in.size);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    // Anything outside printable ASCII becomes '?', one for each wchar_t, so a class name from the
    // template cannot put control characters into a message.
    for (wchar_t c : text) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

TemplateName NameOf(const TTemplateReader& in, const TTemplateName& name) {
    TemplateName out;
    out.isOrdinal = name.isOrdinal;
    out.ordinal = name.ordinal;
    // The text is copied unit by unit through the reader, so the result no longer depends on the
    // template's bytes.
    for (uint32_t i = 0; i < name.length; ++i) out.text.push_back(TemplateTextUnit(in, name, i));
    return out;
}

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate& out, std::string& error) {
    // Clearing first keeps items of an earlier read out of a reused `out`. Only a true result
    // means `out` is complete: a header failure leaves it empty, an item failure leaves the header
    // and the items read before it.
    out = DialogTemplate{};
    error.clear();
    TTemplateReader in;
    BeginTemplate(in, data, static_cast<uint32_t>(size));
    TTemplateHeader header;
    if (!ReadTemplateHeader(in, header)) {
        error = Describe(in);
        return false;
    }
    out.extended = header.extended;
    out.version = header.version;
    out.signature = header.signature;
    out.helpId = header.helpId;
    out.exStyle = header.exStyle;
    out.style = header.style;
    out.count = header.count;
    out.x = header.x;
    out.y = header.y;
    out.cx = header.cx;
    out.cy = header.cy;
    out.menu = NameOf(in, header.menu);
    out.windowClass = NameOf(in, header.windowClass);
    out.title = NameOf(in, header.title);
    out.hasFont = header.hasFont;
    out.pointSize = header.pointSize;
    out.weight = header.weight;
    out.italic = header.italic;
    out.charset = header.charset;
    out.face = NameOf(in, header.face).text;
    // The header's count decides how many items are read. After a failure `out.count` still holds
    // that number, so it can exceed `out.items.size()`.
    for (size_t i = 0; i < out.count; ++i) {
        TTemplateItem read;
        // The header is passed along because the items are read according to it.
        if (!ReadTemplateItem(in, header, read)) {
            error = Describe(in);
            return false;
        }
        DialogItem item;
        item.helpId = read.helpId;
        item.exStyle = read.exStyle;
        item.style = read.style;
        item.x = read.x;
        item.y = read.y;
        item.cx = read.cx;
        item.cy = read.cy;
        item.id = read.id;
        item.windowClass = NameOf(in, read.windowClass);
        item.title = NameOf(in, read.title);
        // Only the length of the creation data is kept, not its bytes.
        item.extraLength = read.extraLength;
        out.items.push_back(item);
    }
    return true;
}

// Gives ordinals and text names one common form, so that ordinal 0x0080 and the text "button"
// compare as the same class in SameClass. An ordinal without a case becomes its decimal number,
// such as "#134" for 0x0086.
std::wstring ClassNameOf(const TemplateName& windowClass) {
    if (!windowClass.isOrdinal) return windowClass.text;
    switch (windowClass.ordinal) {
    case 0x0080: return L"Button";
    case 0x0081: return L"Edit";
    case 0x0082: return L"Static";
    case 0x0083: return L"ListBox";
    case 0x0084: return L"ScrollBar";
    case 0x0085: return L"ComboBox";
    default: return L"#" + std::to_wstring(windowClass.ordinal);
    }
}

bool SameClass(const TemplateName& a, const TemplateName& b) {
    std::wstring left = ClassNameOf(a), right = ClassNameOf(b);
    // Equal lengths keep `right[i]` in range in the loop below.
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        // Window class names are not case-sensitive, so case is folded before comparing.
        if (std::towlower(left[i]) != std::towlower(right[i])) return false;
    }
    return true;
}

// The order matters: problems are reported in it, and the first id listed here that falls into a
// reference group becomes that group's leader.
const DWORD kReachedControlIds[18] = {11, 12, 13, 14, 21, 22, 31, 32, 33,
                                      41, 42, 43, 44, 45, 46, 47, 1, 2};

namespace {

// Index of the item with `id`, -1 when absent; `copies` counts them.
int FindItem(const DialogTemplate& t, DWORD id, int* copies = nullptr) {
    int found = -1, n = 0;
    for (size_t i = 0; i < t.items.size(); ++i) {
        if (t.items[i].id == id) {
            if (found < 0) found = static_cast<int>(i);
            ++n;
        }
    }
    // Written even when nothing matched, so the caller then gets 0.
    if (copies) *copies = n;
    return found;
}

// The group number of each item: a new group starts at each WS_GROUP item
// (and at the first item).
std::vector<int> GroupsOf(const DialogTemplate& t) {
    std::vector<int> groups;
    int group = 0;
    for (size_t i = 0; i < t.items.size(); ++i) {
        if (i > 0 && (t.items[i].style & WS_GROUP)) ++group;
        groups.push_back(group);
    }
    return groups;
}

bool IsRadioButton(const DialogItem& item) {
    // The type is a value in the masked bits, not a flag, so it is compared whole; testing single
    // bits would confuse button types.
    DWORD type = item.style & BS_TYPEMASK;
    return SameClass(item.windowClass, TemplateName{true, 0x0080, {}}) &&
           (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool IsUpDown(const DialogItem& item) {
    // The up-down class has no ordinal among those ClassNameOf knows, so it is matched by its
    // registered name.
    return SameClass(item.windowClass, TemplateName{false, 0, UPDOWN_CLASSW});
}

bool Inside(const DialogItem& inner, const DialogItem& outer) {
    // Shared edges count as inside: x 10 with width 90 fits an outer control at x 0 with width
    // 100, since 10 + 90 is not more than 100.
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.cx <= outer.x + outer.cx && inner.y + inner.cy <= outer.y + outer.cy;
}

std::string Id(DWORD id) { return "control " + std::to_string(id); }

}  // namespace

std::vector<std::string> CheckTranslatedTemplate(const DialogTemplate& reference,
                                                 const DialogTemplate& translated) {
    std::vector<std::string> problems;
    bool allPresent = true;
    for (DWORD id : kReachedControlIds) {
        int copies = 0;
        int mine = FindItem(reference, id);
        int theirs = FindItem(translated, id, &copies);
        if (theirs < 0) {
            problems.push_back(Id(id) + " is missing");
            allPresent = false;
            // The remaining tests in this loop need an item in the translation. A repeated id, by
            // contrast, is reported and still has its class compared.
            continue;
        }
        if (copies > 1) problems.push_back(Id(id) + " appears " + std::to_string(copies) + " times");
        if (mine >= 0 && !SameClass(reference.items[mine].windowClass,
                                    translated.items[theirs].windowClass)) {
            problems.push_back(Id(id) + " is of class " +
                               Narrow(ClassNameOf(translated.items[theirs].windowClass)) +
                               ", not " + Narrow(ClassNameOf(reference.items[mine].windowClass)));
        }
    }

    // UDS_AUTOBUDDY takes the control before the up-down as its buddy.
    for (size_t i = 1; i < reference.items.size(); ++i) {
        const DialogItem& spin = reference.items[i];
        if (!IsUpDown(spin)) continue;
        // The expected buddy is whatever precedes the up-down in the reference, so the reference's
        // item order is part of the rule.
        DWORD buddy = reference.items[i - 1].id;
        int theirs = FindItem(translated, spin.id);
        if (theirs < 0) continue;
        if (theirs == 0 || translated.items[theirs - 1].id != buddy) {
            problems.push_back(Id(spin.id) + " does not directly follow its buddy " + Id(buddy));
        }
    }

    // Groups decide the arrow-key moves and which radio buttons clear each
    // other: the reached controls must fall into the same groups. Each group
    // is named by its first reached control in the reference.
    if (allPresent) {
        std::vector<int> mineGroups = GroupsOf(reference), theirGroups = GroupsOf(translated);
        std::vector<DWORD> leaders;
        for (DWORD id : kReachedControlIds) {
            int mine = FindItem(reference, id);
            // An id the reference lacks has no expected group, so it is left out of this pass.
            if (mine < 0) continue;
            DWORD leader = 0;
            for (DWORD other : kReachedControlIds) {
                int m = FindItem(reference, other);
                // This finds a leader at the latest at `id` itself, which shares its own group. If
                // the reference groups 31, 32 and 33 together, all three get leader 31, wherever
                // they stand in the template.
                if (m >= 0 && mineGroups[m] == mineGroups[mine]) { leader = other; break; }
            }
            int theirs = FindItem(translated, id), theirLeader = FindItem(translated, leader);
            if (leader == id) {
                // `leaders` holds one id for each reference group met so far. If two of them land
                // in one translated group, the groups have merged; a group that was split shows up
                // in the branch below instead.
                for (DWORD earlier : leaders) {
                    if (theirGroups[FindItem(translated, earlier)] == theirGroups[theirs]) {
                        problems.push_back(Id(id) + " must not share a group with " + Id(earlier));
                    }
                }
                leaders.push_back(id);
            } else if (theirGroups[theirs] != theirGroups[theirLeader]) {
                problems.push_back(Id(id) + " must share a group with " + Id(leader));
            }
        }
        // A radio button the procedure does not know would clear its own.
        for (size_t i = 0; i < translated.items.size(); ++i) {
            const DialogItem& item = translated.items[i];
            // A radio button counts as known when the reference has its id, even if that id is not
            // in kReachedControlIds.
            if (!IsRadioButton(item) || FindItem(reference, item.id) >= 0) continue;
            for (DWORD id : kReachedControlIds) {
                // Cannot be -1 here, because allPresent holds for this whole block.
                int ti = FindItem(translated, id);
                if (IsRadioButton(translated.items[ti]) && theirGroups[ti] == theirGroups[i]) {
                    // Names the control by its one-based position, which identifies it even if its
                    // id is not unique.
                    problems.push_back("control " + std::to_string(i + 1) +
                                       " is another radio button in the group of " + Id(id));
                    break;
                }
            }
        }
    }

    // The header lines are drawn onto the banner picture.
    int banner = FindItem(translated, 11);
    for (DWORD id : {12u, 13u, 14u}) {
        int line = FindItem(translated, id);
        // Both rectangles come from the translation, so the banner and its lines may move or grow
        // together without a problem being reported.
        if (banner >= 0 && line >= 0 && !Inside(translated.items[line], translated.items[banner])) {
            problems.push_back(Id(id) + " reaches outside the banner " + Id(11));
        }
    }
    return problems;
}
