// The plug-in's refusals in a translator's words: where in the file, what,
// and that the plug-in's own dialog and texts show instead.
#include "check_parts.h"

#include "dialog_rules.h"

namespace {

// Where a finding of the plug-in's reader lies, as a translator names it.
std::wstring PlaceOf(const TModuleFinding& finding) {
    // Only faults tied to a section, the resource directory, a language clash or a string entry
    // are placed here. The others fall through to the tests below the switch, and what those do
    // not claim ends up as plain "file".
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
    // A string block holds 16 entries, so block 1 is entries 0 to 15. Any id other than 6 is put
    // down to the dialog.
    case mfSeveralLanguages: return finding.id == 6 ? L"string block 1 (entries 0 to 15)" : L"dialog 1";
    case mfStringOutside: return L"string entry " + Number(finding.item);
    default: break;
    }
    // This comparison relies on the order of the enum: a fault declared from mfDialogMisaligned on
    // is placed in the dialog unless a case above has already returned. A new fault of another
    // kind added there needs its own case.
    if (finding.fault >= mfDialogMisaligned) {
        // Item 0 means that no single control is at fault.
        if (finding.item == 0) return L"dialog 1";
        // By name only: the reader refused the control, so its text is not trusted.
        if (const TControlRow* rule = RuleOf(finding.id)) return L"dialog control " + Widen(rule->symbol);
        // Many controls may share IDC_STATIC, so the position is given as well as the id. Item 7
        // with an id of 1234 and no row reads "dialog control #7 id 1234".
        return L"dialog control #" + Number(finding.item) +
               (finding.id == IDC_STATIC ? std::wstring(L" IDC_STATIC") : L" id " + Number(finding.id));
    }
    return L"file";
}

// The phrases follow the place from PlaceOf, so "it" and "its" refer to that place. The switch has
// no default: a fault without a case still gets a text, the "refused" at the end.
std::wstring WhatOf(const TModuleFinding& finding) {
    switch (finding.fault) {
    case mfNone: break;
    // The size is fixed text here, whereas the limits on controls and characters below are taken
    // from their constants and change with them.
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
        // For this fault detail holds a TTemplateField, the field being read when the template ran
        // out.
        return L"malformed: its " + Widen(TemplateFieldName(static_cast<TTemplateField>(finding.detail))) +
               L" reaches past the end of the template";
    case mfDialogVersion: return L"malformed: a template version other than 1";
    case mfDialogMenu: return L"names a menu";
    case mfDialogClass: return L"names a window class of its own";
    case mfDialogFont: return L"its font is larger than 72 points";
    case mfDialogTooManyControls:
        return L"more than " + Number(kMaxDialogControls) + L" controls, more than a translation needs";
    case mfControlClass: return L"of a class the plug-in's own dialog does not use";
    case mfControlTitleOrdinal: return L"its title is a resource number";
    case mfControlImageTitle: return L"a picture control that names a picture to load";
    case mfControlImageFound:
        return L"a picture control whose empty title names a resource of the module (one named by a name of no "
               L"characters), which the platform would load unchecked";
    case mfControlTextTooLong: return L"its text is longer than " + Number(kMaxControlText) + L" characters";
    case mfControlCreationData: return L"carries creation data";
    case mfDialogTextTooLong:
        return L"the texts of its controls are longer than " + Number(kMaxDialogText) + L" characters together";
    case mfStringOutside: return L"cut short: it reaches past the end of its string block";
    }
    return L"refused";
}

// The class field that starts at `offset` of the file (a number after 0xFFFF,
// or a text), as far as it lies inside: the reader refused it, so nothing
// about it is trusted.
std::wstring ClassAt(const std::string& file, uint32_t offset) {
    // Reads a little-endian UTF-16 unit: bytes 41 00 give 0x0041. The result is an int so that -1,
    // for a unit not wholly inside the file, differs from every real unit. The BYTE casts keep
    // bytes from 0x80 up from turning negative where char is signed.
    auto unitAt = [&](size_t at) -> int {
        if (at + 1 >= file.size()) return -1;
        return static_cast<BYTE>(file[at]) | static_cast<BYTE>(file[at + 1]) << 8;
    };
    // The bytes FF FF 80 00 mean class number 0x0080, which is turned into its name.
    if (unitAt(offset) == 0xFFFF && unitAt(offset + 2) >= 0)
        return ClassNameOfOrdinal(static_cast<WORD>(unitAt(offset + 2)));
    std::wstring name;
    // "> 0" ends the name both at its terminator and at the end of the file. The cap of 64 units
    // keeps the message short when no terminator comes.
    for (size_t at = offset; unitAt(at) > 0 && name.size() < 64; at += 2) name += static_cast<wchar_t>(unitAt(at));
    return name;
}

// The first `limit` bytes of the file at `path`, or as many as it has.
std::string ReadStart(const std::wstring& path, DWORD limit) {
    std::string bytes;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    const auto file = ScopedFileHandle(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    // The string is sized first because ReadFile writes straight into it, then cut to the bytes
    // that arrived, which are none when the read fails.
    bytes.resize(limit);
    DWORD read = 0;
    if (!ReadFile(file.get(), &bytes[0], limit, &read, nullptr)) read = 0;
    bytes.resize(read);
    return bytes;
}

}  // namespace

void AddRefusals(const TModuleFindings& list, const std::wstring& path, std::vector<Finding>& findings) {
    std::string file;  // read again only to name a refused class
    // count can exceed capacity, while items has room for capacity entries only, so both bounds
    // are needed.
    for (uint32_t i = 0; i < list.count && i < list.capacity; ++i) {
        const TModuleFinding& finding = list.items[i];
        // Read at the first refused class and kept for later ones. If nothing could be read,
        // ClassAt finds no unit inside and the class is quoted as an empty name.
        if (finding.fault == mfControlClass && file.empty()) file = ReadStart(path, kMaxLanguageModuleSize);
        std::wstring what = finding.fault == mfControlClass
                                ? L"of class " + Quoted(ClassAt(file, finding.offset)) +
                                      L", which the plug-in's own dialog does not use"
                                : WhatOf(finding);
        // These four concern the file as a whole, or a resource that is absent or present more
        // than once, so no offset is added. For the others it shows where in the file to look.
        if (finding.fault != mfFileTooLarge && finding.fault != mfNoDosHeader && finding.fault != mfNoDialog &&
            finding.fault != mfSeveralLanguages)
            what += L" (at offset " + Hex(finding.offset) + L")";
        Error(findings, PlaceOf(finding), what, kOwnInstead);
    }
    // With a count of 20 and a capacity of 16, the loop reports 16 and this line adds "4 more
    // faults like these". The test must come first, as the unsigned subtraction would wrap round
    // if count were the smaller.
    if (list.count > list.capacity)
        Error(findings, L"file", Number(list.count - list.capacity) + L" more faults like these", kOwnInstead);
}
