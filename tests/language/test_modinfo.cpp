// The module's own information: the version strings of a file, the build-date
// line, and the string entries a language module may supply. These routines
// are reached only from the preferences dialog, so the test links the
// plug-in's code; its own string table is linked into this program, which
// therefore stands for the plug-in's module. The process runs in the zone
// Europe/Berlin (Bias -60, daylight saving in summer); the daylight test runs
// once more in Australia/Sydney (Bias -600, daylight saving in December).
#include <gtest/gtest.h>

#include <string>

#include "fixture_path.h"
#include "import_hook.h"
#include "modinfo.h"
#include "player_host.h"
#include "state.h"

namespace {

std::wstring Fixture(const std::wstring& name) { return FixtureModule(L"modules", name); }

std::wstring Wide(const TText& text) { return std::wstring(text.Chars(), text.Length()); }

// A translation loaded as the plug-in loads it, made the string module.
class StringModuleScope {
public:
    explicit StringModuleScope(const std::wstring& fixture) {
        module_ = LoadLibraryExW(Fixture(fixture).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        State.StringModule = module_;
    }
    StringModuleScope() { State.StringModule = OwnModule(); }
    ~StringModuleScope() {
        State.StringModule = nullptr;
        if (module_) FreeLibrary(module_);
    }
    bool Loaded() const { return State.StringModule != nullptr; }

private:
    HMODULE module_ = nullptr;
};

// --- Directives --------------------------------------------------------------

TEST(Directives, MatchOnlyInNumberOrderAndKind) {
    struct TCase {
        const wchar_t* format;
        const wchar_t* reference;
        bool same;
    };
    const TCase cases[] = {
        {L"%s – Version %s", L"%s v%s", true},
        {L"Version %-20.5s von %ls", L"%s v%s", true},
        {L"%hs v%S", L"%s v%s", true},
        {L"100%% %s%%%s", L"%s v%s", true},
        {L"%d v%s", L"%s v%s", false},
        {L"%s", L"%s v%s", false},
        {L"%s v%s %s", L"%s v%s", false},
        {L"ohne Werte", L"%s v%s", false},
        {L"ohne Werte, 100%%", L"", true},
        {L"%s", L"", false},
        {L"%u:%x:%X %i/%c/%#.4lx", L"%.2d:%.2d:%.2d %.2d/%.2d/%.4d", true},
        {L"%02d:%-3hd:%.2d %.2d/%.2d/%.4d", L"%.2d:%.2d:%.2d %.2d/%.2d/%.4d", true},
        {L"%s:%.2d:%.2d %.2d/%.2d/%.4d", L"%.2d:%.2d:%.2d %.2d/%.2d/%.4d", false},
        // Not in the formatter's syntax: flags out of order, a star, doubled or
        // unknown size prefixes, unknown types, a lone percent sign at the end.
        {L"%0-2d %s", L"%d %s", false},
        {L"%*d %s", L"%d %s", false},
        {L"%lld %s", L"%d %s", false},
        {L"%I64d %s", L"%d %s", false},
        {L"%p %s", L"%d %s", false},
        {L"%f %s", L"%d %s", false},
        {L"%d %s%", L"%d %s", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << WideToAnsi(c.format));
        EXPECT_EQ(SameDirectives(TText(c.format), TText(c.reference)), c.same);
    }
}

// --- Entries of the string module ------------------------------------------------

TEST(ModuleStrings, OwnEntriesAndATranslationsOwnWording) {
    {
        StringModuleScope own;
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 0)), L"%s v%s");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 1)), L"Made by %s");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 2)), L"Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 3)), L"On/off hot key");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 7)), L"");
    }
    {
        StringModuleScope german(L"de");
        ASSERT_TRUE(german.Loaded());
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 0)), L"%s v%s");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 1)), L"Entwickelt von %s");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 2)), L"Erstellt um %.2d:%.2d:%.2d am %.2d.%.2d.%.4d");
    }
    {
        // A missing entry stays missing: the line is empty, the others translated.
        StringModuleScope noDate(L"no_build_date");
        ASSERT_TRUE(noDate.Loaded());
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 0)), L"%s – Version %s");
        EXPECT_EQ(Wide(LoadModuleString(State.StringModule, 2)), L"");
    }
}

