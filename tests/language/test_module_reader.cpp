// The plug-in's language-module reader on bytes: sound modules pass, each
// damaged fixture (damaged_modules.cmake) is refused for what is wrong with it
// and where, and no module makes the reader read outside its bytes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dlgtemplate.h"
#include "fixture_path.h"
#include "guarded_bytes.h"
#include "module_findings.h"
#include "module_mutator.h"
#include "module_reader.h"
#include "own_layout.h"
#include "player_host.h"

namespace {

std::string Fixture(const std::wstring& name) {
    std::string bytes;
    ReadFileBytes(FixtureModule(L"damaged", name), bytes);
    return bytes;
}

std::string German() {
    std::string bytes;
    ReadFileBytes(FixtureModule(L"modules", L"de"), bytes);
    return bytes;
}

const BYTE* Data(const std::string& bytes) { return reinterpret_cast<const BYTE*>(bytes.data()); }
uint32_t Size(const std::string& bytes) { return static_cast<uint32_t>(bytes.size()); }

// Every finding, in the order the reader meets them.
std::vector<TFound> FindingsOf(const std::string& bytes, std::vector<TModuleFinding>* full = nullptr) {
    return CollectFindings(Data(bytes), Size(bytes), full);
}

// The bytes of resource `type`/`id` as the platform gives them.
std::string PlatformResource(const std::wstring& file, LPCWSTR type, WORD id) {
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "no module";
    std::string bytes = "no resource";
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type)) {
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        if (data) bytes.assign(data, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return bytes;
}

TEST(ModuleReader, SoundModulesPassAndTheirResourcesLieWhereThePlatformFindsThem) {
    const std::wstring files[] = {FixtureModule(L"modules", L"de"), FixtureModule(L"damaged", L"plain_form"),
                                  FixtureModule(L"damaged", L"largest_font"),
                                  LoadedPlugin::DefaultPath()};
    for (const std::wstring& file : files) {
        SCOPED_TRACE(WideToAnsi(file));
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(file, bytes));
        TModuleResources resources;
        EXPECT_TRUE(CheckLanguageModule(Data(bytes), Size(bytes), nullptr, &resources));
        EXPECT_EQ(FindingsOf(bytes), std::vector<TFound>{});
        EXPECT_EQ(bytes.substr(resources.dialogOffset, resources.dialogSize), PlatformResource(file, RT_DIALOG, 1));
        EXPECT_EQ(bytes.substr(resources.stringsOffset, resources.stringsSize), PlatformResource(file, RT_STRING, 1));
    }
}

