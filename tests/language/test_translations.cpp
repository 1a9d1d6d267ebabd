// The translations shipped with the plug-in follow the rules for a language
// module: a dialog template that the dialog procedure can drive, and string
// entries the plug-in will use rather than replace by its own.
#include <gtest/gtest.h>

#include <string>

#include "dialog_rules.h"
#include "dlgtemplate.h"
#include "fixture_path.h"
#include "player_host.h"
#include "resource.h"

namespace {

// Loads the plug-in and its German module as data files, so that neither runs code, and holds the
// German resources against the plug-in's own. Both preferences dialogs are parsed into records,
// the plug-in's serving as the reference that the translated one must match without a problem. The
// string entries are then compared with their exact texts.
std::string DialogBytes(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_PREFERENCES), RT_DIALOG);
    if (!found) return {};
    const void* bytes = LockResource(LoadResource(module, found));
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string();
}

std::wstring Entry(HMODULE module, UINT id) {
    wchar_t text[1024];
    // A missing entry gives 0 and so an empty string, which fails the comparison instead of
    // stopping the test; a text over 1023 characters would be cut.
    const int n = LoadStringW(module, id, text, 1024);
    return std::wstring(text, n > 0 ? n : 0);
}

TEST(Translations, GermanFollowsTheRules) {
    HMODULE own = LoadLibraryExW(LoadedPlugin::DefaultPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMODULE german = LoadLibraryExW(FixtureModule(L"modules", L"de").c_str(),
                                    nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(german, nullptr);
    DialogRecords reference, translated;
    const std::string ownBytes = DialogBytes(own);
    const std::string germanBytes = DialogBytes(german);
    ASSERT_TRUE(ReadDialogRecords(ownBytes.data(), ownBytes.size(), reference)) << DescribeEnd(reference.end);
    ASSERT_TRUE(ReadDialogRecords(germanBytes.data(), germanBytes.size(), translated))
        << DescribeEnd(translated.end);
    EXPECT_EQ(CheckTranslatedTemplate(reference, translated), std::vector<TemplateProblem>{});
    EXPECT_EQ(TextOf(translated, translated.header.title), L"Winamp Quindle: Einstellungen");

    // Printf-style formats take their arguments by position, so the order and type of the codes
    // matter as much as the words.
    EXPECT_EQ(Entry(german, IDS_TITLE_VERSION), L"%s v%s");
    EXPECT_EQ(Entry(german, IDS_MAKER_LINE), L"Entwickelt von %s");
    EXPECT_EQ(Entry(german, IDS_BUILD_DATE), L"Erstellt um %.2d:%.2d:%.2d am %.2d.%.2d.%.4d");
    FreeLibrary(german);
    FreeLibrary(own);
}

}  // namespace