TEST(ModuleStrings, MismatchedEntriesGiveOwnWordingAndFormatSafely) {
    StringModuleScope mismatched(L"mismatched");
    ASSERT_TRUE(mismatched.Loaded());
    const TText product(L"Winamp Quindle Module");
    const TText version(L"1.2.0.0");
    const TText maker(L"The Quindle developers");
    EXPECT_EQ(Wide(FormatText(LoadModuleString(State.StringModule, 0), {product, version})),
              L"Winamp Quindle Module v1.2.0.0");
    EXPECT_EQ(Wide(FormatText(LoadModuleString(State.StringModule, 1), {maker})), L"Made by The Quindle developers");
    // Used as it stands, this entry would read the hour 9 as a text address.
    EXPECT_EQ(Wide(FormatText(LoadModuleString(State.StringModule, 2), {9, 5, 3, 1, 2, 2011})),
              L"Build date: 09:05:03 01/02/2011");
}

// --- Version information -----------------------------------------------------------

TEST(VersionInfo, OwnFileGivesItsFourteenFields) {
    TStringFileInfoW info;
    ReadVersionInfo(TText(LoadedPlugin::DefaultPath().c_str()), info);
    EXPECT_EQ(Wide(info.CompanyName), L"The Quindle developers");
    EXPECT_EQ(Wide(info.FileDescription), L"Winamp Quindle Module");
    EXPECT_EQ(Wide(info.FileVersion), L"1.2.0.0");
    EXPECT_EQ(Wide(info.InternalName), L"");
    EXPECT_EQ(Wide(info.LegalCopyright), L"Copyright (c) 2026 The Quindle developers");
    EXPECT_EQ(Wide(info.LegalTrademarks), L"");
    EXPECT_EQ(Wide(info.OriginalFileName), L"gen_quindle.dll");
    EXPECT_EQ(Wide(info.ProductName), L"Winamp Quindle Module");
    EXPECT_EQ(Wide(info.ProductVersion), L"1.2.0.0");
    EXPECT_EQ(Wide(info.Comments), L"");
    EXPECT_EQ(Wide(info.PrivateBuild), L"");
    EXPECT_EQ(Wide(info.SpecialBuild), L"");
    EXPECT_EQ(Wide(info.LanguageName), L"");
    EXPECT_EQ(Wide(info.LanguageID), L"");
}

TStringFileInfoW FilledRecord() {
    TStringFileInfoW info;
    for (TText* field : {&info.CompanyName, &info.FileDescription, &info.FileVersion, &info.InternalName,
                         &info.LegalCopyright, &info.LegalTrademarks, &info.OriginalFileName,
                         &info.ProductName, &info.ProductVersion, &info.Comments, &info.PrivateBuild,
                         &info.SpecialBuild, &info.LanguageName, &info.LanguageID})
        *field = TText(L"before");
    return info;
}

std::wstring AllFields(const TStringFileInfoW& info) {
    std::wstring all;
    for (const TText* field : {&info.CompanyName, &info.FileDescription, &info.FileVersion,
                               &info.InternalName, &info.LegalCopyright, &info.LegalTrademarks,
                               &info.OriginalFileName, &info.ProductName, &info.ProductVersion,
                               &info.Comments, &info.PrivateBuild, &info.SpecialBuild,
                               &info.LanguageName, &info.LanguageID})
        all += Wide(*field) + L"|";
    return all;
}

TEST(VersionInfo, FilesWithoutUsableVersionLeaveTheRecordAlone) {
    const std::wstring untouched = AllFields(FilledRecord());
    for (const std::wstring& file : {Fixture(L"de"), Fixture(L"not_a_module"),
                                     ProgramDirectory() + L"\\no_such_file.dll", std::wstring()}) {
        SCOPED_TRACE(WideToAnsi(file));
        TStringFileInfoW info = FilledRecord();
        ReadVersionInfo(TText(file.c_str()), info);
        EXPECT_EQ(AllFields(info), untouched);
    }
}

TEST(VersionInfo, OnlyTheFirstTranslationIsRead) {
    // The values sit in the block of the second pair only: every field is
    // overwritten, with nothing.
    TStringFileInfoW info = FilledRecord();
    ReadVersionInfo(TText(Fixture(L"two_translations").c_str()), info);
    EXPECT_EQ(AllFields(info), L"||||||||||||||");
}

// --- Build date ----------------------------------------------------------------------

class BuildDate : public ::testing::Test {
protected:
    void SetUp() override {
        file = directory / L"built.dll";
        ASSERT_TRUE(WriteFileBytes(file, "MZ"));
    }

