// The entries of a string block, read from its bytes: for the tests, the
// fuzzers and the translators' checker. The plug-in itself has the platform
// read its entries, from a block that CheckLanguageModule passed, so this
// file stays out of the DLL.
#include "module_reader.h"

namespace {

constexpr uint32_t kStringBlockEntries = 16;

}  // namespace

bool StringBlockEntry(const TByteView& block, uint32_t index, uint32_t& offset, uint32_t& length) noexcept {
    if (!block.data || index >= kStringBlockEntries) return false;
    uint32_t at = 0;
    for (uint32_t entry = 0;; ++entry) {
        const uint32_t units = Read16(block, at);
        if (!Inside(at, 2, block.size) || !Inside(at + 2, 2 * units, block.size)) return false;
        if (entry == index) {
            offset = at + 2;
            length = units;
            return true;
        }
        at += 2 + 2 * units;
    }
}

bool StringBlockEntry(const uint8_t* bytes, const TModuleResources& resources, uint32_t index, uint32_t& offset,
                      uint32_t& length) noexcept {
    if (!bytes || resources.stringsSize == 0) return false;
    const TByteView block = {bytes + resources.stringsOffset, resources.stringsSize};
    if (!StringBlockEntry(block, index, offset, length)) return false;
    offset += resources.stringsOffset;
    return true;
}
