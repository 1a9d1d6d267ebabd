// Hostile settings files and player directories, each through the export in
// the substitute player: the plug-in reads what it can, does less where it
// cannot, creates nothing, and the player goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "robust_support.h"

namespace {

// Starts the plug-in with the host's settings directory, starts one track and
// quits. Returns the jumps the plug-in asked for.
std::vector<HostRecord> JumpsOfOneTrackStart(PlayerHost& host, DWORD* initMs = nullptr) {
    // A fresh load for each call makes init read the settings again, so a test can call this twice
    // with a changed file. The host must already know its directories and tracks.
    LoadedPlugin plugin;
    EXPECT_TRUE(plugin.Loaded());
    // ASSERT_TRUE needs a function returning void, so the failure is recorded above and the early
    // return keeps the steps below from running without a plug-in.
    if (!plugin.Loaded()) return {};
    const DWORD start = GetTickCount();
    EXPECT_EQ(plugin.Init(host.Window()), 0);
    // Unsigned subtraction keeps the duration right even if the tick count wraps during init.
    if (initMs) *initMs = GetTickCount() - start;
    host.StartTrack(0);
    std::vector<HostRecord> jumps = host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME);
    plugin.Quit();
    // Unloading comes before the last message on purpose: an answer then shows that the player's
    // window no longer leads into the plug-in's unmapped code.
    plugin.Unload();
    // The player is still answering.
    EXPECT_EQ(SendMessageW(host.Window(), WM_WA_IPC, 7, 123456), EchoAnswer(WM_WA_IPC, 7, 123456));
    return jumps;
}

// Only exactly one jump counts. None, or two, gives 0x7EEEEEEE, which no test here expects, so
// both fail the comparison. The cast turns the unsigned wParam back into a signed position, such
// as -5000.
int32_t JumpTarget(const std::vector<HostRecord>& jumps) {
    return jumps.size() == 1 ? static_cast<int32_t>(jumps[0].wParam) : 0x7EEEEEEE;
}

TEST(RobustSettings, RandomBytesWithoutTheSectionLeaveThePluginOff) {
    // The generator lives outside the loop with a fixed seed: the rounds get different bytes, yet
    // every run of the test repeats the same files.
    std::mt19937 random(20261222);
    for (int round = 0; round < 4; ++round) {
        PlayerHost host;
        host.tracks = {180000};
        SettingsDirectory dir;
        // The sizes double from 4096 bytes to 32768 in the fourth round.
        std::string bytes(4096 << round, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
            if (c == '[') c = ']';  // no section header by chance
        }
        WriteFileBytes(dir.IniPath(), bytes);
        dir.Tell(host);
        EXPECT_TRUE(JumpsOfOneTrackStart(host).empty()) << "round " << round;
        std::string after;
        ASSERT_TRUE(ReadFileBytes(dir.IniPath(), after));
        EXPECT_EQ(after, bytes) << "the file is never written at start or quit";
    }
}

// Values as the platform reads them, taken unchanged.
struct ValueCase {
    // Also becomes the test's name suffix, so it may hold only letters and digits, and must be
    // unique.
    const char* name;
    const char* playType;
    const char* playPos;
    const char* playSec;
    // Milliseconds, read as signed from the message's wParam.
    int32_t expectedJump;
};

class RobustSettingsValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RobustSettingsValues, JumpUsesTheValueAsThePlatformReadsIt) {
    const ValueCase& c = GetParam();
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write({{"EnableQuindle", "1"},
               {"PlayType", c.playType},
               {"PlayPos", c.playPos},
               {"PlaySec", c.playSec}});
    dir.Tell(host);
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(host)), c.expectedJump);
}