TEST(ModuleReader, EachFaultIsNamedWithItsPlace) {
    const uint32_t german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    // The banner's number among the German dialog's controls, in the order of the plug-in's own.
    const uint32_t kBanner = static_cast<uint32_t>(OwnIndex("IDC_BANNER") + 1);
    struct TCase {
        const wchar_t* fixture;
        std::vector<TFound> found;
    };
    const TCase cases[] = {
        {L"nt_headers_outside", {{mfNtHeadersOutside, 0, 0}}},
        {L"section_table_outside", {{mfSectionTableOutside, 0, 0}}},
        {L"section_outside_file", {{mfSectionOutsideFile, 4, 0}}},
        {L"sections_overlap", {{mfSectionsOverlap, 4, 0}}},
        {L"resources_outside_section", {{mfResourcesOutsideSection, 0, 0}}},
        {L"headers_over_resources", {{mfResourcesOutsideSection, 0, 0}}},
        {L"cut_in_resources", {{mfSectionOutsideFile, 4, 0}}},
        {L"cut_by_one_byte", {{mfSectionOutsideFile, 4, 0}}},
        {L"section_wraps_far_read", {{mfResourcesOutsideSection, 0, 0}}},
        {L"section_wraps_end_read", {{mfResourcesOutsideSection, 0, 0}}},
        {L"section_wraps_list_read", {{mfResourcesOutsideSection, 0, 0}}},
        {L"section_wraps_sound_tree", {{mfResourcesOutsideSection, 0, 0}}},
        // Resource directory entries: item 1 a type, 2 a name, 3 a language.
        {L"directory_outside", {{mfDirectoryOutside, 2, 5}}},
        {L"directory_count_huge", {{mfTooManyResources, 1, 0}}},
        {L"directory_loop", {{mfDirectoryReachedTwice, 3, 1}}},
        {L"entry_kind", {{mfEntryKind, 1, 5}}},
        {L"name_outside", {{mfNameOutside, 1, 0}}},
        {L"entries_swapped", {{mfEntryOrder, 1, 5}}},
        {L"entry_duplicated", {{mfEntryOrder, 1, 5}, {mfDirectoryReachedTwice, 2, 5}}},
        {L"data_entry_outside", {{mfDataEntryOutside, 3, german}}},
        {L"dialog_data_outside", {{mfDataOutside, 3, german}}},
        {L"strings_size_huge", {{mfDataOutside, 3, german}}},
        {L"no_dialog", {{mfNoDialog, 0, 5}}},
        {L"several_languages", {{mfSeveralLanguages, 0, 5}}},
        // Dialog 1: item 0 the dialog itself, then the controls from 1.
        {L"dialog_misaligned", {{mfDialogMisaligned, 0, 0}}},
        {L"dialog_count_huge", {{mfDialogTooManyControls, 0, 0}}},
        {L"controls_32000", {{mfDialogTooManyControls, 0, 0}}},
        {L"control_text_too_long", {{mfControlTextTooLong, 1, 0xFFFF}}},
        {L"dialog_texts_too_long", {{mfDialogTextTooLong, 0, 0}}},
        {L"dialog_cut_in_caption", {{mfDialogEndsEarly, 0, 0}}},
        {L"dialog_version", {{mfDialogVersion, 0, 0}}},
        {L"menu", {{mfDialogMenu, 0, 0}}},
        {L"dialog_class", {{mfDialogClass, 0, 0}}},
        {L"message_box_font", {{mfDialogFont, 0, 0}}},
        {L"huge_font", {{mfDialogFont, 0, 0}}},
        {L"foreign_class", {{mfControlClass, static_cast<uint32_t>(OwnIndex("IDC_HOTKEY") + 1), IDC_HOTKEY}}},
        {L"ordinal_title", {{mfControlTitleOrdinal, kBanner, IDC_BANNER}}},
        {L"picture_title", {{mfControlImageTitle, kBanner, IDC_BANNER}}},
        // A picture control whose title makes the platform load a picture.
        {L"picture_bitmap_empty_name", {{mfControlImageFound, kBanner, IDC_BANNER}}},
        {L"picture_bitmap_ordinal", {{mfControlTitleOrdinal, kBanner, IDC_BANNER}}},
        {L"picture_icon_empty_name", {{mfControlImageFound, kBanner, IDC_BANNER}}},
        {L"picture_metafile_empty_name", {{mfControlImageFound, kBanner, IDC_BANNER}}},
        {L"creation_data", {{mfControlCreationData, static_cast<uint32_t>(OwnIndex("IDOK") + 1), IDOK}}},
        // String block 1: item the counted string.
        {L"string_outside", {{mfStringOutside, 1, 0}}},
        // Passes: the platform is the one to refuse it.
        {L"platform_refuses", {}},
        // Pass: at the bounds of what dialog 1 may ask the platform to build,
        // and a string block that the plug-in does not read.
        {L"largest_dialog", {}},
        {L"string_block_2_cut", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.fixture));
        const std::string bytes = Fixture(c.fixture);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(FindingsOf(bytes), c.found);
    }
}

// Where a finding points, in the file, and which field the template lacks.
TEST(ModuleReader, FindingsPointAtTheFieldAtFault) {
    const std::string sound = German();
    TModuleLayout layout;
    ASSERT_TRUE(FindLayout(sound, layout));
    const uint32_t nt = Read32(ViewOf(sound), kDosNewHeader);
    struct TCase {
        const wchar_t* fixture;
        uint32_t offset;
        int detail;
    };
    const TCase cases[] = {
        {L"nt_headers_outside", kDosNewHeader, 0},
        {L"section_table_outside", nt + kNtSectionCount, 0},
        {L"resources_outside_section",
         nt + kNtOptionalHeader + kOptional32ResourceEntry, 0},
        {L"dialog_cut_in_caption", static_cast<uint32_t>(layout.dialogOffset) + 34, tfCaption},
        // The count of controls, in an extended template after its styles.
        {L"dialog_count_huge", static_cast<uint32_t>(layout.dialogOffset) + 16, 0},
        {L"message_box_font", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToAnsi(c.fixture));
        std::vector<TModuleFinding> findings;
        FindingsOf(Fixture(c.fixture), &findings);
        ASSERT_EQ(findings.size(), 1u);
        if (c.offset) {
            EXPECT_EQ(findings[0].offset, c.offset);
        }
        EXPECT_EQ(findings[0].detail, c.detail) << TemplateFieldName(static_cast<TTemplateField>(findings[0].detail));
    }
}

// The words the checker says for a control's fields: its size has its own.
TEST(ModuleReader, TemplateFieldsOfAControlAreNamedApart) {
    EXPECT_STREQ(TemplateFieldName(tfItemPosition), "position");
    EXPECT_STREQ(TemplateFieldName(tfItemSize), "size");
    EXPECT_STREQ(TemplateFieldName(tfItemId), "id");
}

