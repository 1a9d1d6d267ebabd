#include "module_reader.h"

#include "template_reader.h"

namespace {

// Bounds of the walk, whatever the file claims; a translation has a handful
// of each. The platform's loader takes no more than 96 sections either.
constexpr uint32_t kMaxSections = 96;
constexpr uint32_t kMaxDirectories = 64;
constexpr uint32_t kMaxEntries = 1024;

constexpr uint32_t kNamed = 0xFFFFFFFFu;  // the id of a named entry
constexpr uint32_t kDialogType = 5;       // RT_DIALOG
constexpr uint32_t kStringType = 6;       // RT_STRING
constexpr uint32_t kStringBlockEntries = 16;

bool Overlap(uint32_t start, uint32_t length, uint32_t otherStart, uint32_t otherLength) noexcept {
    return length != 0 && otherLength != 0 && start < uint64_t(otherStart) + otherLength &&
           otherStart < uint64_t(start) + length;
}

struct TCheck {
    TByteView file;
    TModuleFindings* findings;
    bool refused;
    // Where the check is, for the findings (see TModuleFinding).
    uint32_t item;
    uint32_t id;
    uint8_t detail;
};

// Notes a finding at the current item. Returns whether to look on: only a
// caller with a list wants more than the first.
bool Found(TCheck& check, TModuleFault fault, uint32_t offset) noexcept {
    check.refused = true;
    TModuleFindings* list = check.findings;
    if (!list) return false;
    if (list->count < list->capacity)
        list->items[list->count] = TModuleFinding{fault, check.detail, offset, check.item, check.id};
    ++list->count;
    return true;
}

// Notes a finding past which nothing can be read.
bool Refuse(TCheck& check, TModuleFault fault, uint32_t offset) noexcept {
    Found(check, fault, offset);
    return false;
}

// --- Headers and sections -----------------------------------------------------------

// The resource directory as the platform finds it: the data directory's
// address and size, and its bytes, which lie inside the raw data of one
// section and so inside the file: every read of the walk is bounded by them.
struct TResourceArea {
    uint32_t rva;
    uint32_t size;
    uint32_t start;  // where the root lies in the file
    TByteView bytes;
};

// Whether a section's addresses hold `rva`. A section whose addresses pass
// 2^32 holds none: the platform's own sum of its address and size wraps, and
// it finds nothing there.
bool SectionHolds(uint32_t address, uint32_t length, uint32_t rva) noexcept {
    return length <= 0xFFFFFFFFu - address && rva >= address && rva - address < length;
}

bool CheckHeaders(TCheck& check, TResourceArea& area) noexcept {
    const TByteView& file = check.file;
    const uint32_t size = file.size;
    if (size > kMaxLanguageModuleSize) return Refuse(check, mfFileTooLarge, 0);
    if (!file.data || size < kDosHeaderSize || Read16(file, kDosMagic) != kDosMagicValue)
        return Refuse(check, mfNoDosHeader, 0);
    const uint32_t nt = Read32(file, kDosNewHeader);
    if (!Inside(nt, kNtOptionalHeader, size)) return Refuse(check, mfNtHeadersOutside, kDosNewHeader);
    if (Read32(file, nt + kNtSignature) != kNtSignatureValue) return Refuse(check, mfNoPeSignature, nt);
    const uint32_t sectionCount = Read16(file, nt + kNtSectionCount);
    const uint32_t optionalSize = Read16(file, nt + kNtOptionalSize);
    const uint32_t optional = nt + kNtOptionalHeader;
    if (!Inside(optional, optionalSize, size)) return Refuse(check, mfNtHeadersOutside, nt + kNtOptionalSize);
    // The data directories follow the 32-bit or the 64-bit fields.
    const uint32_t magic = optionalSize >= 2 ? Read16(file, optional + kOptionalMagic) : 0;
    const uint32_t directories = magic == kOptional32Magic   ? kOptional32Directories
                                 : magic == kOptional64Magic ? kOptional64Directories
                                                             : 0;
    if (directories == 0 || optionalSize < directories + (kResourceDataDirectory + 1) * kDataDirectorySize)
        return Refuse(check, mfUnknownOptionalHeader, optional);
    const uint32_t resourceEntry = optional + directories + kResourceDataDirectory * kDataDirectorySize;
    area.rva = Read32(file, resourceEntry + kDataDirectoryAddress);
    area.size = Read32(file, resourceEntry + kDataDirectoryLength);
    if (Read32(file, optional + directories - kOptionalDirectoryCount) < kResourceDataDirectory + 1 ||
        area.rva == 0)
        return Refuse(check, mfNoResources, resourceEntry);
    const uint32_t headersSize = Read32(file, optional + kOptionalHeadersSize);
    const uint32_t table = optional + optionalSize;
    if (sectionCount > kMaxSections || !Inside(table, sectionCount * kSectionHeaderSize, size))
        return Refuse(check, mfSectionTableOutside, nt + kNtSectionCount);

    // The platform turns an address into a file offset through the first
    // section whose raw data holds it. Sections that overlap would let it
    // choose another section than this check.
    bool sound = true;
    uint32_t sectionAddress = 0, rawSize = 0, rawStart = 0;
    bool found = false;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint32_t section = table + i * kSectionHeaderSize;
        const uint32_t address = Read32(file, section + kSectionAddress);
        const uint32_t length = Read32(file, section + kSectionRawSize);
        const uint32_t start = Read32(file, section + kSectionRawStart);
        check.item = i + 1;
        if (length != 0 && !Inside(start, length, size)) {
            sound = false;
            if (!Found(check, mfSectionOutsideFile, section)) return false;
        }
        for (uint32_t j = 0; j < i; ++j) {
            const uint32_t earlier = table + j * kSectionHeaderSize;
            if (Overlap(address, length, Read32(file, earlier + kSectionAddress),
                        Read32(file, earlier + kSectionRawSize))) {
                sound = false;
                if (!Found(check, mfSectionsOverlap, section)) return false;
                break;
            }
        }
        if (!found && SectionHolds(address, length, area.rva)) {
            found = true;
            sectionAddress = address;
            rawSize = length;
            rawStart = start;
        }
    }
    check.item = 0;
    if (!sound) return false;
    // Below SizeOfHeaders the platform reads the directory from the headers
    // instead of from a section. The directory must end inside the section's
    // raw data, which lies inside the file (checked above): the walk below
    // then never looks beyond the bytes it was given.
    if (!found || area.rva < headersSize || area.size < kDirectoryHeaderSize ||
        area.size > rawSize - (area.rva - sectionAddress))
        return Refuse(check, mfResourcesOutsideSection, resourceEntry);
    area.start = rawStart + (area.rva - sectionAddress);
    area.bytes = Slice(file, area.start, area.size);
    return true;
}