// The track is 600000 ms long. Type 2 multiplies the seconds by 1000 in 32 bits, so 2147483647
// wraps to -1000. Type 1 takes a percentage: 250 gives 1500000, beyond the end, and results
// outside 32 bits are held at the nearest limit. Any other type, including text that reads as 0,
// must still ask for one jump, to 0, whatever PlayPos and PlaySec say.
INSTANTIATE_TEST_SUITE_P(
    Robust, RobustSettingsValues,
    ::testing::Values(
        ValueCase{"SecondNegative", "2", "0", "-5", -5000},
        ValueCase{"SecondLargestWraps", "2", "0", "2147483647", static_cast<int32_t>(2147483647u * 1000u)},
        ValueCase{"SecondNotANumber", "2", "0", "abc", 0},
        ValueCase{"SecondLeadingDigits", "2", "0", "12abc", 12000},
        ValueCase{"SecondHexDigits", "2", "0", "0x10", 16000},
        ValueCase{"PercentAboveHundred", "1", "250", "0", 1500000},
        ValueCase{"PercentHugeIsHeld", "1", "2147483647", "0", INT32_MAX},
        ValueCase{"PercentMostNegativeIsHeld", "1", "-2147483648", "0", INT32_MIN},
        ValueCase{"PercentNegative", "1", "-50", "0", -300000},
        ValueCase{"TypeSeven", "7", "50", "30", 0},
        ValueCase{"TypeNegative", "-1", "50", "30", 0},
        ValueCase{"TypeNotANumber", "two", "50", "30", 0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Digits beyond the 32-bit range: whatever the platform's reader makes of
// them, the plug-in uses that and nothing else.
TEST(RobustSettings, DigitsBeyondThirtyTwoBitsAreTakenAsThePlatformReadsThem) {
    for (const char* text : {"99999999999999999999", "-99999999999999999999", "4294967296"}) {
        PlayerHost host;
        host.tracks = {600000};
        SettingsDirectory dir;
        dir.Write({{"EnableQuindle", "1"}, {"PlayType", "2"}, {"PlaySec", text}});
        dir.Tell(host);
        // The expected value comes from the same platform call rather than a constant, so the test
        // does not depend on how that call treats overflow. The product is formed unsigned because
        // signed overflow is undefined: a reading of 3000000 would give 3000000000, which becomes
        // -1294967296.
        const int32_t read = static_cast<int32_t>(GetPrivateProfileIntW(
            L"gen_quindle_config", L"PlaySec", 0, dir.IniPath().c_str()));
        EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(host)),
                  static_cast<int32_t>(static_cast<uint32_t>(read) * 1000u))
            << text;
    }
}

TEST(RobustSettings, Utf16FileWithByteOrderMarkIsRead) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    const std::wstring text = L"[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=7\r\n";
    std::string bytes = "\xFF\xFE";
    // The length is given in bytes because every second byte of this ASCII text in UTF-16 is zero,
    // and a null-terminated append would stop after the first character.
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    WriteFileBytes(dir.IniPath(), bytes);
    dir.Tell(host);
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(host)), 7000);
}

TEST(RobustSettings, ThousandsOfSectionsBeforeOursAreWalked) {
    // With their nulls, the names before ours take 55890 characters for 3000 sections and 388890
    // for 20000, so a name buffer of 65536 characters would hold the first list but not the
    // second.
    for (int sections : {3000, 20000}) {
        PlayerHost host;
        host.tracks = {600000};
        SettingsDirectory dir;
        std::string text;
        for (int i = 0; i < sections; ++i) text += "[other section " + std::to_string(i) + "]\r\nk=1\r\n";
        // The name is in capitals here, so the search must also ignore case.
        text += "[GEN_QUINDLE_CONFIG]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=9\r\n";
        WriteFileBytes(dir.IniPath(), text);
        dir.Tell(host);
        DWORD initMs = 0;
        EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(host, &initMs)), 9000) << sections;
        // A loose bound, meant to catch a search whose cost explodes with the number of sections,
        // not to measure speed.
        EXPECT_LT(initMs, 10000u) << sections;
        std::printf("init with %d sections before ours: %lu ms\n", sections, initMs);
    }
}

