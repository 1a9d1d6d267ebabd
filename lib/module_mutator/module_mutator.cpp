#include "module_mutator.h"

#include <cstdio>

uint64_t TRandom::Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t TRandom::Below(uint32_t bound) { return bound ? static_cast<uint32_t>(Next() % bound) : 0; }

void WriteField(std::string& bytes, size_t offset, int width, uint32_t value) {
    for (int i = 0; i < width && offset + i < bytes.size(); ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

const char* MutationKindName(int kind) {
    static const char* const names[mkKindCount] = {
        "bit flips",       "random bytes",    "header value",    "section value", "directory value",
        "dialog bytes",    "string bytes",    "truncation",      "duplicated entry", "swapped entries"};
    return kind >= 0 && kind < mkKindCount ? names[kind] : "?";
}

namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Walks the directory at `offset` (from the resource root) and those below,
// noting every field and entry.
void WalkDirectory(const std::string& m, TModuleLayout& layout, size_t root, uint32_t rootRva, size_t offset,
                   int level, uint32_t type, uint32_t name) {
    const TByteView view = ViewOf(m);
    const size_t at = root + offset;
    if (level > 2 || at + kDirectoryHeaderSize > m.size()) return;
    layout.directoryFields.push_back({at + kDirectoryNamedCount, 2});
    layout.directoryFields.push_back({at + kDirectoryIdCount, 2});
    const uint32_t count = Read16(view, at + kDirectoryNamedCount) + Read16(view, at + kDirectoryIdCount);
    if (layout.entriesByLevel.size() <= static_cast<size_t>(level)) layout.entriesByLevel.resize(level + 1);
    for (uint32_t k = 0; k < count && at + kDirectoryHeaderSize + kDirectoryEntrySize * (k + 1) <= m.size(); ++k) {
        const size_t entry = at + kDirectoryHeaderSize + kDirectoryEntrySize * k;
        layout.entriesByLevel[level].push_back(entry);
        layout.directoryFields.push_back({entry + kEntryName, 4});
        layout.directoryFields.push_back({entry + kEntryTarget, 4});
        const uint32_t id = Read32(view, entry + kEntryName);
        const uint32_t target = Read32(view, entry + kEntryTarget);
        if (target & kEntryHighBit) {
            WalkDirectory(m, layout, root, rootRva, target & ~kEntryHighBit, level + 1, level == 0 ? id : type,
                          level == 1 ? id : name);
            continue;
        }
        const size_t data = root + target;
        if (data + kDataEntrySize > m.size()) continue;
        layout.directoryFields.push_back({data + kDataEntryAddress, 4});
        layout.directoryFields.push_back({data + kDataEntryLength, 4});
        const size_t start = root + (Read32(view, data + kDataEntryAddress) - rootRva);
        const size_t size = Read32(view, data + kDataEntryLength);
        if (name == 1 && type == 5) {
            layout.dialogOffset = start;
            layout.dialogSize = size;
        } else if (name == 1 && type == 6) {
            layout.stringsOffset = start;
            layout.stringsSize = size;
        }
    }
}

// The boundary values that a field takes, for a file of `size` bytes.
uint32_t BoundaryValue(TRandom& random, uint32_t old, size_t size) {
    static const uint32_t fixed[] = {0,          1,          2,          4,          0x7F,       0x80,
                                     0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                                     0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFF00};
    switch (random.Below(4)) {
    case 0: return static_cast<uint32_t>(size) + random.Below(3) - 1;
    case 1: return old + random.Below(17) - 8;
    default: return fixed[random.Below(sizeof fixed / sizeof fixed[0])];
    }
}

std::string SetField(std::string& bytes, TRandom& random, const TField& field) {
    const uint32_t old = ReadBytes(ViewOf(bytes), field.offset, field.width);
    uint32_t value = BoundaryValue(random, old, bytes.size());
    if (field.width == 2) value &= 0xFFFF;
    WriteField(bytes, field.offset, field.width, value);
    return Hex(value) + " at " + Hex(field.offset) + " (was " + Hex(old) + ")";
}

std::string FlipBits(std::string& bytes, TRandom& random, size_t start, size_t size) {
    const int flips = 1 + random.Below(4);
    std::string what = std::to_string(flips) + " bit flips at";
    for (int i = 0; i < flips; ++i) {
        const size_t at = start + random.Below(static_cast<uint32_t>(size));
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << random.Below(8)));
        what += " " + Hex(at);
    }
    return what;
}

// Random bytes or flipped bits over [start, start + size).
std::string Scramble(std::string& bytes, TRandom& random, size_t start, size_t size) {
    if (size == 0 || start >= bytes.size()) return "nothing to change";
    if (start + size > bytes.size()) size = bytes.size() - start;
    if (random.Below(2) == 0) return FlipBits(bytes, random, start, size);
    const size_t length = 1 + random.Below(random.Below(4) == 0 ? 64 : 8);
    const size_t at = start + random.Below(static_cast<uint32_t>(size));
    for (size_t i = 0; i < length && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<char>(random.Next());
    return std::to_string(length) + " random bytes at " + Hex(at);
}

}  // namespace