// --- The resource directory tree -------------------------------------------------

// Levels: 0 the types, 1 the names, 2 the languages, whose entries are data.
struct TWalk {
    TCheck* check;
    TResourceArea area;
    uint32_t walked[kMaxDirectories];
    uint32_t directories;
    uint32_t entries;
    uint32_t dialogs, dialogRva, dialogSize;
    uint32_t stringBlocks, stringsRva, stringsSize;
};

bool CheckDataEntry(TWalk& walk, uint32_t offset, uint32_t type, uint32_t name, uint32_t from) noexcept {
    TCheck& check = *walk.check;
    const TByteView& area = walk.area.bytes;
    if (!Inside(offset, kDataEntrySize, area.size)) return Found(check, mfDataEntryOutside, from);
    const uint32_t rva = Read32(area, offset + kDataEntryAddress);
    const uint32_t size = Read32(area, offset + kDataEntryLength);
    if (rva < walk.area.rva || !Inside(rva - walk.area.rva, size, area.size))
        return Found(check, mfDataOutside, walk.area.start + offset);
    if (name != 1) return true;
    if (type == kDialogType) {
        ++walk.dialogs;
        walk.dialogRva = rva;
        walk.dialogSize = size;
    } else if (type == kStringType) {
        ++walk.stringBlocks;
        walk.stringsRva = rva;
        walk.stringsSize = size;
    }
    return true;
}

