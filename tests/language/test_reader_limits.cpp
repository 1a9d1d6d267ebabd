// The two readers at each of their limits, one row on each side, and at the
// addresses that pass 2^32, on modules made byte by byte (module_builder.h).
// Plain standard C++: the same source runs under Wine against the DLL's own
// build of the readers, and natively (native/) under the address and
// undefined-behaviour sanitizers, 64-bit and 32-bit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "module_builder.h"
#include "module_findings.h"
#include "module_reader.h"
#include "template_reader.h"

#ifdef _WIN32
#include "guarded_bytes.h"
#endif

namespace {

// A copy of the bytes whose first byte past the end cannot be read: a guard
// page under Wine, the address sanitizer's red zone natively.
class TExactCopy {
public:
    explicit TExactCopy(const std::string& bytes) {
#ifdef _WIN32
        data_ = guarded_.Place(bytes);
#else
        owned_.reset(new uint8_t[bytes.size() ? bytes.size() : 1]);
        std::memcpy(owned_.get(), bytes.data(), bytes.size());
        data_ = owned_.get();
#endif
    }
    const uint8_t* data() const { return data_; }

private:
#ifdef _WIN32
    GuardedBytes guarded_{2 * 1024 * 1024};
#else
    std::unique_ptr<uint8_t[]> owned_;
#endif
    const uint8_t* data_ = nullptr;
};

// Every finding, in the order the reader meets them; without a list the
// verdict is the same, and every place lies inside the file.
std::vector<TFound> FindingsOf(const std::string& bytes) {
    const TExactCopy copy(bytes);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    std::vector<TModuleFinding> full;
    const std::vector<TFound> found = CollectFindings(copy.data(), size, &full);
    EXPECT_EQ(CheckLanguageModule(copy.data(), size, nullptr, nullptr), found.empty());
    for (const TModuleFinding& finding : full) EXPECT_LE(finding.offset, size);
    return found;
}

// Dialog 1 and string block 1, and `count` resources of type 10 (names 1 to
// count): 6 + count directories in all.
std::string WithDirectories(uint32_t count) {
    std::vector<TResource> resources = SoundTranslation();
    for (uint32_t name = 1; name <= count; ++name) resources.push_back({10, name, u"", 1033, "data"});
    return BuildModule(resources).bytes;
}

// A named resource whose name is the directory's last bytes, the end of the file.
std::string NameAtTheEnd(uint32_t claimedLength) {
    std::vector<TResource> resources = SoundTranslation();
    resources.push_back({10, 0, u"AB", 1033, "data"});
    TModuleOptions options;
    options.namesLast = true;
    TBuiltModule built = BuildModule(resources, options);
    Put16(built.bytes, built.names[2], claimedLength);
    return built.bytes;
}

// String block 1 at the end of the file, its last string filling it.
std::string LastStringFillsTheBlock(uint32_t claimedLength) {
    std::vector<TResource> resources = SoundTranslation();
    std::vector<std::u16string> entries(16);
    entries[15] = u"last";
    resources[1].data = MakeStringBlock(entries);
    TBuiltModule built = BuildModule(resources);
    Put16(built.bytes, built.data[1] + 15 * 2, claimedLength);
    return built.bytes;
}

// The resources at 0xFFFFF000, the data directory's size 8 KB, past 2^32;
// the file ends with the root, whose entries lie beyond it.
std::string DirectoryPastTheTop() {
    TModuleOptions options;
    options.resourceAddress = 0xFFFFF000;
    TBuiltModule built = BuildModule(SoundTranslation(), options);
    built.bytes.resize(built.root + kDirectoryHeaderSize);
    Put32(built.bytes, built.resourceSectionHeader + kSectionRawSize, kDirectoryHeaderSize);
    Put32(built.bytes, built.resourceDataDirectory + kDataDirectoryLength, 0x2000);
    return built.bytes;
}

// The resources at 0xFFFFF000, more than 4 KB of them: the section's raw
// data pass 2^32, and the platform's sum of its address and size wraps.
std::string SectionPastTheTop() {
    std::vector<TResource> resources = SoundTranslation();
    resources.push_back({10, 1, u"", 1033, std::string(0x1000, 'x')});
    TModuleOptions options;
    options.resourceAddress = 0xFFFFF000;
    return BuildModule(resources, options).bytes;
}

std::string WithTitle(const std::u16string& title) {
    std::vector<TResource> resources = SoundTranslation();
    resources[0].data = MakeDialog({{1, 0x0082, title}});
    return BuildModule(resources).bytes;
}

// Where dialog 1 lies in a module that passed, and its count of controls in
// the extended template that MakeDialog writes.
uint32_t FindDialog(const std::string& bytes) {
    TModuleResources resources;
    CheckLanguageModule(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), nullptr,
                        &resources);
    return resources.dialogOffset;
}
constexpr uint32_t kDialogCountField = 16;

