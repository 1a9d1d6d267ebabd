// make_language_fixtures SOURCE CAMPAIGN_BASE DIRECTORY NAME...: damaged
// copies of a shipped translation, each as DIRECTORY\<name>\gen_quindle.lng,
// made at build time; the build names every one (cmake/fixture.cmake), and a
// name that this program does not make, or one it makes that is not named,
// fails the build.
// Each one carries one fault of a kind that took the player down before the
// plug-in read its language modules itself; then come the modules whose
// resource section passes 2^32 (module_builder.h), and mutants that the soak
// found crashing the player once (lib/module_mutator makes them again from
// their seed and number).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "module_builder.h"
#include "module_mutator.h"
#include "named_fixtures.h"
#include "player_host.h"

namespace {

// The sound module and where its parts are.
struct TSound {
    std::string bytes;
    TModuleLayout layout;
    size_t nt = 0, optional = 0, table = 0, resourceSection = 0;

    size_t Root() const { return layout.entriesByLevel[0][0] - kDirectoryHeaderSize; }
    // The data directory's entry for the resources.
    size_t ResourceEntry() const {
        return optional + kOptional32ResourceEntry;
    }
    // The data entry a language entry leads to.
    size_t DataEntry(size_t languageEntry) const {
        return Root() + Read32(ViewOf(bytes), languageEntry + kEntryTarget);
    }
    size_t DialogEntry() const { return DataEntry(layout.entriesByLevel[2][0]); }
    size_t StringsEntry() const { return DataEntry(layout.entriesByLevel[2][1]); }
};

using TEdit = void (*)(const TSound& sound, std::string& bytes);

struct TFixture {
    const char* name;
    TEdit edit;
};

void Put(std::string& bytes, size_t offset, int width, uint32_t value) { WriteField(bytes, offset, width, value); }

// Types, names and languages in walk order: dialog 5 first, string block 6 second.
const TFixture kFixtures[] = {
    // Headers and sections.
    {"nt_headers_outside", [](const TSound&, std::string& b) { Put(b, kDosNewHeader, 4, 0x7FFFFFF0); }},
    {"section_table_outside", [](const TSound& s, std::string& b) { Put(b, s.nt + kNtSectionCount, 2, 0xFFFF); }},
    {"section_outside_file",
     [](const TSound& s, std::string& b) { Put(b, s.resourceSection + kSectionRawStart, 4, 0xFFFFFF00); }},
    {"sections_overlap",  // the .idata section moved onto the resources
     [](const TSound& s, std::string& b) {
         Put(b, s.resourceSection - kSectionHeaderSize + kSectionAddress, 4,
             Read32(ViewOf(b), s.resourceSection + kSectionAddress));
     }},
    {"resources_outside_section",
     [](const TSound& s, std::string& b) { Put(b, s.ResourceEntry() + kDataDirectoryAddress, 4, 0x80000000); }},
    {"headers_over_resources",
     [](const TSound& s, std::string& b) { Put(b, s.optional + kOptionalHeadersSize, 4, 0x7FFFFFFF); }},
    {"cut_in_resources", [](const TSound& s, std::string& b) { b.resize(s.layout.resourceStart + 0x100); }},
    {"cut_by_one_byte", [](const TSound&, std::string& b) { b.resize(b.size() - 1); }},
    // The resource directory.
    {"directory_outside",  // the dialog's names
     [](const TSound& s, std::string& b) { Put(b, s.layout.entriesByLevel[0][0] + kEntryTarget, 4, 0xFFFFFFF0); }},
    {"directory_count_huge", [](const TSound& s, std::string& b) { Put(b, s.Root() + kDirectoryIdCount, 2, 0xFFFF); }},
    {"directory_loop",  // dialog 1 leads back to the types
     [](const TSound& s, std::string& b) { Put(b, s.layout.entriesByLevel[1][0] + kEntryTarget, 4, kEntryHighBit); }},
    {"entry_kind",  // the dialog type holds data instead of names
     [](const TSound& s, std::string& b) {
         const size_t target = s.layout.entriesByLevel[0][0] + kEntryTarget;
         Put(b, target, 4, Read32(ViewOf(b), target) & ~kEntryHighBit);
     }},
    {"name_outside",  // the dialog type named by a text far outside
     [](const TSound& s, std::string& b) {
         Put(b, s.Root() + kDirectoryNamedCount, 2, 1);
         Put(b, s.Root() + kDirectoryIdCount, 2, 1);
         Put(b, s.layout.entriesByLevel[0][0] + kEntryName, 4, 0xFFFFFFF0);
     }},
    {"entries_swapped",
     [](const TSound& s, std::string& b) {
         const size_t first = s.layout.entriesByLevel[0][0], second = s.layout.entriesByLevel[0][1];
         const std::string entry = b.substr(first, 8);
         b.replace(first, 8, b.substr(second, 8));
         b.replace(second, 8, entry);
     }},
    {"entry_duplicated",  // the string type's entry made a second dialog type
     [](const TSound& s, std::string& b) {
         b.replace(s.layout.entriesByLevel[0][1], 8, b.substr(s.layout.entriesByLevel[0][0], 8));
     }},
    {"data_entry_outside",
     [](const TSound& s, std::string& b) { Put(b, s.layout.entriesByLevel[2][0] + kEntryTarget, 4, 0x7FFFFFF0); }},
    {"dialog_data_outside",
     [](const TSound& s, std::string& b) { Put(b, s.DialogEntry() + kDataEntryAddress, 4, 0x7FFFFFFF); }},
    {"strings_size_huge",
     [](const TSound& s, std::string& b) { Put(b, s.StringsEntry() + kDataEntryLength, 4, 0xFFFFFFFF); }},
    // Dialog 1.
    {"dialog_misaligned",
     [](const TSound& s, std::string& b) {
         const size_t address = s.DialogEntry() + kDataEntryAddress, length = s.DialogEntry() + kDataEntryLength;
         Put(b, address, 4, Read32(ViewOf(b), address) + 2);
         Put(b, length, 4, Read32(ViewOf(b), length) - 2);
     }},
    {"dialog_count_huge", [](const TSound& s, std::string& b) { Put(b, s.layout.dialogOffset + 16, 2, 0xFFFF); }},
    {"dialog_cut_in_caption",  // the resource ends inside the caption's text
     [](const TSound& s, std::string& b) { Put(b, s.DialogEntry() + kDataEntryLength, 4, 34); }},
    {"dialog_cut_in_controls",
     [](const TSound& s, std::string& b) {
         Put(b, s.DialogEntry() + kDataEntryLength, 4, static_cast<uint32_t>(s.layout.dialogSize / 2));
     }},
    {"dialog_version", [](const TSound& s, std::string& b) { Put(b, s.layout.dialogOffset, 2, 2); }},
    // String block 1.
    {"string_outside",  // entry 1's length runs past the block
     [](const TSound& s, std::string& b) {
         const size_t entry1 = s.layout.stringsOffset + 2 + 2 * Read16(ViewOf(b), s.layout.stringsOffset);
         Put(b, entry1, 2, 0xFFFF);
     }},
};

// Mutants (seed, number) that the soak found taking the player down: before
// the plug-in read its modules itself, at init (a directory's entry count, an
// entry's offset, a data entry's size) and in config (bytes of dialog 1); and
// once since, a font of 18199 points that kept config busy for 40 s.
const uint64_t kFoundMutants[][2] = {
    {1, 1218}, {1, 1798}, {1, 1835}, {1, 91}, {1, 183}, {1, 548}, {1, 1825}, {2, 7602},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_language_fixtures SOURCE CAMPAIGN_BASE DIRECTORY NAME...\n");
        return 2;
    }
    TSound sound;
    if (!ReadFileBytes(argv[1], sound.bytes) || !FindLayout(sound.bytes, sound.layout) ||
        sound.layout.entriesByLevel[0].size() != 2 || sound.layout.entriesByLevel[2].size() != 2) {
        std::fprintf(stderr, "make_language_fixtures: %ls is not a translation with a dialog and strings\n", argv[1]);
        return 1;
    }
    const TByteView view = ViewOf(sound.bytes);
    sound.nt = Read32(view, kDosNewHeader);
    sound.optional = sound.nt + kNtOptionalHeader;
    sound.table = sound.optional + Read16(view, sound.nt + kNtOptionalSize);
    for (size_t i = 0; i < Read16(view, sound.nt + kNtSectionCount); ++i) {
        const size_t section = sound.table + kSectionHeaderSize * i;
        if (sound.bytes.compare(section + kSectionName, 5, ".rsrc") == 0) sound.resourceSection = section;
    }
    if (sound.resourceSection == 0 || sound.resourceSection == sound.table) return 1;

