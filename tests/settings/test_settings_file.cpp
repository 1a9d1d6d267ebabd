// The settings file as the plug-in reads it at start, seen through what a
// track start then does. Nothing is ever written by starting or quitting.
#include <gtest/gtest.h>

#include "skim_player.h"

namespace {

constexpr int kNoJump = -1;

struct FileCase {
    const char* name;
    const char* text;        // the settings file; null: there is none
    const char* dirSuffix;   // appended to the directory the player reports
    bool toggleOn;           // switch the plug-in on with the hot key after start
    int32_t jump;            // for a track of 1000 ms; kNoJump: no jump at all
    bool asksLength;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

std::string ManySectionsThenConfig() {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "[padding_section_" + std::to_string(10 + i) + "]\r\nKey=1\r\n";
    return text + "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n";
}
const std::string kManySections = ManySectionsThenConfig();

const char kFromSecondSeven[] = "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n";

const FileCase kFileCases[] = {
    // Defaults: off, rule "from position" at 0 %: asks the length, jumps to 0.
    {"NoFileDefaultsOff", nullptr, "", false, kNoJump, false},
    {"NoFileDefaultsFromPositionZero", nullptr, "", true, 0, true},
    // Without the section every field stays 0: no rule, so no length is asked.
    {"NoSectionLeavesAllZero", "[other]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n", "", true, 0, false},
    {"EmptyFile", "", "", true, 0, false},
    {"SectionOnly", "[gen_quindle_config]\r\n", "", true, 0, false},
    {"SectionNameInOtherCase", "[GEN_Quindle_CONFIG]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n", "",
     false, 7000, false},
    {"SectionNameLongerIsNotIt", "[gen_quindle_config2]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n", "",
     true, 0, false},
    {"MissingPlayTypeReadsZero", "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlaySec=7\r\n", "", false, 0, false},
    {"MissingPlaySecReadsZero", "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\n", "", false, 0, false},
    {"MissingEnableReadsZero", "[gen_quindle_config]\r\nPlayType=2\r\nPlaySec=7\r\n", "", false, kNoJump, false},
    {"KeysInAnyOrder", "[gen_quindle_config]\r\nPlaySec=7\r\nPlayType=2\r\nEnableQuindle=1\r\n", "", false, 7000,
     false},
    {"OtherSectionsAndKeysIgnored",
     "[a]\r\nPlaySec=9\r\n[gen_quindle_config]\r\nEnableQuindle=1\r\nUnknown=5\r\nPlayType=2\r\nPlaySec=7\r\n"
     "[b]\r\nPlaySec=8\r\n",
     "", false, 7000, false},
    {"OutOfRangeTakenUnchanged", "[gen_quindle_config]\r\nEnableQuindle=2\r\nPlayType=1\r\nPlayPos=250\r\n", "",
     false, 2500, true},
    {"NegativeTakenUnchanged", "[gen_quindle_config]\r\nEnableQuindle=-1\r\nPlayType=2\r\nPlaySec=-3\r\n", "",
     false, -3000, false},
    {"SectionListBeyond260Characters", kManySections.c_str(), "", false, 7000, false},
    {"DirectoryWithTrailingBackslash", kFromSecondSeven, "\\", false, 7000, false},
    {"DirectoryWithTwoTrailingBackslashes", kFromSecondSeven, "\\\\", false, 7000, false},
};

class SettingsFile : public testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, TrackStartFollowsTheLoadedSettings) {
    const FileCase& c = GetParam();
    SkimPlayer player;
    if (c.text) player.WriteSettings(c.text);
    player.host.iniDirectory += c.dirSuffix;
    player.host.tracks = {1000};
    player.Start();
    if (c.toggleOn) player.Toggle();
    player.host.ClearRecords();

    player.host.StartTrack(0);

    EXPECT_EQ(player.Jumps(), c.jump == kNoJump ? std::vector<int32_t>{} : std::vector<int32_t>{c.jump});
    EXPECT_EQ(player.LengthRequests(), c.asksLength ? 1u : 0u);
    player.Quit();
    // Neither start nor quit writes the file.
    if (c.text) {
        EXPECT_EQ(player.SettingsText(), c.text);
    } else {
        EXPECT_FALSE(PathExists(player.SettingsFile()));
        EXPECT_TRUE(EntriesIn(player.PluginsDirectory()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// When the player names no settings directory, no file is read, wherever the
// process happens to be: a relative path would find these.
class NoSettingsDirectory : public testing::TestWithParam<bool> {};

TEST_P(NoSettingsDirectory, GivesTheDefaults) {
    SkimPlayer player;
    TempDirectory elsewhere;
    for (const std::wstring& dir : {elsewhere / L"Plugins", elsewhere / L"(null)", elsewhere / L"(null)\\Plugins"})
        CreateDirectoryW(dir.c_str(), nullptr);
    for (const std::wstring& file : {elsewhere / L"Plugins\\gen_quindle.ini", elsewhere / L"(null)\\Plugins\\gen_quindle.ini"})
        ASSERT_TRUE(WriteFileBytes(file, kFromSecondSeven));
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));
    player.host.iniDirectoryNull = GetParam();
    player.host.iniDirectory.clear();
    player.host.tracks = {1000};
    player.Start();
    player.host.ClearRecords();

    player.host.StartTrack(0);
    EXPECT_TRUE(player.Jumps().empty());
    player.Toggle();
    player.host.StartTrack(0);
    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{0});
    EXPECT_EQ(player.LengthRequests(), 1u);

    player.Quit();
    SetCurrentDirectoryW(before);
}

INSTANTIATE_TEST_SUITE_P(Answers, NoSettingsDirectory, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NullAddress" : "EmptyText");
                         });

}  // namespace

namespace {

// The player reports its directory in the ANSI code page; a directory name
// beyond ASCII still leads to the file.
TEST(SettingsDirectory, NonAsciiNameInTheAnsiCodePage) {
    SkimPlayer player;
    const std::wstring name = L"M\u00FCsik \u00E9t\u00E9";
    const std::string ansiName = WideToAnsi(name);
    if (ansiName.size() != name.size() || ansiName.find('?') != std::string::npos)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot write " << ansiName;
    const std::wstring directory = player.directory / name;
    ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((directory + L"\\Plugins").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(directory + L"\\Plugins\\gen_quindle.ini", kFromSecondSeven));
    player.host.iniDirectory = WideToAnsi(directory);
    player.host.tracks = {1000};
    player.Start();
    player.host.ClearRecords();

    player.host.StartTrack(0);

    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{7000});
}

}  // namespace