bool FindLayout(const std::string& m, TModuleLayout& layout) {
    layout = TModuleLayout{};
    if (m.size() < 0x40) return false;
    const TByteView view = ViewOf(m);
    const size_t nt = Read32(view, kDosNewHeader);
    if (nt + kNtOptionalHeader + kOptional32Directories + 3 * kDataDirectorySize > m.size()) return false;
    const size_t optional = nt + kNtOptionalHeader;
    const size_t sections = optional + Read16(view, nt + kNtOptionalSize);
    const uint32_t count = Read16(view, nt + kNtSectionCount);
    const size_t directory = optional + kOptional32ResourceEntry;
    constexpr uint32_t kSizeOfImage = 56;
    layout.headerFields = {{kDosMagic, 2},
                           {kDosNewHeader, 4},
                           {nt + kNtSignature, 4},
                           {nt + kNtSectionCount, 2},
                           {nt + kNtOptionalSize, 2},
                           {optional + kOptionalMagic, 2},
                           {optional + kSizeOfImage, 4},
                           {optional + kOptionalHeadersSize, 4},
                           {optional + kOptional32Directories - kOptionalDirectoryCount, 4},
                           {directory + kDataDirectoryAddress, 4},
                           {directory + kDataDirectoryLength, 4}};
    const uint32_t resourceRva = Read32(view, directory + kDataDirectoryAddress);
    size_t root = 0;
    for (uint32_t i = 0; i < count && sections + kSectionHeaderSize * (i + 1) <= m.size(); ++i) {
        const size_t header = sections + kSectionHeaderSize * i;
        for (size_t field : {kSectionVirtualSize, kSectionAddress, kSectionRawSize, kSectionRawStart, kSectionFlags})
            layout.sectionFields.push_back({header + field, 4});
        const uint32_t rva = Read32(view, header + kSectionAddress);
        const uint32_t rawSize = Read32(view, header + kSectionRawSize);
        const uint32_t rawStart = Read32(view, header + kSectionRawStart);
        if (resourceRva >= rva && resourceRva - rva < rawSize) {
            root = rawStart + (resourceRva - rva);
            layout.resourceStart = rawStart;
            layout.resourceSize = rawSize;
        }
    }
    if (root == 0) return false;
    WalkDirectory(m, layout, root, resourceRva, 0, 0, 0, 0);
    return layout.dialogSize != 0 && layout.entriesByLevel.size() == 3;
}

std::string RandomRange(std::string& b, TRandom& random) {
    const size_t at = random.Below(static_cast<uint32_t>(b.size()));
    const size_t length = 1 + random.Below(64);
    for (size_t i = 0; i < length && at + i < b.size(); ++i) b[at + i] = static_cast<char>(random.Next());
    return std::to_string(length) + " random bytes at " + Hex(at);
}

// Anywhere, or in the resource section, which a module needs whole.
std::string Truncate(std::string& b, TRandom& random, const TModuleLayout& layout) {
    const size_t whole = b.size();
    const size_t length = random.Below(2) ? random.Below(static_cast<uint32_t>(b.size()))
                                          : layout.resourceStart +
                                                random.Below(static_cast<uint32_t>(b.size() - layout.resourceStart));
    b.resize(length);
    return "cut to " + std::to_string(length) + " of " + std::to_string(whole) + " bytes";
}

// Two different entries of one level, when it has two: the first copied over
// the second, or the two swapped.
std::string CopyEntry(std::string& b, TRandom& random, const TModuleLayout& layout, bool swap) {
    const std::vector<size_t>& level = layout.entriesByLevel[random.Below(3)];
    const uint32_t count = static_cast<uint32_t>(level.size());
    const uint32_t i = random.Below(count);
    const uint32_t j = count > 1 ? (i + 1 + random.Below(count - 1)) % count : i;
    const size_t from = level[i], to = level[j];
    const std::string first = b.substr(from, 8), second = b.substr(to, 8);
    b.replace(to, 8, first);
    if (swap) b.replace(from, 8, second);
    return std::string(swap ? "swapped the entries at " : "copied the entry at ") + Hex(from) +
           (swap ? " and " : " over ") + Hex(to);
}

// Mutation `kind` of the module's bytes `b`, and what it did.
std::string Mutate(int kind, std::string& b, TRandom& random, const TModuleLayout& layout) {
    switch (kind) {
    case mkFlipBits: return FlipBits(b, random, 0, b.size());
    case mkRandomRange: return RandomRange(b, random);
    case mkHeaderValue: return SetField(b, random, layout.headerFields[random.Below(layout.headerFields.size())]);
    case mkSectionValue: return SetField(b, random, layout.sectionFields[random.Below(layout.sectionFields.size())]);
    case mkDirectoryValue:
        return SetField(b, random, layout.directoryFields[random.Below(layout.directoryFields.size())]);
    case mkDialogBytes: return Scramble(b, random, layout.dialogOffset, layout.dialogSize);
    case mkStringBytes: return Scramble(b, random, layout.stringsOffset, layout.stringsSize);
    case mkTruncate: return Truncate(b, random, layout);
    case mkDuplicateEntry: return CopyEntry(b, random, layout, false);
    case mkSwapEntries: return CopyEntry(b, random, layout, true);
    }
    return "";
}

TMutant MakeMutant(const std::string& module, const TModuleLayout& layout, uint64_t seed, uint64_t number) {
    TRandom random{seed * 0x100000001B3ull ^ (number + 1) * 0x9E3779B97F4A7C15ull};
    random.Next();
    TMutant mutant;
    mutant.bytes = module;
    // Kinds in proportion: the dialog and the directory get the most.
    static const int weights[mkKindCount] = {10, 10, 10, 10, 15, 20, 10, 5, 5, 5};
    uint32_t pick = random.Below(100);
    int kind = 0;
    while (pick >= static_cast<uint32_t>(weights[kind])) pick -= weights[kind++];
    mutant.kind = kind;
    mutant.what = Mutate(kind, mutant.bytes, random, layout);
    return mutant;
}