// Dialog 1 of these controls.
std::string WithControls(const std::vector<TControl>& controls) {
    std::vector<TResource> resources = SoundTranslation();
    resources[0].data = MakeDialog(controls);
    return BuildModule(resources).bytes;
}

// `count` statics, the first with a text of `first` units, the others of `each`.
std::string WithTexts(uint32_t count, uint32_t first, uint32_t each) {
    std::vector<TControl> controls(count, TControl{0xFFFF, 0x0082, std::u16string(each, u'x')});
    controls[0].title = std::u16string(first, u'x');
    return WithControls(controls);
}

// Dialog 1 a static of `style` with an empty title, and a resource of `type`
// named by a name of no characters (none for type 0).
std::string PictureBeside(uint32_t style, uint32_t type) {
    std::vector<TResource> resources = SoundTranslation();
    resources[0].data = MakeDialog({{11, 0x0082, u"", style}});
    if (type) resources.push_back({type, 0, u"", 1033, "data", true});
    return BuildModule(resources).bytes;
}

// Type 10 with two names of `languages` languages each: 9 + 2 * languages
// resource entries in all, none of its 8 directories near the bound alone.
std::string WithEntries(uint32_t languages) {
    std::vector<TResource> resources = SoundTranslation();
    for (uint32_t name = 1; name <= 2; ++name)
        for (uint32_t language = 1; language <= languages; ++language)
            resources.push_back({10, name, u"", language, "data"});
    return BuildModule(resources).bytes;
}

// A first section of raw data at 0xFFFFF000 whose addresses pass 2^32 and
// hold the resources' section, which lies at 0xFFFFF800.
std::string SectionOverTheTopOverResources() {
    TModuleOptions options;
    options.emptySectionsBefore = 1;
    options.resourceAddress = 0xFFFFF800;
    TBuiltModule built = BuildModule(SoundTranslation(), options);
    const uint32_t first = built.resourceSectionHeader - kSectionHeaderSize;
    Put32(built.bytes, first + kSectionAddress, 0xFFFFF000);
    Put32(built.bytes, first + kSectionRawSize, 0x1200);
    Put32(built.bytes, first + kSectionRawStart, 0);
    if (built.bytes.size() < 0x1200) built.bytes.resize(0x1200, '\0');
    return built.bytes;
}

struct TLimitCase {
    const char* name;
    std::function<std::string()> make;
    std::vector<TFound> found;
};

