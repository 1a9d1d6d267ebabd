// The settings file as the plug-in reads it at start, seen through what a
// track start then does: files as the dialog writes them, hand-edited ones and
// damaged ones, and files the platform cannot read. The plug-in reads what it
// can, does less where it cannot, creates nothing, and the player goes on.
// Nothing is ever written by starting or quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#include "skim_player.h"

namespace {

constexpr int32_t kNoJump = 0x7EEEEEEE;

// Processor time this thread has used, in ms.
DWORD ThreadMs() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
    const auto ms = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000; };
    return static_cast<DWORD>(ms(kernel) + ms(user));
}

// Starts the plug-in, starts one track and quits; the jumps it asked for.
// `initMs` gets the processor time init took, which a loaded machine does not
// stretch as it stretches the clock.
std::vector<int32_t> JumpsOfOneTrackStart(SkimPlayer& player, DWORD* initMs = nullptr) {
    const DWORD start = ThreadMs();
    player.Start();
    if (initMs) *initMs = ThreadMs() - start;
    player.host.ClearRecords();
    player.host.StartTrack(0);
    const std::vector<int32_t> jumps = player.Jumps();
    player.Quit();
    if (player.plugin) player.plugin->Unload();
    // The player is still answering.
    EXPECT_EQ(SendMessageW(player.host.Window(), WM_WA_IPC, 7, 123456), EchoAnswer(WM_WA_IPC, 7, 123456));
    return jumps;
}

int32_t JumpTarget(const std::vector<int32_t>& jumps) { return jumps.size() == 1 ? jumps[0] : kNoJump; }

// --- What a file holds -----------------------------------------------------

struct FileCase {
    const char* name;
    std::string text;        // the settings file; kNoSettingsFile: there is none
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

const char kFromSecondSeven[] = "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n";

// The plug-in on, with the three keys of the start rule as the file has them.
std::string Rule(const char* playType, const char* playPos, const char* playSec) {
    return ConfigSection({"EnableQuindle=1", std::string("PlayType=") + playType,
                          std::string("PlayPos=") + playPos, std::string("PlaySec=") + playSec});
}

std::string Utf16WithByteOrderMark(const std::wstring& text) {
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

const FileCase kFileCases[] = {
    // Defaults: off, rule "from position" at 0 %: asks the length, jumps to 0.
    {"NoFileDefaultsOff", kNoSettingsFile, "", false, kNoJump, false},
    {"NoFileDefaultsFromPositionZero", kNoSettingsFile, "", true, 0, true},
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
    {"SectionListBeyond260Characters", ManySectionsThenConfig(), "", false, 7000, false},
    {"DirectoryWithTrailingBackslash", kFromSecondSeven, "\\", false, 7000, false},
    {"DirectoryWithTwoTrailingBackslashes", kFromSecondSeven, "\\\\", false, 7000, false},
    {"Utf16WithByteOrderMark",
     Utf16WithByteOrderMark(L"[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n"), "", false,
     7000, false},
    // Values as the platform's reader takes them, used unchanged.
    {"SecondNegative", Rule("2", "0", "-5"), "", false, -5000, false},
    {"SecondLargestWraps", Rule("2", "0", "2147483647"), "", false, -1000, false},
    {"SecondNotANumber", Rule("2", "0", "abc"), "", false, 0, false},
    {"SecondLeadingDigits", Rule("2", "0", "12abc"), "", false, 12000, false},
    {"SecondHexDigits", Rule("2", "0", "0x10"), "", false, 16000, false},
    // Digits beyond 32 bits: the reader keeps the value modulo 2^32
    // (1661992959 and its negative), then the seconds wrap again.
    {"SecondBeyond32Bits", Rule("2", "0", "99999999999999999999"), "", false, -159384552, false},
    {"NegativeSecondBeyond32Bits", Rule("2", "0", "-99999999999999999999"), "", false, 159384552, false},
    {"SecondOfExactly2To32", Rule("2", "0", "4294967296"), "", false, 0, false},
    {"PercentAboveHundred", Rule("1", "250", "0"), "", false, 2500, true},
    {"PercentHugeIsHeld", Rule("1", "2147483647", "0"), "", false, INT32_MAX, true},
    {"PercentMostNegativeIsHeld", Rule("1", "-2147483648", "0"), "", false, INT32_MIN, true},
    {"PercentNegative", Rule("1", "-50", "0"), "", false, -500, true},
    {"TypeSeven", Rule("7", "50", "30"), "", false, 0, false},
    {"TypeNegative", Rule("-1", "50", "30"), "", false, 0, false},
    {"TypeNotANumber", Rule("two", "50", "30"), "", false, 0, false},
};

class SettingsFile : public testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, TrackStartFollowsTheLoadedSettings) {
    const FileCase& c = GetParam();
    SkimPlayer player;
    player.WriteSettings(c.text);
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
    EXPECT_EQ(player.folder.SettingsText(), c.text);
    if (c.text == kNoSettingsFile) {
        EXPECT_TRUE(EntriesIn(player.folder.PluginsDirectory()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& each) { return each.param.name; });

TEST(SettingsFileContent, RandomBytesWithoutTheSectionLeaveThePluginOff) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        SkimPlayer player;
        player.host.tracks = {180000};
        std::string bytes(4096 << round, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
            if (c == '[') c = ']';  // no section header by chance
        }
        player.WriteSettings(bytes);
        EXPECT_TRUE(JumpsOfOneTrackStart(player).empty());
        EXPECT_EQ(player.folder.SettingsText(), bytes) << "the file is never written at start or quit";
    }
}

// Each count in a program of its own: the walk is the longest work of the suite.
class ThousandsOfSections : public testing::TestWithParam<int> {};

TEST_P(ThousandsOfSections, BeforeOursAreWalked) {
    const int sections = GetParam();
    SkimPlayer player;
    player.host.tracks = {600000};
    std::string text;
    for (int i = 0; i < sections; ++i) text += "[other section " + std::to_string(i) + "]\r\nk=1\r\n";
    text += "[GEN_QUINDLE_CONFIG]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=9\r\n";
    player.WriteSettings(text);
    DWORD initMs = 0;
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(player, &initMs)), 9000);
    EXPECT_LT(initMs, 10000u);
    std::printf("init with %d sections before ours: %lu ms of processor time\n", sections, initMs);
}