// `offset` from the root; `from`: the file offset of the entry that leads here.
bool WalkDirectory(TWalk& walk, uint32_t offset, uint32_t level, uint32_t type, uint32_t name,
                   uint32_t from) noexcept {
    TCheck& check = *walk.check;
    const TByteView& area = walk.area.bytes;
    const uint32_t start = walk.area.start;
    check.item = level + 1;
    if (!Inside(offset, kDirectoryHeaderSize, area.size)) return Found(check, mfDirectoryOutside, from);
    for (uint32_t i = 0; i < walk.directories; ++i)
        if (walk.walked[i] == offset) return Found(check, mfDirectoryReachedTwice, from);
    if (walk.directories == kMaxDirectories) return Found(check, mfTooManyResources, from);
    walk.walked[walk.directories++] = offset;
    const uint32_t named = Read16(area, offset + kDirectoryNamedCount);
    const uint32_t count = named + Read16(area, offset + kDirectoryIdCount);
    if (count > kMaxEntries - walk.entries) return Found(check, mfTooManyResources, start + offset);
    walk.entries += count;
    const uint32_t entries = offset + kDirectoryHeaderSize;
    if (!Inside(entries, count * kDirectoryEntrySize, area.size))
        return Found(check, mfDirectoryOutside, start + offset);

    // The platform looks ids up by halving: they must rise. The walk below
    // moves the current item; each entry sets it again.
    bool anyId = false;
    uint32_t previousId = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t entry = entries + k * kDirectoryEntrySize;
        const uint32_t place = start + entry;
        const uint32_t entryName = Read32(area, entry + kEntryName);
        const uint32_t target = Read32(area, entry + kEntryTarget);
        const bool isNamed = (entryName & kEntryHighBit) != 0;
        const uint32_t id = isNamed ? kNamed : entryName;
        check.item = level + 1;
        check.id = isNamed ? 0 : id;
        if (isNamed != (k < named) && !Found(check, mfEntryOrder, place)) return false;
        if (isNamed) {
            // A counted name: its length, then that many UTF-16 units.
            const uint32_t text = entryName & ~kEntryHighBit;
            if ((!Inside(text, 2, area.size) || !Inside(text + 2, 2 * Read16(area, text), area.size)) &&
                !Found(check, mfNameOutside, place))
                return false;
        } else {
            if ((id > 0xFFFF || (anyId && id <= previousId)) && !Found(check, mfEntryOrder, place))
                return false;
            anyId = true;
            previousId = id;
        }
        const bool isDirectory = (target & kEntryHighBit) != 0;
        if (isDirectory != (level < 2)) {
            if (!Found(check, mfEntryKind, place)) return false;
        } else if (isDirectory) {
            if (!WalkDirectory(walk, target & ~kEntryHighBit, level + 1, level == 0 ? id : type,
                               level == 1 ? id : name, place))
                return false;
        } else if (!CheckDataEntry(walk, target, type, name, place)) {
            return false;
        }
    }
    return true;
}

// --- Dialog 1 ----------------------------------------------------------------------

// The classes of our own dialog (res/gen_quindle.rc): another class may not
// be registered, and then the dialog does not open.
const wchar_t* const kOwnClassNames[] = {L"button", L"edit", L"static", L"msctls_hotkey32",
                                         L"msctls_updown32", L"msctls_trackbar32"};
// Larger fonts make no dialog that fits a screen, and the platform takes
// minutes to draw sizes of thousands of points. 0x7FFF, which the platforms
// read differently (one reads no font fields after it), is far above.
constexpr uint16_t kMaxPointSize = 72;
constexpr uint16_t kButtonOrdinal = 0x0080;
constexpr uint16_t kStaticOrdinal = 0x0082;

// Class names match without regard to case, as the platform matches them.
bool NameIs(const TTemplateReader& in, const TTemplateName& name, const wchar_t* lower) noexcept {
    if (name.isOrdinal) return false;
    uint32_t i = 0;
    for (; lower[i]; ++i) {
        if (i == name.length) return false;
        wchar_t c = TemplateTextUnit(in, name, i);
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
        if (c != lower[i]) return false;
    }
    return i == name.length;
}

bool IsOwnClass(const TTemplateReader& in, const TTemplateName& windowClass) noexcept {
    if (windowClass.isOrdinal)
        return windowClass.ordinal >= kButtonOrdinal && windowClass.ordinal <= kStaticOrdinal;
    for (const wchar_t* name : kOwnClassNames)
        if (NameIs(in, windowClass, name)) return true;
    return false;
}

// A static of a picture kind loads the picture its title names from the
// module, through readers this check does not vouch for.
bool IsPictureStatic(const TTemplateReader& in, const TTemplateItem& item) noexcept {
    const bool isStatic = item.windowClass.isOrdinal ? item.windowClass.ordinal == kStaticOrdinal
                                                     : NameIs(in, item.windowClass, L"static");
    const uint32_t kind = item.style & kStaticKindMask;
    return isStatic && (kind == kStaticIcon || kind == kStaticBitmap || kind == kStaticEnhancedMetafile);
}

// Where a field starts: an ordinal's marker comes before its number.
uint32_t FieldStart(const TTemplateName& name) noexcept {
    return name.isOrdinal ? name.offset - 2 : name.offset;
}
uint32_t FieldEnd(const TTemplateName& name) noexcept {
    return name.isOrdinal ? name.offset + 2 : name.offset + 2 * (name.length + 1);
}

// The template ends before a field: which one goes into the finding.
bool EndsEarly(TCheck& check, const TTemplateReader& in, uint32_t offset) noexcept {
    check.detail = in.failedField;
    const bool goOn = Found(check, mfDialogEndsEarly, offset + in.failedAt);
    check.detail = 0;
    return goOn;
}