TEST(ReaderLimits, EachLimitPassesOnItsSideAndRefusesOnePast) {
    const TLimitCase cases[] = {
        {"a sound module", [] { return BuildModule(SoundTranslation()).bytes; }, {}},
        {"96 section headers",
         [] {
             TModuleOptions options;
             options.emptySectionsBefore = 95;
             return BuildModule(SoundTranslation(), options).bytes;
         },
         {}},
        {"97 section headers",
         [] {
             TModuleOptions options;
             options.emptySectionsBefore = 96;
             return BuildModule(SoundTranslation(), options).bytes;
         },
         {{mfSectionTableOutside, 0, 0}}},
        {"64 resource directories", [] { return WithDirectories(58); }, {}},
        // The 65th is the language directory of name 59 of type 10.
        {"65 resource directories", [] { return WithDirectories(59); }, {{mfTooManyResources, 3, 59}}},
        {"a name that ends at the directory's end", [] { return NameAtTheEnd(2); }, {}},
        {"a name that runs two bytes past it", [] { return NameAtTheEnd(3); }, {{mfNameOutside, 2, 0}}},
        {"a string that fills its block at the file's end", [] { return LastStringFillsTheBlock(4); }, {}},
        {"a string that claims one character more", [] { return LastStringFillsTheBlock(5); },
         {{mfStringOutside, 15, 0}}},
        {"a data directory past 2^32, its root's entries beyond the file", DirectoryPastTheTop,
         {{mfResourcesOutsideSection, 0, 0}}},
        {"a section past 2^32, the directory at its start", SectionPastTheTop, {{mfResourcesOutsideSection, 0, 0}}},
        // A section whose addresses pass 2^32 holds none of them, not even
        // the one below its start that a wrapped difference would put in it.
        {"a section past 2^32, its directory read far beyond the file", [] { return WrappedSectionModule(wvFarRead); },
         {{mfResourcesOutsideSection, 0, 0}}},
        {"a section past 2^32, its root at the file's end", [] { return WrappedSectionModule(wvEndRead); },
         {{mfResourcesOutsideSection, 0, 0}}},
        {"a section past 2^32, read far only after a finding", [] { return WrappedSectionModule(wvListRead); },
         {{mfResourcesOutsideSection, 0, 0}}},
        {"a section past 2^32, a sound directory in it below its start",
         [] { return WrappedSectionModule(wvSoundTree); }, {{mfResourcesOutsideSection, 0, 0}}},
        // Only the unit 0xFFFF makes a title a resource number.
        {"a title that starts with U+00FF", [] { return WithTitle(u"\u00FFx"); }, {}},
        {"a title that starts with U+04FF", [] { return WithTitle(u"\u04FF"); }, {}},
        {"a title that starts with U+FF04", [] { return WithTitle(u"\uFF04"); }, {}},
        {"a title that is resource number 7", [] { return WithTitle(std::u16string{0xFFFF, 7}); },
         {{mfControlTitleOrdinal, 1, 1}}},
        // The bound on entries holds for the tree, not for each directory.
        {"1024 resource entries in all", [] { return WithEntries(507); }, {}},
        {"1025 resource entries in all", [] { return WithEntries(508); }, {{mfTooManyResources, 3, 2}}},
        // Sums of an address and a size are taken past 2^32.
        {"a section past 2^32 over the resources' section", SectionOverTheTopOverResources,
         {{mfSectionsOverlap, 2, 0}}},
        // What dialog 1 asks the platform to build.
        {"a count of one control more than the template holds",
         [] {
             std::string bytes = WithTexts(1, 0, 0);
             Put16(bytes, FindDialog(bytes) + kDialogCountField, 2);
             return bytes;
         },
         {{mfDialogEndsEarly, 2, 0}}},
        {"64 controls", [] { return WithTexts(64, 0, 0); }, {}},
        {"65 controls", [] { return WithTexts(65, 0, 0); }, {{mfDialogTooManyControls, 0, 0}}},
        {"a text of 256 units", [] { return WithTexts(1, 256, 0); }, {}},
        {"a text of 257 units", [] { return WithTexts(1, 257, 0); }, {{mfControlTextTooLong, 1, 0xFFFF}}},
        {"texts of 1024 units together", [] { return WithTexts(8, 128, 128); }, {}},
        {"texts of 1025 units together", [] { return WithTexts(8, 129, 128); }, {{mfDialogTextTooLong, 0, 0}}},
        // An empty title names the resource named by a name of no characters.
        {"a bitmap static with an empty title", [] { return PictureBeside(kStaticBitmap, 0); }, {}},
        {"a bitmap static beside a bitmap of an empty name", [] { return PictureBeside(kStaticBitmap, 2); },
         {{mfControlImageFound, 1, 11}}},
        {"an icon static beside an icon group of an empty name", [] { return PictureBeside(kStaticIcon, 14); },
         {{mfControlImageFound, 1, 11}}},
        {"an icon static beside a cursor group of an empty name", [] { return PictureBeside(kStaticIcon, 12); },
         {{mfControlImageFound, 1, 11}}},
        {"a metafile static beside data of an empty name", [] { return PictureBeside(kStaticEnhancedMetafile, 10); },
         {{mfControlImageFound, 1, 11}}},
        {"a text static beside a bitmap of an empty name", [] { return PictureBeside(0, 2); }, {}},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindingsOf(c.make()), c.found);
    }
}