INSTANTIATE_TEST_SUITE_P(Counts, ThousandsOfSections, testing::Values(3000, 20000),
                         [](const testing::TestParamInfo<int>& each) { return std::to_string(each.param); });

// --- The file on disk --------------------------------------------------------

TEST(SettingsFileOnDisk, ReadOnlyFileIsReadAndLeftAlone) {
    SkimPlayer player;
    player.host.tracks = {600000};
    player.WriteConfig({"EnableQuindle=1", "PlayType=2", "PlaySec=3"});
    const std::string before = player.folder.SettingsText();
    SetFileAttributesW(player.folder.SettingsFile().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(player)), 3000);
    EXPECT_NE(GetFileAttributesW(player.folder.SettingsFile().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(player.folder.SettingsText(), before);
    SetFileAttributesW(player.folder.SettingsFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SettingsFileOnDisk, FileHeldOpenWithoutSharingLeavesThePluginOffAndWorking) {
    SkimPlayer player;
    player.host.tracks = {600000, 600000};
    player.WriteConfig({"EnableQuindle=1", "PlayType=2", "PlaySec=3"});
    HANDLE held = CreateFileW(player.folder.SettingsFile().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The platform cannot read the file: the section is not found, nothing is assigned.
    EXPECT_TRUE(JumpsOfOneTrackStart(player).empty());
    CloseHandle(held);
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(player)), 3000) << "the next start reads it again";
}

TEST(SettingsFileOnDisk, DirectoryNamedLikeTheFileGivesDefaultsAndStaysEmpty) {
    SkimPlayer player;
    player.host.tracks = {600000};
    ASSERT_TRUE(CreateDirectoryW(player.folder.SettingsFile().c_str(), nullptr));
    EXPECT_TRUE(JumpsOfOneTrackStart(player).empty());
    EXPECT_EQ(GetFileAttributesW(player.folder.SettingsFile().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(EntriesIn(player.folder.SettingsFile()).empty());
}

TEST(SettingsFileOnDisk, MissingPluginsDirectoryIsNotCreated) {
    SkimPlayer player;
    player.host.tracks = {600000};
    ASSERT_TRUE(RemoveDirectoryW(player.folder.PluginsDirectory().c_str()));
    EXPECT_TRUE(JumpsOfOneTrackStart(player).empty());
    EXPECT_TRUE(EntriesIn(player.folder.Path()).empty());
}

// --- The directory the player names ---------------------------------------------

// When the player names no settings directory, no file is read, wherever the
// process happens to be (a relative path would find these), and nothing is
// made there.
class NoSettingsDirectory : public testing::TestWithParam<bool> {};

TEST_P(NoSettingsDirectory, GivesTheDefaults) {
    SkimPlayer player;
    TempDirectory elsewhere;
    for (const std::wstring& dir : {elsewhere / L"Plugins", elsewhere / L"(null)", elsewhere / L"(null)\\Plugins"})
        CreateDirectoryW(dir.c_str(), nullptr);
    for (const std::wstring& file : {elsewhere / L"Plugins\\gen_quindle.ini", elsewhere / L"(null)\\Plugins\\gen_quindle.ini"})
        ASSERT_TRUE(WriteFileBytes(file, kFromSecondSeven));
    const std::vector<std::wstring> present = EntriesIn(elsewhere.Path());
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));
    player.host.iniDirectoryNull = GetParam();
    player.host.iniDirectory.clear();
    player.host.tracks = {1000};
    player.host.ClearRecords();
    player.Start();
    // Asked once for each directory; no language directory either.
    EXPECT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GETINIDIRECTORY).size(), 1u);
    EXPECT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GET_LANGUAGEPACKINSTANCE).size(), 2u);
    player.host.ClearRecords();

    player.host.StartTrack(0);
    EXPECT_TRUE(player.Jumps().empty());
    player.Toggle();
    player.host.StartTrack(0);
    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{0});
    EXPECT_EQ(player.LengthRequests(), 1u);

    player.Quit();
    SetCurrentDirectoryW(before);
    EXPECT_EQ(EntriesIn(elsewhere.Path()), present);
    EXPECT_EQ(EntriesIn(elsewhere / L"Plugins"), std::vector<std::wstring>{L"gen_quindle.ini"});
}