    void SetLastWrite(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        SYSTEMTIME utc = {};
        utc.wYear = year;
        utc.wMonth = month;
        utc.wDay = day;
        utc.wHour = hour;
        utc.wMinute = minute;
        utc.wSecond = second;
        ASSERT_TRUE(SetLastWriteTime(file, utc));
    }

    std::wstring Line() {
        TText text(L"left over");
        FileBuildDateText(TText(file.c_str()), State.StringModule, text);
        return Wide(text);
    }

    TempDirectory directory;
    std::wstring file;
};

TEST_F(BuildDate, FieldsHaveLeadingZerosInEveryWording) {
    SetLastWrite(2011, 2, 1, 8, 5, 3);  // 09:05:03 in Berlin, standard time
    struct TCase {
        const wchar_t* fixture;
        const wchar_t* line;
    };
    const TCase cases[] = {
        {nullptr, L"Build date: 09:05:03 01/02/2011"},
        {L"de", L"Erstellt um 09:05:03 am 01.02.2011"},
        {L"mismatched", L"Build date: 09:05:03 01/02/2011"},
        {L"no_build_date", L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fixture ? WideToAnsi(c.fixture) : "own");
        StringModuleScope scope = c.fixture ? StringModuleScope(c.fixture) : StringModuleScope();
        ASSERT_TRUE(scope.Loaded());
        EXPECT_EQ(Line(), c.line);
    }
    // The file was opened for this only: nobody holds it now.
    HANDLE exclusive = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
}

TEST_F(BuildDate, MissingFileGivesTheEmptyLine) {
    StringModuleScope own;
    file = directory / L"absent.dll";
    EXPECT_EQ(Line(), L"");
    file.clear();
    EXPECT_EQ(Line(), L"");
}

DWORD WINAPI NoZoneInformation(TIME_ZONE_INFORMATION* zone) {
    *zone = TIME_ZONE_INFORMATION{};
    return TIME_ZONE_ID_INVALID;
}

TEST_F(BuildDate, NoZoneInformationGivesTheEmptyLine) {
    // The plug-in's code is linked into this program: its call goes through
    // the program's own import.
    void* real = HookImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetTimeZoneInformation",
                            reinterpret_cast<void*>(NoZoneInformation));
    ASSERT_NE(real, nullptr);
    StringModuleScope own;
    EXPECT_EQ(Line(), L"");
    HookImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetTimeZoneInformation", real);
    EXPECT_EQ(Line().substr(0, 12), L"Build date: ");  // a line again once the zone is known
}

TEST_F(BuildDate, DaylightTimesFollowTheClocksPresentState) {
    // A July and a January write at 12:05:09 UTC, for each zone this test runs
    // in and each state its clock may be in when the test runs.
    struct TCase {
        LONG bias;
        DWORD state;
        const wchar_t* july;
        const wchar_t* january;
    };
    const TCase cases[] = {
        {-60, TIME_ZONE_ID_STANDARD, L"Build date: 14:05:09 03/07/2011", L"Build date: 13:05:09 03/01/2011"},
        {-60, TIME_ZONE_ID_DAYLIGHT, L"Build date: 13:05:09 03/07/2011", L"Build date: 13:05:09 03/01/2011"},
        {-600, TIME_ZONE_ID_STANDARD, L"Build date: 22:05:09 03/07/2011", L"Build date: 23:05:09 03/01/2011"},
        {-600, TIME_ZONE_ID_DAYLIGHT, L"Build date: 22:05:09 03/07/2011", L"Build date: 22:05:09 03/01/2011"},
    };
    TIME_ZONE_INFORMATION zone;
    const DWORD state = GetTimeZoneInformation(&zone);
    ASSERT_EQ(zone.StandardBias, 0);
    ASSERT_EQ(zone.DaylightBias, -60);
    const TCase* expected = nullptr;
    for (const TCase& c : cases)
        if (c.bias == zone.Bias && c.state == state) expected = &c;
    ASSERT_NE(expected, nullptr) << "zone bias " << zone.Bias << ", clock state " << state;
    StringModuleScope own;

    SetLastWrite(2011, 7, 3, 12, 5, 9);
    EXPECT_EQ(Line(), expected->july);
    SetLastWrite(2011, 1, 3, 12, 5, 9);
    EXPECT_EQ(Line(), expected->january);
}

}  // namespace
