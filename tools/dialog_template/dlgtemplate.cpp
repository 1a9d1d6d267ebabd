#include "dlgtemplate.h"

#include <commctrl.h>

#include <cstring>
#include <cwctype>

namespace {

// Reads little-endian fields from a byte range; every read checks the range
// first, and the first failure is kept.
class ByteReader {
public:
    ByteReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    size_t Offset() const { return offset_; }

    bool Read(void* target, size_t length, const char* what) {
        if (failed_) return false;
        if (length > size_ - offset_) return Fail(what, "ends early");
        std::memcpy(target, data_ + offset_, length);
        offset_ += length;
        return true;
    }
    WORD Word(const char* what) { WORD v = 0; Read(&v, sizeof v, what); return v; }
    DWORD Dword(const char* what) { DWORD v = 0; Read(&v, sizeof v, what); return v; }
    short Short(const char* what) { short v = 0; Read(&v, sizeof v, what); return v; }
    BYTE Byte(const char* what) { BYTE v = 0; Read(&v, sizeof v, what); return v; }

    // A text of UTF-16 units ending in a zero unit.
    std::wstring Text(const char* what) {
        std::wstring text;
        for (;;) {
            WORD unit = Word(what);
            if (failed_ || unit == 0) return text;
            text.push_back(static_cast<wchar_t>(unit));
        }
    }

    // 0xFFFF and an ordinal, or a text; one zero word is the empty text.
    TemplateName Name(const char* what) {
        TemplateName name;
        size_t start = offset_;
        WORD first = Word(what);
        if (failed_) return name;
        if (first == 0xFFFF) {
            name.isOrdinal = true;
            name.ordinal = Word(what);
            return name;
        }
        offset_ = start;
        name.text = Text(what);
        return name;
    }

    void Skip(size_t length, const char* what) {
        if (failed_) return;
        if (length > size_ - offset_) { Fail(what, "ends early"); return; }
        offset_ += length;
    }

    // Items start on a 32-bit boundary from the template's start.
    void AlignToDword(const char* what) { Skip((4 - offset_ % 4) % 4, what); }

private:
    bool Fail(const char* what, const char* how) {
        failed_ = true;
        error_ = std::string(what) + " " + how + " at offset " + std::to_string(offset_) +
                 " of " + std::to_string(size_);
        return false;
    }

    const BYTE* data_;
    size_t size_;
    size_t offset_ = 0;
    bool failed_ = false;
    std::string error_;
};

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

std::string ItemLabel(size_t index, const char* field) {
    return "control " + std::to_string(index + 1) + " " + field;
}

void ReadItem(ByteReader& in, bool extended, size_t index, DialogItem& item) {
    in.AlignToDword(ItemLabel(index, "alignment").c_str());
    if (extended) {
        item.helpId = in.Dword(ItemLabel(index, "help id").c_str());
        item.exStyle = in.Dword(ItemLabel(index, "extended style").c_str());
        item.style = in.Dword(ItemLabel(index, "style").c_str());
    } else {
        item.style = in.Dword(ItemLabel(index, "style").c_str());
        item.exStyle = in.Dword(ItemLabel(index, "extended style").c_str());
    }
    std::string place = ItemLabel(index, "position");
    item.x = in.Short(place.c_str());
    item.y = in.Short(place.c_str());
    item.cx = in.Short(place.c_str());
    item.cy = in.Short(place.c_str());
    std::string id = ItemLabel(index, "id");
    item.id = extended ? in.Dword(id.c_str()) : in.Word(id.c_str());
    item.windowClass = in.Name(ItemLabel(index, "class").c_str());
    item.title = in.Name(ItemLabel(index, "title").c_str());
    std::string extra = ItemLabel(index, "creation data");
    item.extraLength = in.Word(extra.c_str());
    in.Skip(item.extraLength, extra.c_str());
}

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate& out, std::string& error) {
    out = DialogTemplate{};
    error.clear();
    if (data == nullptr) size = 0;
    ByteReader in(static_cast<const BYTE*>(data), size);

    // An extended template starts with version 1 and signature 0xFFFF.
    WORD first = in.Word("header");
    WORD second = in.Word("header");
    if (in.Failed()) { error = in.Error(); return false; }
    out.extended = first == 1 && second == 0xFFFF;
    if (out.extended) {
        out.version = first;
        out.signature = second;
        out.helpId = in.Dword("help id");
        out.exStyle = in.Dword("extended style");
        out.style = in.Dword("style");
    } else {
        out.style = MAKELONG(first, second);
        out.exStyle = in.Dword("extended style");
    }
    out.count = in.Word("control count");
    out.x = in.Short("position");
    out.y = in.Short("position");
    out.cx = in.Short("size");
    out.cy = in.Short("size");
    out.menu = in.Name("menu");
    out.windowClass = in.Name("class");
    out.title.text = in.Text("caption");  // the caption is never an ordinal
    out.hasFont = (out.style & DS_SETFONT) != 0;
    if (out.hasFont) {
        out.pointSize = in.Word("font size");
        if (out.extended) {
            out.weight = in.Word("font weight");
            out.italic = in.Byte("font italic");
            out.charset = in.Byte("font character set");
        }
        out.face = in.Text("font face");
    }
    for (size_t i = 0; i < out.count && !in.Failed(); ++i) {
        DialogItem item;
        ReadItem(in, out.extended, i, item);
        if (!in.Failed()) out.items.push_back(item);
    }
    if (in.Failed()) { error = in.Error(); return false; }
    return true;
}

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
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::towlower(left[i]) != std::towlower(right[i])) return false;
    }
    return true;
}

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
    DWORD type = item.style & BS_TYPEMASK;
    return SameClass(item.windowClass, TemplateName{true, 0x0080, {}}) &&
           (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool IsUpDown(const DialogItem& item) {
    return SameClass(item.windowClass, TemplateName{false, 0, UPDOWN_CLASSW});
}

bool Inside(const DialogItem& inner, const DialogItem& outer) {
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
            if (mine < 0) continue;
            DWORD leader = 0;
            for (DWORD other : kReachedControlIds) {
                int m = FindItem(reference, other);
                if (m >= 0 && mineGroups[m] == mineGroups[mine]) { leader = other; break; }
            }
            int theirs = FindItem(translated, id), theirLeader = FindItem(translated, leader);
            if (leader == id) {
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
            if (!IsRadioButton(item) || FindItem(reference, item.id) >= 0) continue;
            for (DWORD id : kReachedControlIds) {
                int ti = FindItem(translated, id);
                if (IsRadioButton(translated.items[ti]) && theirGroups[ti] == theirGroups[i]) {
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
        if (banner >= 0 && line >= 0 && !Inside(translated.items[line], translated.items[banner])) {
            problems.push_back(Id(id) + " reaches outside the banner " + Id(11));
        }
    }
    return problems;
}