INSTANTIATE_TEST_SUITE_P(Answers, NoSettingsDirectory, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& each) {
                             return std::string(each.param ? "NullAddress" : "EmptyText");
                         });

// The player reports its directory in the ANSI code page; a directory name
// beyond ASCII still leads to the file.
TEST(SettingsDirectory, NonAsciiNameInTheAnsiCodePage) {
    SkimPlayer player;
    const std::wstring name = L"M\u00FCsik \u00E9t\u00E9";
    const std::string ansiName = WideToAnsi(name);
    if (ansiName.size() != name.size() || ansiName.find('?') != std::string::npos)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot write " << ansiName;
    const std::wstring directory = player.folder / name;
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

// A settings directory of `length` characters: nested names of at most 200.
std::wstring LongDirectory(const std::wstring& base, size_t length) {
    std::wstring path = base;
    while (path.size() < length) {
        const size_t left = length - path.size() - 1;
        path += L"\\" + std::wstring(std::min<size_t>(left, 200), L'd');
        CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
    }
    return path;
}

// The plug-in hands the platform the whole path (the direct tests see it),
// and the platform's profile reader takes no path that long: the file is
// there, its section cannot be read, so nothing is assigned and the plug-in
// stays off. Nothing is made anywhere.
TEST(SettingsDirectory, LongerThanTheProfileReaderTakes) {
    SkimPlayer player;
    const std::wstring dir = LongDirectory(player.folder.Path(), 400);
    ASSERT_GT(dir.size(), 260u);
    const std::wstring plugins = L"\\\\?\\" + dir + L"\\Plugins";
    ASSERT_TRUE(CreateDirectoryW(plugins.c_str(), nullptr));
    const std::string text = "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=4\r\n";
    ASSERT_TRUE(WriteFileBytes(plugins + L"\\gen_quindle.ini", text));
    player.host.iniDirectory = WideToAnsi(dir);
    player.host.tracks = {600000};
    player.Start();
    player.host.ClearRecords();

    player.host.StartTrack(0);
    EXPECT_TRUE(player.Jumps().empty());
    player.Toggle();
    player.host.StartTrack(0);
    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{0}) << "every field 0: no rule";
    EXPECT_EQ(player.LengthRequests(), 0u);

    player.Quit();
    EXPECT_EQ(EntriesIn(plugins), std::vector<std::wstring>{L"gen_quindle.ini"});
    std::string after;
    ASSERT_TRUE(ReadFileBytes(plugins + L"\\gen_quindle.ini", after));
    EXPECT_EQ(after, text);
}

}  // namespace