bool CheckDialog(TCheck& check, uint32_t offset, uint32_t size) noexcept {
    check.item = 0;
    check.id = 0;
    // Items align to 32 bits in memory, and this check aligns them from the
    // template's start: the two agree only for an aligned template.
    if (offset % 4 != 0) return Found(check, mfDialogMisaligned, offset);
    const TByteView dialog = Slice(check.file, offset, size);
    TTemplateReader in;
    BeginTemplate(in, dialog.data, dialog.size);
    TTemplateHeader header;
    if (!ReadTemplateHeader(in, header)) return EndsEarly(check, in, offset);
    if (!header.extended && header.style >> 16 == 0xFFFF && !Found(check, mfDialogVersion, offset))
        return false;
    if ((header.menu.isOrdinal || header.menu.length != 0) &&
        !Found(check, mfDialogMenu, offset + FieldStart(header.menu)))
        return false;
    if ((header.windowClass.isOrdinal || header.windowClass.length != 0) &&
        !Found(check, mfDialogClass, offset + FieldStart(header.windowClass)))
        return false;
    if (header.hasFont && header.pointSize > kMaxPointSize &&
        !Found(check, mfDialogFont, offset + FieldEnd(header.title)))
        return false;
    for (check.item = 1; check.item <= header.count; ++check.item) {
        TTemplateItem item;
        const bool read = ReadTemplateItem(in, header, item);
        check.id = item.id;
        if (!read) return EndsEarly(check, in, offset);
        if (!IsOwnClass(in, item.windowClass) &&
            !Found(check, mfControlClass, offset + FieldStart(item.windowClass)))
            return false;
        if (item.title.isOrdinal) {
            if (!Found(check, mfControlTitleOrdinal, offset + FieldStart(item.title))) return false;
        } else if (item.title.length != 0 && IsPictureStatic(in, item) &&
                   !Found(check, mfControlImageTitle, offset + item.title.offset)) {
            return false;
        }
        if (item.extraLength != 0 && !Found(check, mfControlCreationData, offset + FieldEnd(item.title)))
            return false;
    }
    return true;
}

// --- String block 1 ----------------------------------------------------------------

// Sixteen counted strings, each a length and that many UTF-16 units.
bool CheckStrings(TCheck& check, uint32_t offset, uint32_t size) noexcept {
    check.id = 0;
    const TByteView block = Slice(check.file, offset, size);
    uint32_t at = 0;
    for (check.item = 0; check.item < kStringBlockEntries; ++check.item) {
        if (!Inside(at, 2, block.size) || !Inside(at + 2, 2 * Read16(block, at), block.size))
            return Found(check, mfStringOutside, offset + at);
        at += 2 + 2 * Read16(block, at);
    }
    return true;
}

}  // namespace

bool CheckLanguageModule(const uint8_t* bytes, uint32_t size, TModuleFindings* findings,
                         TModuleResources* resources) noexcept {
    if (resources) *resources = TModuleResources{};
    TCheck check = {TByteView{bytes, size}, findings, false, 0, 0, 0};
    TWalk walk = {};
    walk.check = &check;
    if (!CheckHeaders(check, walk.area)) return false;
    if (!WalkDirectory(walk, 0, 0, kNamed, kNamed, walk.area.start) || check.refused) return false;

    const uint32_t root = walk.area.start;
    const uint32_t dialog = root + (walk.dialogRva - walk.area.rva);
    const uint32_t strings = root + (walk.stringsRva - walk.area.rva);
    check.item = 0;
    check.id = kDialogType;
    if (walk.dialogs == 0 && !Found(check, mfNoDialog, root)) return false;
    if (walk.dialogs > 1 && !Found(check, mfSeveralLanguages, root)) return false;
    check.id = kStringType;
    if (walk.stringBlocks > 1 && !Found(check, mfSeveralLanguages, root)) return false;
    if (walk.dialogs == 1 && !CheckDialog(check, dialog, walk.dialogSize)) return false;
    if (walk.stringBlocks == 1 && !CheckStrings(check, strings, walk.stringsSize)) return false;
    if (check.refused) return false;
    if (resources) {
        *resources = TModuleResources{dialog, walk.dialogSize, walk.stringBlocks ? strings : 0,
                                      walk.stringBlocks ? walk.stringsSize : 0};
    }
    return true;
}

bool StringBlockEntry(const uint8_t* bytes, const TModuleResources& resources, uint32_t index, uint32_t& offset,
                      uint32_t& length) noexcept {
    if (!bytes || resources.stringsSize == 0 || index >= kStringBlockEntries) return false;
    // The block passed the check: every entry lies inside it.
    const TByteView block = {bytes + resources.stringsOffset, resources.stringsSize};
    uint32_t at = 0;
    for (uint32_t entry = 0; entry < index; ++entry) at += 2 + 2 * Read16(block, at);
    length = Read16(block, at);
    offset = resources.stringsOffset + at + 2;
    return true;
}