TEST(ModuleReader, WithoutRoomTheCountGoesOnAndWithoutAListTheFirstFindingEnds) {
    const std::string bytes = Fixture(L"entry_duplicated");
    TModuleFinding one[1];
    TModuleFindings list = {one, 1, 0};
    EXPECT_FALSE(CheckLanguageModule(Data(bytes), Size(bytes), &list, nullptr));
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(one[0].fault, mfEntryOrder);
    TModuleFindings none = {nullptr, 0, 0};
    EXPECT_FALSE(CheckLanguageModule(Data(bytes), Size(bytes), &none, nullptr));
    EXPECT_EQ(none.count, 2u);
    TModuleResources resources = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(CheckLanguageModule(Data(bytes), Size(bytes), nullptr, &resources));
    EXPECT_EQ(resources.dialogSize, 0u);
    EXPECT_FALSE(CheckLanguageModule(nullptr, 100, nullptr, nullptr));
    // A file too large to be read is refused by its size alone.
    TModuleFinding large[2];
    TModuleFindings tooLarge = {large, 2, 0};
    EXPECT_FALSE(CheckLanguageModule(nullptr, kMaxLanguageModuleSize + 1, &tooLarge, nullptr));
    EXPECT_EQ(tooLarge.count, 1u);
    EXPECT_EQ(large[0].fault, mfFileTooLarge);
    tooLarge.count = 0;
    EXPECT_FALSE(CheckLanguageModule(nullptr, kMaxLanguageModuleSize, &tooLarge, nullptr));
    EXPECT_EQ(tooLarge.count, 1u);
    EXPECT_EQ(large[0].fault, mfNoDosHeader);
}

TEST(ModuleReader, StringEntriesOfAModuleThatPassed) {
    const std::string bytes = German();
    TModuleResources resources;
    ASSERT_TRUE(CheckLanguageModule(Data(bytes), Size(bytes), nullptr, &resources));
    auto entry = [&](uint32_t index) {
        uint32_t offset = 0, length = 0;
        if (!StringBlockEntry(Data(bytes), resources, index, offset, length)) return std::wstring(L"<none>");
        std::wstring text;
        for (uint32_t i = 0; i < length; ++i) text.push_back(static_cast<wchar_t>(Read16(ViewOf(bytes), offset + 2 * i)));
        return text;
    };
    EXPECT_EQ(entry(0), L"%s v%s");
    EXPECT_EQ(entry(1), L"Entwickelt von %s");
    EXPECT_EQ(entry(2), L"Erstellt um %.2d:%.2d:%.2d am %.2d.%.2d.%.4d");
    EXPECT_EQ(entry(3), L"Tastenkürzel zum Ein- und Ausschalten des Plug-ins");
    EXPECT_EQ(entry(6), L"Sekunde, ab der jeder Titel startet");
    EXPECT_EQ(entry(7), L"");
    EXPECT_EQ(entry(15), L"");
    EXPECT_EQ(entry(16), L"<none>");
}

// --- Never outside the bytes ---------------------------------------------------------

// The reader's verdict on `bytes` placed before a page that cannot be read;
// with and without a list of findings it must be the same.
bool GuardedCheck(GuardedBytes& guarded, const std::string& bytes) {
    const BYTE* start = guarded.Place(bytes);
    TModuleFinding items[4];
    TModuleFindings list = {items, 4, 0};
    const bool passed = CheckLanguageModule(start, Size(bytes), &list, nullptr);
    EXPECT_EQ(passed, CheckLanguageModule(start, Size(bytes), nullptr, nullptr));
    return passed;
}

TEST(ModuleReader, EveryCutOfASoundModuleIsRefusedWithoutAReadPastItsEnd) {
    const std::string sound = German();
    ASSERT_LT(sound.size(), 64u * 1024);
    GuardedBytes guarded;
    EXPECT_TRUE(GuardedCheck(guarded, sound));
    for (size_t length = 0; length < sound.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_FALSE(GuardedCheck(guarded, sound.substr(0, length)));
    }
}

// With and without a list the verdict is the same; the fixed seed makes the
// same mutants as the soak's first thousands.
TEST(ModuleReader, MutantsNeverMakeItReadOutsideTheirBytes) {
    const std::string sound = German();
    TModuleLayout layout;
    ASSERT_TRUE(FindLayout(sound, layout));
    GuardedBytes guarded;
    int passed = 0;
    const int count = 100000;
    for (int number = 0; number < count; ++number) {
        const TMutant mutant = MakeMutant(sound, layout, 1, number);
        if (mutant.bytes.size() > 64 * 1024) continue;
        passed += GuardedCheck(guarded, mutant.bytes);
    }
    std::printf("%d of %d mutants pass\n", passed, count);
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, count);
}

}  // namespace
