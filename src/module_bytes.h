// The bytes the two readers take apart (module_reader, template_reader), with
// a name for every field they read. It needs no platform header, so that the
// readers build unchanged for the plug-in and natively for their own tests and
// fuzzers, 32-bit and 64-bit alike; the tests and tools read modules with the
// same view and names.
#pragma once
#include <cstdint>

// A run of bytes. Every read checks its own bounds: a field that does not lie
// wholly inside the run reads as 0, and a range outside it as empty.
struct TByteView {
    const uint8_t* data;
    uint32_t size;
};

// [offset, offset + length) lies inside [0, size). Written so that no sum is
// formed: nothing here can wrap past 2^32.
constexpr bool Inside(uint32_t offset, uint32_t length, uint32_t size) noexcept {
    return offset <= size && length <= size - offset;
}

// A little-endian field of 1 to 4 bytes at any alignment, or 0 outside.
uint32_t ReadBytes(const TByteView& view, uint32_t offset, uint32_t width) noexcept;
uint32_t Read16(const TByteView& view, uint32_t offset) noexcept;
uint32_t Read32(const TByteView& view, uint32_t offset) noexcept;

// The bytes [offset, offset + length) of the view, or an empty view outside.
TByteView Slice(const TByteView& view, uint32_t offset, uint32_t length) noexcept;

// --- A module file: offsets of the fields the readers take ------------------------

// The DOS header.
constexpr uint32_t kDosMagic = 0x00;         // "MZ"
constexpr uint32_t kDosNewHeader = 0x3C;     // where the NT headers start
constexpr uint32_t kDosHeaderSize = 0x40;
constexpr uint32_t kDosMagicValue = 0x5A4D;

// The NT headers, from kDosNewHeader's value: the signature, the file header.
constexpr uint32_t kNtSignature = 0;
constexpr uint32_t kNtSectionCount = 6;      // 16 bits
constexpr uint32_t kNtOptionalSize = 20;     // 16 bits: the optional header's size
constexpr uint32_t kNtOptionalHeader = 24;   // the optional header follows the file header
constexpr uint32_t kNtSignatureValue = 0x00004550;  // "PE\0\0"

// The optional header, from its start. The data directories follow the 32-bit
// or the 64-bit fields; the count of directories is the field before them.
constexpr uint32_t kOptionalMagic = 0;       // 16 bits
constexpr uint32_t kOptionalHeadersSize = 60;  // SizeOfHeaders
constexpr uint32_t kOptional32Directories = 96;
constexpr uint32_t kOptional64Directories = 112;
constexpr uint32_t kOptionalDirectoryCount = 4;  // bytes before the directories
constexpr uint32_t kOptional32Magic = 0x10B;
constexpr uint32_t kOptional64Magic = 0x20B;

// A data directory: an address and a size. The resources' is the third.
constexpr uint32_t kDataDirectorySize = 8;
constexpr uint32_t kDataDirectoryAddress = 0;
constexpr uint32_t kDataDirectoryLength = 4;
constexpr uint32_t kResourceDataDirectory = 2;
// Where the resources' data directory lies in a 32-bit optional header.
constexpr uint32_t kOptional32ResourceEntry =
    kOptional32Directories + kResourceDataDirectory * kDataDirectorySize;

// A section header.
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSectionName = 0;         // 8 bytes
constexpr uint32_t kSectionVirtualSize = 8;
constexpr uint32_t kSectionAddress = 12;     // where it lies in memory
constexpr uint32_t kSectionRawSize = 16;     // its bytes in the file...
constexpr uint32_t kSectionRawStart = 20;    // ...and where they start
constexpr uint32_t kSectionFlags = 36;

// A resource directory: a header, then its named entries, then those with ids.
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kDirectoryNamedCount = 12;  // 16 bits
constexpr uint32_t kDirectoryIdCount = 14;     // 16 bits
constexpr uint32_t kDirectoryEntrySize = 8;
constexpr uint32_t kEntryName = 0;    // an id, or with the high bit the offset of a counted name
constexpr uint32_t kEntryTarget = 4;  // with the high bit a directory's offset, else a data entry's
constexpr uint32_t kEntryHighBit = 0x80000000u;
// A resource data entry: the address and size of the resource's bytes.
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kDataEntryAddress = 0;
constexpr uint32_t kDataEntryLength = 4;

// --- Dialog templates: the style bits the readers look at ---------------------------

constexpr uint32_t kDialogSetFont = 0x40;      // DS_SETFONT: font fields follow the caption
constexpr uint32_t kStaticKindMask = 0x1F;     // SS_TYPEMASK
constexpr uint32_t kStaticIcon = 0x03;         // SS_ICON
constexpr uint32_t kStaticBitmap = 0x0E;       // SS_BITMAP
constexpr uint32_t kStaticEnhancedMetafile = 0x0F;  // SS_ENHMETAFILE
