#include "module_builder.h"

#include <algorithm>
#include <map>

#include "module_bytes.h"

namespace {

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kOptionalSize = kOptional32Directories + 16 * kDataDirectorySize;

uint32_t Align(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

void Grow(std::string& bytes, uint32_t size) {
    if (bytes.size() < size) bytes.resize(size, '\0');
}

// Named entries come first, by their text; then ids, rising.
struct TNameKey {
    bool named;
    std::u16string text;
    uint32_t id;
    bool operator<(const TNameKey& other) const {
        if (named != other.named) return named;
        return named ? text < other.text : id < other.id;
    }
};

bool IsNamed(const TResource& resource) { return !resource.nameText.empty() || resource.emptyName; }

void PutText(std::string& bytes, uint32_t offset, const std::u16string& text) {
    Put16(bytes, offset, static_cast<uint32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) Put16(bytes, offset + 2 + 2 * static_cast<uint32_t>(i), text[i]);
}

// A resource directory of `count` entries at `offset`, the first `named` of them named.
void PutDirectoryHeader(std::string& bytes, uint32_t offset, uint32_t named, uint32_t count) {
    Put16(bytes, offset + kDirectoryNamedCount, named);
    Put16(bytes, offset + kDirectoryIdCount, count - named);
}

void PutEntry(std::string& bytes, uint32_t offset, uint32_t name, uint32_t target) {
    Put32(bytes, offset + kEntryName, name);
    Put32(bytes, offset + kEntryTarget, target);
}

// Where the parts of a resource directory lie, from offset 0: the
// directories (the root, the types' name directories, the names' language
// directories), the names, the data entries, the data.
struct TDirectoryLayout {
    using TLanguages = std::map<uint32_t, size_t>;  // language -> resource index
    std::map<uint32_t, std::map<TNameKey, TLanguages>> types;
    std::map<uint32_t, uint32_t> nameDirectory;                           // type -> offset
    std::map<std::pair<uint32_t, TNameKey>, uint32_t> languageDirectory;  // (type, name) -> offset
    std::vector<uint32_t> nameAt, entryAt, dataAt;                        // by resource
    uint32_t size = 0;
};

uint32_t DirectorySize(size_t entries) {
    return kDirectoryHeaderSize + kDirectoryEntrySize * static_cast<uint32_t>(entries);
}

// The directories first, each type's before the names' of all types.
void LayOutDirectories(TDirectoryLayout& layout) {
    uint32_t& at = layout.size;
    at = DirectorySize(layout.types.size());
    for (const auto& type : layout.types) {
        layout.nameDirectory[type.first] = at;
        at += DirectorySize(type.second.size());
    }
    for (const auto& type : layout.types)
        for (const auto& name : type.second) {
            layout.languageDirectory[{type.first, name.first}] = at;
            at += DirectorySize(name.second.size());
        }
}

// The names after the directories, or with `namesLast` after the data.
TDirectoryLayout LayOutDirectory(const std::vector<TResource>& resources, bool namesLast) {
    TDirectoryLayout layout;
    for (size_t i = 0; i < resources.size(); ++i) {
        const TResource& r = resources[i];
        layout.types[r.type][TNameKey{IsNamed(r), r.nameText, IsNamed(r) ? 0 : r.name}][r.language] = i;
    }
    LayOutDirectories(layout);
    uint32_t& at = layout.size;
    layout.nameAt.assign(resources.size(), 0);
    auto placeNames = [&]() {
        for (size_t i = 0; i < resources.size(); ++i) {
            if (!IsNamed(resources[i])) continue;
            layout.nameAt[i] = at;
            at += 2 + 2 * static_cast<uint32_t>(resources[i].nameText.size());
        }
    };
    if (!namesLast) {
        placeNames();
        at = Align(at, 4);
    }
    layout.entryAt.resize(resources.size());
    layout.dataAt.resize(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        layout.entryAt[i] = at;
        at += kDataEntrySize;
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        layout.dataAt[i] = at;
        at = Align(at + static_cast<uint32_t>(resources[i].data.size()), 4);
    }
    if (!resources.empty()) at = layout.dataAt.back() + static_cast<uint32_t>(resources.back().data.size());
    if (namesLast) placeNames();
    // Names of one resource's several languages share the first one's text.
    for (size_t i = 0; i < resources.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (IsNamed(resources[i]) && IsNamed(resources[j]) && resources[i].nameText == resources[j].nameText)
                layout.nameAt[i] = layout.nameAt[j];
    return layout;
}

// The root, each type's directory of names and each name's of languages.
void PutDirectories(std::string& bytes, const TDirectoryLayout& layout) {
    PutDirectoryHeader(bytes, 0, 0, static_cast<uint32_t>(layout.types.size()));
    uint32_t typeEntry = kDirectoryHeaderSize;
    for (const auto& type : layout.types) {
        const uint32_t names = layout.nameDirectory.at(type.first);
        PutEntry(bytes, typeEntry, type.first, kEntryHighBit | names);
        typeEntry += kDirectoryEntrySize;
        uint32_t named = 0;
        for (const auto& name : type.second) named += name.first.named;
        PutDirectoryHeader(bytes, names, named, static_cast<uint32_t>(type.second.size()));
        uint32_t nameEntry = names + kDirectoryHeaderSize;
        for (const auto& name : type.second) {
            const uint32_t languages = layout.languageDirectory.at({type.first, name.first});
            const size_t first = name.second.begin()->second;
            PutEntry(bytes, nameEntry, name.first.named ? kEntryHighBit | layout.nameAt[first] : name.first.id,
                     kEntryHighBit | languages);
            nameEntry += kDirectoryEntrySize;
            PutDirectoryHeader(bytes, languages, 0, static_cast<uint32_t>(name.second.size()));
            uint32_t languageEntry = languages + kDirectoryHeaderSize;
            for (const auto& language : name.second) {
                PutEntry(bytes, languageEntry, language.first, layout.entryAt[language.second]);
                languageEntry += kDirectoryEntrySize;
            }
        }
    }
}

// The resource directory, laid out from offset 0 (TDirectoryLayout). `rva`
// and `base` are the address and the file offset it will lie at.
std::string ResourceDirectory(const std::vector<TResource>& resources, uint32_t rva, uint32_t base,
                              bool namesLast, TBuiltModule& built) {
    const TDirectoryLayout layout = LayOutDirectory(resources, namesLast);
    std::string bytes(layout.size, '\0');
    PutDirectories(bytes, layout);
    built.data.assign(resources.size(), 0);
    built.names.assign(resources.size(), 0);
    for (size_t i = 0; i < resources.size(); ++i) {
        if (IsNamed(resources[i])) {
            PutText(bytes, layout.nameAt[i], resources[i].nameText);
            built.names[i] = base + layout.nameAt[i];
        }
        Put32(bytes, layout.entryAt[i] + kDataEntryAddress, rva + layout.dataAt[i]);
        Put32(bytes, layout.entryAt[i] + kDataEntryLength, static_cast<uint32_t>(resources[i].data.size()));
        bytes.replace(layout.dataAt[i], resources[i].data.size(), resources[i].data);
        built.data[i] = base + layout.dataAt[i];
    }
    return bytes;
}

void PutSection(std::string& bytes, uint32_t header, const char* name, uint32_t address, uint32_t rawSize,
                uint32_t rawStart) {
    for (uint32_t i = 0; name[i] && i < 8; ++i) bytes[header + kSectionName + i] = name[i];
    Put32(bytes, header + kSectionVirtualSize, rawSize ? rawSize : kPage);
    Put32(bytes, header + kSectionAddress, address);
    Put32(bytes, header + kSectionRawSize, rawSize);
    Put32(bytes, header + kSectionRawStart, rawStart);
    Put32(bytes, header + kSectionFlags, 0x40000040);  // initialised data, readable
}

}  // namespace

void Put16(std::string& bytes, uint32_t offset, uint32_t value) {
    Grow(bytes, offset + 2);
    bytes[offset] = static_cast<char>(value);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, uint32_t offset, uint32_t value) {
    Put16(bytes, offset, value & 0xFFFF);
    Put16(bytes, offset + 2, value >> 16);
}

TBuiltModule BuildModule(const std::vector<TResource>& resources, const TModuleOptions& options) {
    TBuiltModule built;
    std::string& b = built.bytes;
    const uint32_t sections = options.emptySectionsBefore + 1;
    built.ntHeaders = kDosHeaderSize;
    built.optionalHeader = built.ntHeaders + kNtOptionalHeader;
    const uint32_t table = built.optionalHeader + kOptionalSize;
    const uint32_t headersSize = Align(table + sections * kSectionHeaderSize, kFileAlignment);
    Grow(b, headersSize);
    Put16(b, kDosMagic, kDosMagicValue);
    Put32(b, kDosNewHeader, built.ntHeaders);
    Put32(b, built.ntHeaders + kNtSignature, kNtSignatureValue);
    Put16(b, built.ntHeaders + 4, 0x14C);  // i386
    Put16(b, built.ntHeaders + kNtSectionCount, sections);
    Put16(b, built.ntHeaders + kNtOptionalSize, kOptionalSize);
    Put16(b, built.ntHeaders + 22, 0x2102);  // a 32-bit DLL
    const uint32_t o = built.optionalHeader;
    Put16(b, o + kOptionalMagic, kOptional32Magic);
    Put32(b, o + 28, 0x10000000);  // image base
    Put32(b, o + 32, kPage);       // section alignment
    Put32(b, o + 36, kFileAlignment);
    Put16(b, o + 40, 4);           // operating system version
    Put16(b, o + 48, 4);           // subsystem version
    Put32(b, o + kOptionalHeadersSize, headersSize);
    Put16(b, o + 68, 2);           // the graphical subsystem
    Put32(b, o + kOptional32Directories - kOptionalDirectoryCount, 16);

    for (uint32_t i = 0; i < options.emptySectionsBefore; ++i)
        PutSection(b, table + i * kSectionHeaderSize, ".empty", kPage * (i + 1), 0, 0);
    const uint32_t address = options.resourceAddress ? options.resourceAddress : kPage * sections;
    const std::string directory = ResourceDirectory(resources, address, headersSize, options.namesLast, built);
    const uint32_t size = static_cast<uint32_t>(directory.size());
    built.resourceSectionHeader = table + options.emptySectionsBefore * kSectionHeaderSize;
    PutSection(b, built.resourceSectionHeader, ".rsrc", address, size, headersSize);
    built.resourceDataDirectory = o + kOptional32ResourceEntry;
    Put32(b, built.resourceDataDirectory + kDataDirectoryAddress, address);
    Put32(b, built.resourceDataDirectory + kDataDirectoryLength, size);
    Put32(b, o + 56, address + Align(size, kPage));  // the image's size
    built.root = headersSize;
    b += directory;
    return built;
}

std::string MakeDialog(const std::vector<TControl>& controls) {
    std::string t;
    auto word = [&](uint32_t value) { Put16(t, static_cast<uint32_t>(t.size()), value); };
    auto dword = [&](uint32_t value) { Put32(t, static_cast<uint32_t>(t.size()), value); };
    auto text = [&](const std::u16string& units) {
        for (char16_t unit : units) word(unit);
        word(0);
    };
    word(1);
    word(0xFFFF);
    dword(0);                                   // help id
    dword(0);                                   // extended style
    dword(0x80C800C0u | kDialogSetFont);        // a popup with a caption and a system menu
    word(static_cast<uint32_t>(controls.size()));
    for (uint32_t value : {0u, 0u, 200u, 100u}) word(value);
    word(0);                                    // no menu
    word(0);                                    // the standard class
    text(u"Quindle");
    word(8);                                    // points
    word(400);                                  // weight
    word(0);                                    // italic and character set
    text(u"MS Shell Dlg");
    for (const TControl& control : controls) {
        t.resize(Align(static_cast<uint32_t>(t.size()), 4), '\0');
        dword(0);                               // help id
        dword(0);                               // extended style
        dword(0x50000000u | control.style);     // a visible child
        for (uint32_t value : {10u, 10u, 50u, 14u}) word(value);
        dword(control.id);
        word(0xFFFF);
        word(control.classOrdinal);
        for (char16_t unit : control.title) word(unit);
        // A number is two units; a text ends with its zero.
        if (control.title.empty() || control.title[0] != 0xFFFF) word(0);
        word(0);                                // no creation data
    }
    return t;
}

std::string MakeStringBlock(const std::vector<std::u16string>& entries) {
    std::string block;
    for (size_t i = 0; i < 16; ++i) {
        const std::u16string text = i < entries.size() ? entries[i] : std::u16string();
        PutText(block, static_cast<uint32_t>(block.size()), text);
    }
    return block;
}

std::vector<TResource> SoundTranslation() {
    return {
        {5, 1, u"", 1033, MakeDialog({{1, 0x0080, u"OK"}})},
        {6, 1, u"", 1033, MakeStringBlock({u"%s v%s", u"Made by %s", u"Built %.2d:%.2d:%.2d %.2d/%.2d/%.4d"})},
    };
}

std::string WrappedSectionModule(TWrapVariant variant) {
    constexpr uint32_t kSectionAddressNearTop = 0xFFFFFE00;
    if (variant == wvSoundTree) {
        // The directory keeps its address (0x1000) and moves 0x1200 bytes
        // into the section's raw data, whose start moves below 2^32.
        constexpr uint32_t kLead = 0x1200;
        TBuiltModule built = BuildModule(SoundTranslation());
        std::string& b = built.bytes;
        const uint32_t section = built.resourceSectionHeader;
        b.insert(built.root, kLead, '\0');
        Put32(b, section + kSectionAddress, Read32(TByteView{reinterpret_cast<const uint8_t*>(b.data()),
                                                             static_cast<uint32_t>(b.size())},
                                                   built.resourceDataDirectory) - kLead);
        Put32(b, section + kSectionRawSize, static_cast<uint32_t>(b.size()) - built.root);
        Put32(b, section + kSectionVirtualSize, static_cast<uint32_t>(b.size()) - built.root);
        return b;
    }
    constexpr uint32_t kAddressBelow = 0x400;  // 0x600 from the section's start, modulo 2^32
    constexpr uint32_t kRoot = 0x600;
    const uint32_t rawSize = variant == wvEndRead ? kRoot + kDirectoryHeaderSize : 0x1000;
    TBuiltModule built = BuildModule(SoundTranslation());
    std::string& b = built.bytes;
    b.resize(built.root + rawSize, '\0');
    std::fill(b.begin() + built.root, b.end(), '\0');
    const uint32_t section = built.resourceSectionHeader;
    Put32(b, section + kSectionAddress, kSectionAddressNearTop);
    Put32(b, section + kSectionVirtualSize, rawSize);
    Put32(b, section + kSectionRawSize, rawSize);
    Put32(b, built.optionalHeader + kOptionalHeadersSize, built.root);
    Put32(b, built.resourceDataDirectory + kDataDirectoryAddress, kAddressBelow);
    Put32(b, built.resourceDataDirectory + kDataDirectoryLength, 0x10000000);
    const uint32_t root = built.root + kRoot;
    const uint32_t farAway = kEntryHighBit | 0x0FFF0000;
    switch (variant) {
    case wvFarRead:
        Put16(b, root + kDirectoryIdCount, 1);
        PutEntry(b, root + kDirectoryHeaderSize, 5, farAway);
        break;
    case wvEndRead:
        Put16(b, root + kDirectoryIdCount, 1);
        break;
    case wvListRead:
        Put16(b, root + kDirectoryIdCount, 2);
        PutEntry(b, root + kDirectoryHeaderSize, 5, 0x20);
        PutEntry(b, root + kDirectoryHeaderSize + kDirectoryEntrySize, 6, farAway);
        break;
    case wvSoundTree:
        break;
    }
    return b;
}
