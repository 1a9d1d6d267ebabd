// Small language modules made byte by byte: a sound module of a few
// resources, which a test or the fixture maker then bends at one field
// (src/module_bytes.h names them). Plain standard C++, so that the same
// source builds natively and for the substitute player under Wine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TResource {
    uint32_t type;
    uint32_t name;
    std::u16string nameText;  // not empty: the resource is named by this text instead of `name`
    uint32_t language;
    std::string data;
    bool emptyName = false;   // named by a name of no characters instead
};

struct TModuleOptions {
    uint32_t emptySectionsBefore = 0;  // sections without raw data before the resources' one
    uint32_t resourceAddress = 0;      // 0: the page after the other sections
    bool namesLast = false;            // the names after the data, the directory's last bytes
};

// The module and where its parts lie in the file. The file ends with the
// resource section's raw data, which is the resource directory and nothing else.
struct TBuiltModule {
    std::string bytes;
    uint32_t ntHeaders = 0;
    uint32_t optionalHeader = 0;
    uint32_t resourceSectionHeader = 0;
    uint32_t resourceDataDirectory = 0;  // the optional header's entry for the resources
    uint32_t root = 0;                   // the resource directory's first byte
    std::vector<uint32_t> data;          // each resource's bytes, in the order given
    std::vector<uint32_t> names;         // each resource's counted name, 0 for an id
};

TBuiltModule BuildModule(const std::vector<TResource>& resources, const TModuleOptions& options = {});

// A control of a dialog: the class as an ordinal (0x0080 button, 0x0082
// static), the title's units as they are stored (0xFFFF and a number make a
// resource number).
struct TControl {
    uint32_t id;
    uint16_t classOrdinal;
    std::u16string title;
    uint32_t style = 0;
};

// An extended template with a font and these controls.
std::string MakeDialog(const std::vector<TControl>& controls);
// Sixteen counted strings, the first ones these, the rest empty.
std::string MakeStringBlock(const std::vector<std::u16string>& entries);
// Dialog 1 with an OK button, and string block 1 with entries 0 to 2.
std::vector<TResource> SoundTranslation();

// Little-endian fields of a byte string, written in place.
void Put16(std::string& bytes, uint32_t offset, uint32_t value);
void Put32(std::string& bytes, uint32_t offset, uint32_t value);

// Resources at addresses that pass 2^32: the resource section lies at
// 0xFFFFFE00 with 4 KB of raw data, and the data directory names an address
// below it, 0x400, whose distance to the section's start wraps to 0x600, and
// a size of 256 MB.
enum TWrapVariant {
    wvFarRead,   // the root's one entry leads 256 MB beyond the directory
    wvEndRead,   // the root lies at the end of the file, its entries past it
    wvListRead,  // a first entry of the wrong kind, then one 256 MB beyond:
                 // only a reader that goes on after a finding reaches it
    wvSoundTree, // a sound directory 0x1200 bytes into the section, which
                 // starts at 0xFFFFFE00: only a wrapped difference finds it
                 // below the section, and the platform finds nothing there
};
std::string WrappedSectionModule(TWrapVariant variant);