TEST(RobustSettings, ReadOnlyFileIsReadAndLeftAlone) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write({{"EnableQuindle", "1"}, {"PlayType", "2"}, {"PlaySec", "3"}});
    // Set only after the write above, which the attribute would otherwise block.
    SetFileAttributesW(dir.IniPath().c_str(), FILE_ATTRIBUTE_READONLY);
    dir.Tell(host);
    std::string before;
    ReadFileBytes(dir.IniPath(), before);
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(host)), 3000);
    // The attribute is checked as well as the bytes, since a file could be made writable without
    // its content changing.
    EXPECT_NE(GetFileAttributesW(dir.IniPath().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    std::string after;
    ReadFileBytes(dir.IniPath(), after);
    EXPECT_EQ(after, before);
}

TEST(RobustSettings, FileHeldOpenWithoutSharingLeavesThePluginOffAndWorking) {
    PlayerHost host;
    host.tracks = {600000, 600000};
    SettingsDirectory dir;
    dir.Write({{"EnableQuindle", "1"}, {"PlayType", "2"}, {"PlaySec", "3"}});
    dir.Tell(host);
    // Share mode 0 makes every other attempt to open the file for reading or writing fail until
    // this handle is closed.
    HANDLE held = CreateFileW(dir.IniPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The platform cannot read the file: the section is not found, nothing is assigned.
    EXPECT_TRUE(JumpsOfOneTrackStart(host).empty());
    CloseHandle(held);
    // The host's records outlast a plug-in load; clearing them leaves only the second start's jump
    // to be counted.
    host.ClearRecords();
    EXPECT_EQ(JumpTarget(JumpsOfOneTrackStart(host)), 3000) << "the next start reads it again";
}

TEST(RobustSettings, DirectoryNamedLikeTheFileGivesDefaultsAndStaysEmpty) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    // The path exists, so a check for mere existence succeeds, but there is no file to read a
    // section from.
    ASSERT_TRUE(CreateDirectoryW(dir.IniPath().c_str(), nullptr));
    dir.Tell(host);
    EXPECT_TRUE(JumpsOfOneTrackStart(host).empty());
    EXPECT_EQ(GetFileAttributesW(dir.IniPath().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(EntriesIn(dir.IniPath()).empty());
}

TEST(RobustSettings, MissingPluginsDirectoryIsNotCreated) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir(false);
    dir.Tell(host);
    EXPECT_TRUE(JumpsOfOneTrackStart(host).empty());
    // The root itself is listed, so a new Plugins directory or a stray file beside it would both
    // show.
    EXPECT_TRUE(EntriesIn(dir.root.Path()).empty());
}

// --- Directories from the player ------------------------------------------

// A settings directory of `length` characters: nested names of at most 200.
std::wstring LongDirectory(const std::wstring& base, size_t length) {
    // Each round adds a backslash and a name, hence the 1 taken off. From a base of 50 characters
    // to 400, the first name has 200 and the second 148. The prefix lifts the platform's path
    // limit for creation only; the returned path is without it.
    std::wstring path = base;
    while (path.size() < length) {
        const size_t left = length - path.size() - 1;
        path += L"\\" + std::wstring(std::min<size_t>(left, 200), L'd');
        CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
    }
    return path;
}

TEST(RobustDirectories, LongSettingsDirectoryIsReadWhereThePlatformCan) {
    TempDirectory root;
    const std::wstring dir = LongDirectory(root.Path(), 400);
    ASSERT_GT(dir.size(), 260u);
    // The prefix is for the test's own setup. The player reports the plain path, which the
    // platform may or may not open at this length.
    const std::wstring plugins = L"\\\\?\\" + dir + L"\\Plugins";
    CreateDirectoryW(plugins.c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(plugins + L"\\gen_quindle.ini",
                               "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=4\r\n"));
    PlayerHost host;
    host.tracks = {600000};
    host.iniDirectory = WideToAnsi(dir);
    // What the platform reads through the plain long path is what the plug-in gets.
    const UINT readable = GetPrivateProfileIntW(L"gen_quindle_config", L"PlaySec", 0,
                                                (dir + L"\\Plugins\\gen_quindle.ini").c_str());
    const std::vector<HostRecord> jumps = JumpsOfOneTrackStart(host);
    // A reading of 4 means the platform opened the long path, so the plug-in must jump to 4000.
    // Otherwise the default 0 came back and the plug-in must stay off.
    if (readable == 4)
        EXPECT_EQ(JumpTarget(jumps), 4000);
    else
        EXPECT_TRUE(jumps.empty());
}

TEST(RobustDirectories, NullAnswersForBothDirectoriesGiveDefaultsAndCreateNothing) {
    PlayerHost host;
    host.tracks = {600000};
    host.iniDirectoryNull = true;
    host.languageDirectoryNull = true;
    TempDirectory cwd;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // In an empty current directory, anything created through a relative path becomes visible.
    SetCurrentDirectoryW(cwd.Path().c_str());
    EXPECT_TRUE(JumpsOfOneTrackStart(host).empty());
    EXPECT_TRUE(EntriesIn(cwd.Path()).empty());
    // Restored before `cwd` is destroyed, because Windows does not remove a directory that is a
    // process's current one.
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(host.RecordsOf(WM_WA_IPC, IPC_GETINIDIRECTORY).size(), 1u);
    EXPECT_EQ(host.RecordsOf(WM_WA_IPC, IPC_GET_LANGUAGEPACKINSTANCE).size(), 2u);
}

}  // namespace