    // The found mutants are edits of the module the campaign mutated, which
    // the shipped translation has moved on from since.
    TSound base;
    if (!ReadFileBytes(argv[2], base.bytes) || !FindLayout(base.bytes, base.layout)) {
        std::fprintf(stderr, "make_language_fixtures: %ls is not a translation\n", argv[2]);
        return 1;
    }

    // Every fixture, named.
    TMadeFixtures made;
    for (const TFixture& fixture : kFixtures) {
        std::string bytes = sound.bytes;
        fixture.edit(sound, bytes);
        if (bytes == sound.bytes) {
            std::fprintf(stderr, "make_language_fixtures: %s changes nothing\n", fixture.name);
            return 1;
        }
        made.emplace_back(FixtureName(fixture.name), bytes);
    }
    // A resource section at 0xFFFFFE00, whose addresses pass 2^32: the
    // reader once took an address below it for one inside it.
    const std::pair<const char*, TWrapVariant> wrapped[] = {{"section_wraps_far_read", wvFarRead},
                                                            {"section_wraps_end_read", wvEndRead},
                                                            {"section_wraps_list_read", wvListRead},
                                                            {"section_wraps_sound_tree", wvSoundTree}};
    for (const auto& fixture : wrapped) made.emplace_back(FixtureName(fixture.first), WrappedSectionModule(fixture.second));
    for (const auto& found : kFoundMutants) {
        const TMutant mutant = MakeMutant(base.bytes, base.layout, found[0], found[1]);
        made.emplace_back(FixtureName("mutant_" + std::to_string(found[0]) + "_" + std::to_string(found[1])), mutant.bytes);
    }

    return WriteNamedFixtures("make_language_fixtures", argv[3], std::vector<std::wstring>(argv + 4, argv + argc),
                              made);
}
