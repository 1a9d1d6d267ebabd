// Damaged copies of a sound language module, made from a seed and a number:
// the same two numbers give the same bytes on every run and machine, so that
// a finding of the soak is replayed from them, and a fixture made from them
// is the very file the soak met.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "module_bytes.h"

enum TMutationKind {
    mkFlipBits,        // a few bits anywhere
    mkRandomRange,     // a run of random bytes anywhere
    mkHeaderValue,     // a boundary value in a DOS, PE or optional-header field
    mkSectionValue,    // a boundary value in a section header
    mkDirectoryValue,  // a boundary value in the resource directory
    mkDialogBytes,     // random bytes or bits over dialog template 1
    mkStringBytes,     // random bytes or bits over string block 1
    mkTruncate,        // the file cut short
    mkDuplicateEntry,  // a resource directory entry copied over another of its level
    mkSwapEntries,     // two resource directory entries of a level swapped
    mkKindCount
};

const char* MutationKindName(int kind);

// A little-endian field: where and how wide.
struct TField {
    size_t offset;
    int width;
};

// Where the parts of a sound module lie, found by walking it.
struct TModuleLayout {
    std::vector<TField> headerFields;
    std::vector<TField> sectionFields;
    std::vector<TField> directoryFields;
    std::vector<std::vector<size_t>> entriesByLevel;  // offsets of the 8-byte entries, types first
    size_t dialogOffset = 0, dialogSize = 0;
    size_t stringsOffset = 0, stringsSize = 0;
    size_t resourceStart = 0, resourceSize = 0;  // the resource section's raw data
};

// False when the module is not one this tool can take apart.
bool FindLayout(const std::string& module, TModuleLayout& layout);

struct TMutant {
    std::string bytes;
    int kind = 0;
    std::string what;  // the change, in words
};

TMutant MakeMutant(const std::string& module, const TModuleLayout& layout, uint64_t seed, uint64_t number);

// A generator of our own (splitmix64): the standard library's distributions
// differ between implementations.
struct TRandom {
    uint64_t state;
    uint64_t Next();
    uint32_t Below(uint32_t bound);  // 0 to bound - 1
};

// A byte string seen through the readers' own view (module_bytes.h), whose
// reads check their bounds; and a little-endian field written in place.
inline TByteView ViewOf(const std::string& bytes) {
    return TByteView{reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())};
}
void WriteField(std::string& bytes, size_t offset, int width, uint32_t value);