// What a module that passes lies where the builder put it, and its strings
// read back through the reader.
TEST(ReaderLimits, ResourcesOfAModuleThatPassedLieWhereTheyWerePut) {
    const std::vector<TResource> resources = SoundTranslation();
    const TBuiltModule built = BuildModule(resources);
    const TExactCopy copy(built.bytes);
    TModuleResources found;
    ASSERT_TRUE(CheckLanguageModule(copy.data(), static_cast<uint32_t>(built.bytes.size()), nullptr, &found));
    EXPECT_EQ(found.dialogOffset, built.data[0]);
    EXPECT_EQ(found.dialogSize, resources[0].data.size());
    EXPECT_EQ(found.stringsOffset, built.data[1]);
    EXPECT_EQ(found.stringsSize, resources[1].data.size());
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(StringBlockEntry(copy.data(), found, 1, offset, length));
    EXPECT_EQ(built.bytes.substr(offset, 2 * length), std::string("M\0a\0d\0e\0 \0b\0y\0 \0%\0s\0", 20));
    ASSERT_TRUE(StringBlockEntry(copy.data(), found, 15, offset, length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(StringBlockEntry(copy.data(), found, 16, offset, length));
}

// The template reader alone on a control's title: a number only after the
// unit 0xFFFF, whatever its bytes.
TEST(TemplateReaderLimits, OnlyTheUnitFFFFMakesATitleANumber) {
    struct TCase {
        std::u16string title;
        bool isOrdinal;
        uint32_t valueOrLength;
    };
    const TCase cases[] = {
        {u"\u00FFx", false, 2}, {u"\u04FF", false, 1}, {u"\uFF04", false, 1},
        {u"\uFFFE", false, 1},  {{0xFFFF, 7}, true, 7}, {u"", false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.title.begin(), c.title.end())));
        const std::string dialog = MakeDialog({{1, 0x0082, c.title}});
        TTemplateReader in;
        BeginTemplate(in, dialog.data(), static_cast<uint32_t>(dialog.size()));
        TTemplateHeader header;
        ASSERT_TRUE(ReadTemplateHeader(in, header));
        TTemplateItem item;
        ASSERT_TRUE(ReadTemplateItem(in, header, item));
        EXPECT_EQ(item.title.isOrdinal, c.isOrdinal);
        EXPECT_EQ(c.isOrdinal ? item.title.ordinal : item.title.length, c.valueOrLength);
        EXPECT_EQ(in.offset, dialog.size());
    }
}

// A control's size is read under its own field: a template cut there says so.
TEST(TemplateReaderLimits, ATemplateCutInAControlsSizeNamesTheSize) {
    const std::string dialog = MakeDialog({{1, 0x0080, u"OK"}});
    TTemplateReader in;
    BeginTemplate(in, dialog.data(), static_cast<uint32_t>(dialog.size()));
    TTemplateHeader header;
    ASSERT_TRUE(ReadTemplateHeader(in, header));
    // The item starts after its alignment: help id, styles, x, y, then cx.
    const uint32_t itemStart = (in.offset + 3) / 4 * 4;
    struct TCut {
        uint32_t length;
        TTemplateField field;
    };
    for (const TCut cut : {TCut{itemStart + 13, tfItemPosition}, TCut{itemStart + 17, tfItemSize},
                           TCut{itemStart + 19, tfItemSize}, TCut{itemStart + 21, tfItemId}}) {
        SCOPED_TRACE(cut.length);
        TTemplateReader cutIn;
        BeginTemplate(cutIn, dialog.data(), cut.length);
        TTemplateHeader cutHeader;
        ASSERT_TRUE(ReadTemplateHeader(cutIn, cutHeader));
        TTemplateItem item;
        EXPECT_FALSE(ReadTemplateItem(cutIn, cutHeader, item));
        EXPECT_EQ(cutIn.failedField, cut.field);
    }
}

}  // namespace
