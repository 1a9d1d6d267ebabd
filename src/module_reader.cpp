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

struct TCheck {
    TByteView file;
    TModuleFindings* findings;
    bool refused;
    // Where the check is, for the findings (see TModuleFinding).
    uint32_t item;
    uint32_t id;
    uint8_t detail;
};

// Notes a finding at the current item, and tells whether the check goes on
// after it: only a caller with a list wants more than the first.
bool ContinuesAfter(TCheck& check, TModuleFault fault, uint32_t offset) noexcept {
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
    ContinuesAfter(check, fault, offset);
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

// Where the headers' fields lie in the file.
struct THeaders {
    uint32_t nt;
    uint32_t optional;
    uint32_t optionalSize;
    uint32_t sectionCount;
    uint32_t sectionTable;
    uint32_t headersSize;    // SizeOfHeaders
    uint32_t resourceEntry;  // the data directory's entry for the resources
};

// The section whose raw data the platform reads the resources from.
struct TSection {
    bool found;
    uint32_t address;
    uint32_t rawSize;
    uint32_t rawStart;
};

bool Overlap(uint32_t start, uint32_t length, uint32_t otherStart, uint32_t otherLength) noexcept {
    return length != 0 && otherLength != 0 && start < uint64_t(otherStart) + otherLength &&
           otherStart < uint64_t(start) + length;
}

// Whether a section's addresses hold `rva`. A section whose addresses pass
// 2^32 holds none: the platform's own sum of its address and size wraps, and
// it finds nothing there.
bool SectionHolds(uint32_t address, uint32_t length, uint32_t rva) noexcept {
    return length <= 0xFFFFFFFFu - address && rva >= address && rva - address < length;
}

// The DOS header and the NT headers, up to the optional header's bytes.
bool CheckNtHeaders(TCheck& check, THeaders& headers) noexcept {
    const TByteView& file = check.file;
    const uint32_t size = file.size;
    if (size > kMaxLanguageModuleSize) return Refuse(check, mfFileTooLarge, 0);
    if (!file.data || size < kDosHeaderSize || Read16(file, kDosMagic) != kDosMagicValue)
        return Refuse(check, mfNoDosHeader, 0);
    const uint32_t nt = Read32(file, kDosNewHeader);
    if (!Inside(nt, kNtOptionalHeader, size)) return Refuse(check, mfNtHeadersOutside, kDosNewHeader);
    if (Read32(file, nt + kNtSignature) != kNtSignatureValue) return Refuse(check, mfNoPeSignature, nt);
    headers.nt = nt;
    headers.sectionCount = Read16(file, nt + kNtSectionCount);
    headers.optionalSize = Read16(file, nt + kNtOptionalSize);
    headers.optional = nt + kNtOptionalHeader;
    if (!Inside(headers.optional, headers.optionalSize, size))
        return Refuse(check, mfNtHeadersOutside, nt + kNtOptionalSize);
    return true;
}

// The optional header: the resources' data directory and the section table.
bool CheckOptionalHeader(TCheck& check, THeaders& headers, TResourceArea& area) noexcept {
    const TByteView& file = check.file;
    const uint32_t optional = headers.optional, optionalSize = headers.optionalSize;
    // The data directories follow the 32-bit or the 64-bit fields.
    const uint32_t magic = optionalSize >= 2 ? Read16(file, optional + kOptionalMagic) : 0;
    const uint32_t directories = magic == kOptional32Magic   ? kOptional32Directories
                                 : magic == kOptional64Magic ? kOptional64Directories
                                                             : 0;
    if (directories == 0 || optionalSize < directories + (kResourceDataDirectory + 1) * kDataDirectorySize)
        return Refuse(check, mfUnknownOptionalHeader, optional);
    headers.resourceEntry = optional + directories + kResourceDataDirectory * kDataDirectorySize;
    area.rva = Read32(file, headers.resourceEntry + kDataDirectoryAddress);
    area.size = Read32(file, headers.resourceEntry + kDataDirectoryLength);
    if (Read32(file, optional + directories - kOptionalDirectoryCount) < kResourceDataDirectory + 1 ||
        area.rva == 0)
        return Refuse(check, mfNoResources, headers.resourceEntry);
    headers.headersSize = Read32(file, optional + kOptionalHeadersSize);
    headers.sectionTable = optional + optionalSize;
    if (headers.sectionCount > kMaxSections ||
        !Inside(headers.sectionTable, headers.sectionCount * kSectionHeaderSize, file.size))
        return Refuse(check, mfSectionTableOutside, headers.nt + kNtSectionCount);
    return true;
}

bool OverlapsAnEarlierSection(const TByteView& file, const THeaders& headers, uint32_t index, uint32_t address,
                              uint32_t length) noexcept {
    for (uint32_t j = 0; j < index; ++j) {
        const uint32_t earlier = headers.sectionTable + j * kSectionHeaderSize;
        if (Overlap(address, length, Read32(file, earlier + kSectionAddress), Read32(file, earlier + kSectionRawSize)))
            return true;
    }
    return false;
}

// Every section's raw data lies in the file. The platform turns an address
// into a file offset through the first section whose raw data holds it:
// sections that overlap would let it choose another section than this check.
bool CheckSections(TCheck& check, const THeaders& headers, uint32_t rva, TSection& holder) noexcept {
    const TByteView& file = check.file;
    bool sound = true;
    for (uint32_t i = 0; i < headers.sectionCount; ++i) {
        const uint32_t section = headers.sectionTable + i * kSectionHeaderSize;
        const uint32_t address = Read32(file, section + kSectionAddress);
        const uint32_t length = Read32(file, section + kSectionRawSize);
        const uint32_t start = Read32(file, section + kSectionRawStart);
        check.item = i + 1;
        if (length != 0 && !Inside(start, length, file.size)) {
            sound = false;
            if (!ContinuesAfter(check, mfSectionOutsideFile, section)) return false;
        }
        if (OverlapsAnEarlierSection(file, headers, i, address, length)) {
            sound = false;
            if (!ContinuesAfter(check, mfSectionsOverlap, section)) return false;
        }
        if (!holder.found && SectionHolds(address, length, rva)) holder = TSection{true, address, length, start};
    }
    check.item = 0;
    return sound;
}

// Below SizeOfHeaders the platform reads the directory from the headers
// instead of from a section. The directory must end inside the section's raw
// data, which lies inside the file (CheckSections): the walk then never looks
// beyond the bytes it was given.
bool PlaceResources(TCheck& check, const THeaders& headers, const TSection& section, TResourceArea& area) noexcept {
    if (!section.found || area.rva < headers.headersSize || area.size < kDirectoryHeaderSize ||
        area.size > section.rawSize - (area.rva - section.address))
        return Refuse(check, mfResourcesOutsideSection, headers.resourceEntry);
    area.start = section.rawStart + (area.rva - section.address);
    area.bytes = Slice(check.file, area.start, area.size);
    return true;
}

bool CheckHeaders(TCheck& check, TResourceArea& area) noexcept {
    THeaders headers = {};
    TSection section = {};
    return CheckNtHeaders(check, headers) && CheckOptionalHeader(check, headers, area) &&
           CheckSections(check, headers, area.rva, section) && PlaceResources(check, headers, section, area);
}

// --- The resource directory tree -------------------------------------------------

struct TWalk {
    TCheck* check;
    TResourceArea area;
    uint32_t walked[kMaxDirectories];
    uint32_t directories;
    uint32_t entries;
    uint32_t dialogs, dialogRva, dialogSize;
    uint32_t stringBlocks, stringsRva, stringsSize;
    // A resource named by a name of no characters: what the platform loads
    // for a picture control whose title is empty.
    bool emptyName;
};

// A directory of the tree: its level (0 the types, 1 the names, 2 the
// languages, whose entries are data) and the type and name above it.
struct TLevel {
    uint32_t level;
    uint32_t type;
    uint32_t name;
};

// The ids of a directory's entries so far: the platform looks them up by
// halving, so they must rise.
struct TIdOrder {
    bool any;
    uint32_t previous;
};

bool CheckDataEntry(TWalk& walk, uint32_t offset, uint32_t type, uint32_t name, uint32_t from) noexcept {
    TCheck& check = *walk.check;
    const TByteView& area = walk.area.bytes;
    if (!Inside(offset, kDataEntrySize, area.size)) return ContinuesAfter(check, mfDataEntryOutside, from);
    const uint32_t rva = Read32(area, offset + kDataEntryAddress);
    const uint32_t size = Read32(area, offset + kDataEntryLength);
    if (rva < walk.area.rva || !Inside(rva - walk.area.rva, size, area.size))
        return ContinuesAfter(check, mfDataOutside, walk.area.start + offset);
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

// A counted name (its length, then that many UTF-16 units) inside the
// directory. A name of no characters is noted where it names a resource.
bool CheckEntryName(TWalk& walk, uint32_t text, uint32_t level, uint32_t at) noexcept {
    const TByteView& area = walk.area.bytes;
    if (!Inside(text, 2, area.size) || !Inside(text + 2, 2 * Read16(area, text), area.size))
        return ContinuesAfter(*walk.check, mfNameOutside, at);
    if (level == 1 && Read16(area, text) == 0) walk.emptyName = true;
    return true;
}

bool CheckEntryId(TCheck& check, uint32_t id, TIdOrder& order, uint32_t at) noexcept {
    const bool inOrder = id <= 0xFFFF && !(order.any && id <= order.previous);
    order = TIdOrder{true, id};
    return inOrder || ContinuesAfter(check, mfEntryOrder, at);
}

// A directory's header: inside the directory, not walked before, within the
// bounds of the walk. The fault it breaks, if any, and where to place it;
// else its count of entries and how many of them come named first.
TModuleFault EnterDirectory(TWalk& walk, uint32_t offset, uint32_t from, uint32_t& named, uint32_t& count,
                            uint32_t& at) noexcept {
    const TByteView& area = walk.area.bytes;
    at = from;
    if (!Inside(offset, kDirectoryHeaderSize, area.size)) return mfDirectoryOutside;
    for (uint32_t i = 0; i < walk.directories; ++i)
        if (walk.walked[i] == offset) return mfDirectoryReachedTwice;
    if (walk.directories == kMaxDirectories) return mfTooManyResources;
    walk.walked[walk.directories++] = offset;
    named = Read16(area, offset + kDirectoryNamedCount);
    count = named + Read16(area, offset + kDirectoryIdCount);
    at = walk.area.start + offset;
    // The bound is on all entries of the tree together.
    if (count > kMaxEntries - walk.entries) return mfTooManyResources;
    walk.entries += count;
    if (!Inside(offset + kDirectoryHeaderSize, count * kDirectoryEntrySize, area.size)) return mfDirectoryOutside;
    return mfNone;
}

bool WalkDirectory(TWalk& walk, uint32_t offset, const TLevel& level, uint32_t from) noexcept;

// Entry `entry` (from the root) of a directory at `level`, and what it leads to.
bool WalkEntry(TWalk& walk, uint32_t entry, bool namedPlace, const TLevel& level, TIdOrder& order) noexcept {
    TCheck& check = *walk.check;
    const TByteView& area = walk.area.bytes;
    const uint32_t at = walk.area.start + entry;
    const uint32_t entryName = Read32(area, entry + kEntryName);
    const uint32_t target = Read32(area, entry + kEntryTarget);
    const bool isNamed = (entryName & kEntryHighBit) != 0;
    const uint32_t id = isNamed ? kNamed : entryName;
    // The walk below moves the current item; each entry sets it again.
    check.item = level.level + 1;
    check.id = isNamed ? 0 : id;
    if (isNamed != namedPlace && !ContinuesAfter(check, mfEntryOrder, at)) return false;
    if (!(isNamed ? CheckEntryName(walk, entryName & ~kEntryHighBit, level.level, at)
                  : CheckEntryId(check, id, order, at)))
        return false;
    const bool isDirectory = (target & kEntryHighBit) != 0;
    if (isDirectory != (level.level < 2)) return ContinuesAfter(check, mfEntryKind, at);
    if (!isDirectory) return CheckDataEntry(walk, target, level.type, level.name, at);
    const TLevel below = {level.level + 1, level.level == 0 ? id : level.type, level.level == 1 ? id : level.name};
    return WalkDirectory(walk, target & ~kEntryHighBit, below, at);
}

// `offset` from the root; `from`: the file offset of the entry that leads here.
bool WalkDirectory(TWalk& walk, uint32_t offset, const TLevel& level, uint32_t from) noexcept {
    TCheck& check = *walk.check;
    check.item = level.level + 1;
    uint32_t named = 0, count = 0, at = 0;
    const TModuleFault fault = EnterDirectory(walk, offset, from, named, count, at);
    if (fault != mfNone) return ContinuesAfter(check, fault, at);
    TIdOrder order = {false, 0};
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t entry = offset + kDirectoryHeaderSize + k * kDirectoryEntrySize;
        if (!WalkEntry(walk, entry, k < named, level, order)) return false;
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

// A static of a picture kind loads, as the platform builds it, the picture
// its title names from the module: a bitmap, an icon group or a cursor group
// by that name, and an empty title names a resource named by a name of no
// characters. This check reads no pictures, so such a title may name none.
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
    const bool goOn = ContinuesAfter(check, mfDialogEndsEarly, offset + in.failedAt);
    check.detail = 0;
    return goOn;
}

// The dialog's own fields, up to its controls.
bool CheckDialogHeader(TCheck& check, const TTemplateHeader& header, uint32_t offset) noexcept {
    if (!header.extended && header.style >> 16 == 0xFFFF && !ContinuesAfter(check, mfDialogVersion, offset))
        return false;
    if ((header.menu.isOrdinal || header.menu.length != 0) &&
        !ContinuesAfter(check, mfDialogMenu, offset + FieldStart(header.menu)))
        return false;
    if ((header.windowClass.isOrdinal || header.windowClass.length != 0) &&
        !ContinuesAfter(check, mfDialogClass, offset + FieldStart(header.windowClass)))
        return false;
    return !(header.hasFont && header.pointSize > kMaxPointSize) ||
           ContinuesAfter(check, mfDialogFont, offset + FieldEnd(header.title));
}

// A control's title given as a text: what a picture static loads by it, and
// its length; `text` adds up the units of the controls' texts.
bool CheckControlText(TCheck& check, const TTemplateReader& in, const TTemplateItem& item, uint32_t offset,
                      bool emptyNameInModule, uint32_t& text) noexcept {
    const TTemplateName& title = item.title;
    if (IsPictureStatic(in, item)) {
        if (title.length != 0 && !ContinuesAfter(check, mfControlImageTitle, offset + title.offset)) return false;
        if (title.length == 0 && emptyNameInModule &&
            !ContinuesAfter(check, mfControlImageFound, offset + title.offset))
            return false;
    }
    text += title.length;
    return title.length <= kMaxControlText || ContinuesAfter(check, mfControlTextTooLong, offset + title.offset);
}

bool CheckControl(TCheck& check, const TTemplateReader& in, const TTemplateItem& item, uint32_t offset,
                  bool emptyNameInModule, uint32_t& text) noexcept {
    if (!IsOwnClass(in, item.windowClass) &&
        !ContinuesAfter(check, mfControlClass, offset + FieldStart(item.windowClass)))
        return false;
    if (item.title.isOrdinal) {
        if (!ContinuesAfter(check, mfControlTitleOrdinal, offset + FieldStart(item.title))) return false;
    } else if (!CheckControlText(check, in, item, offset, emptyNameInModule, text)) {
        return false;
    }
    return item.extraLength == 0 || ContinuesAfter(check, mfControlCreationData, offset + FieldEnd(item.title));
}

bool CheckDialog(TCheck& check, uint32_t offset, uint32_t size, bool emptyNameInModule) noexcept {
    check.item = 0;
    check.id = 0;
    // Items align to 32 bits in memory, and this check aligns them from the
    // template's start: the two agree only for an aligned template.
    if (offset % 4 != 0) return ContinuesAfter(check, mfDialogMisaligned, offset);
    const TByteView dialog = Slice(check.file, offset, size);
    TTemplateReader in;
    BeginTemplate(in, dialog.data, dialog.size);
    TTemplateHeader header;
    if (!ReadTemplateHeader(in, header)) return EndsEarly(check, in, offset);
    if (!CheckDialogHeader(check, header, offset)) return false;
    if (header.count > kMaxDialogControls)
        return ContinuesAfter(check, mfDialogTooManyControls, offset + header.countOffset);
    uint32_t text = 0;
    for (check.item = 1; check.item <= header.count; ++check.item) {
        TTemplateItem item;
        const bool read = ReadTemplateItem(in, header, item);
        check.id = item.id;
        if (!read) return EndsEarly(check, in, offset);
        if (!CheckControl(check, in, item, offset, emptyNameInModule, text)) return false;
    }
    check.item = 0;
    check.id = 0;
    return text <= kMaxDialogText || ContinuesAfter(check, mfDialogTextTooLong, offset);
}

// --- String block 1 ----------------------------------------------------------------

// Sixteen counted strings, each a length and that many UTF-16 units.
bool CheckStrings(TCheck& check, uint32_t offset, uint32_t size) noexcept {
    check.id = 0;
    const TByteView block = Slice(check.file, offset, size);
    uint32_t at = 0;
    for (check.item = 0; check.item < kStringBlockEntries; ++check.item) {
        if (!Inside(at, 2, block.size) || !Inside(at + 2, 2 * Read16(block, at), block.size))
            return ContinuesAfter(check, mfStringOutside, offset + at);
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
    const TLevel types = {0, kNamed, kNamed};
    if (!WalkDirectory(walk, 0, types, walk.area.start) || check.refused) return false;

    const uint32_t root = walk.area.start;
    const uint32_t dialog = root + (walk.dialogRva - walk.area.rva);
    const uint32_t strings = root + (walk.stringsRva - walk.area.rva);
    check.item = 0;
    check.id = kDialogType;
    if (walk.dialogs == 0 && !ContinuesAfter(check, mfNoDialog, root)) return false;
    if (walk.dialogs > 1 && !ContinuesAfter(check, mfSeveralLanguages, root)) return false;
    check.id = kStringType;
    if (walk.stringBlocks > 1 && !ContinuesAfter(check, mfSeveralLanguages, root)) return false;
    if (walk.dialogs == 1 && !CheckDialog(check, dialog, walk.dialogSize, walk.emptyName)) return false;
    if (walk.stringBlocks == 1 && !CheckStrings(check, strings, walk.stringsSize)) return false;
    if (check.refused) return false;
    if (resources) {
        *resources = TModuleResources{dialog, walk.dialogSize, walk.stringBlocks ? strings : 0,
                                      walk.stringBlocks ? walk.stringsSize : 0, root, walk.area.size, walk.area.rva};
    }
    return true;
}
