// LoadSettings and SaveSettings called directly: the path they build from the
// player's answer, the exact text SaveSettings writes (the dialog's OK calls
// it), and the search for the section among every other section of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "controls.h"
#include "import_hook.h"
#include "named_settings.h"
#include "player_folder.h"
#include "player_host.h"
#include "settings.h"
#include "state.h"

namespace {

// The plug-in's record pointing at a substitute player in a temporary folder.
struct DirectPlayer {
    DirectPlayer() {
        folder.Tell(host);
        Plugin.hwndParent = host.Window();
        host.ClearRecords();
    }
    ~DirectPlayer() { Plugin.hwndParent = nullptr; }

    PlayerFolder folder;
    PlayerHost host;
};

// The lines of the section as SaveSettings writes them, without the key `except`.
std::string KeyLines(const TPluginSettings& s, const std::string& except = "") {
    std::string lines;
    for (const std::string& field : Fields(s))
        if (field.compare(0, except.size() + 1, except + "=") != 0 || except.empty()) lines += field + "\r\n";
    return lines;
}

// The file's order of the keys that every release has written.
TEST(SettingsKeys, KeepTheirOrder) {
    std::vector<std::string> keys;
    for (const TSettingKey& key : kSettingKeys) keys.push_back(WideToAnsi(key.name));
    const std::vector<std::string> released = {"EnableQuindle", "HotKey", "EnableTimer", "TimerValue",
                                               "PlayType", "PlayPos", "PlaySec"};
    std::vector<std::string> kept;
    for (const std::string& key : keys)
        if (std::find(released.begin(), released.end(), key) != released.end()) kept.push_back(key);
    EXPECT_EQ(kept, released);
}

// --- The settings file's path ---------------------------------------------------

// The paths the plug-in's code asks the platform about, through this
// program's own import (the plug-in's code is linked into it).
std::vector<std::wstring> AskedPaths;
using GetFileAttributesWProc = DWORD(WINAPI*)(LPCWSTR);
GetFileAttributesWProc RealGetFileAttributesW;

DWORD WINAPI RecordGetFileAttributesW(LPCWSTR path) {
    AskedPaths.push_back(path ? path : L"<null>");
    return RealGetFileAttributesW(path);
}

struct PathCase {
    const char* name;
    bool nullAddress;       // the player answers with a null address
    std::string directory;
    std::wstring path;      // empty: no file is looked for
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SettingsPath : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPath, IsPluginsUnderThePlayersDirectory) {
    const PathCase& c = GetParam();
    DirectPlayer player;
    player.host.iniDirectoryNull = c.nullAddress;
    player.host.iniDirectory = c.directory;
    AskedPaths.clear();
    RealGetFileAttributesW = reinterpret_cast<GetFileAttributesWProc>(
        HookImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetFileAttributesW",
                   reinterpret_cast<void*>(RecordGetFileAttributesW)));
    ASSERT_NE(RealGetFileAttributesW, nullptr);

    LoadSettings();
    LoadSettings();

    HookImport(GetModuleHandleW(nullptr), "kernel32.dll", "GetFileAttributesW",
               reinterpret_cast<void*>(RealGetFileAttributesW));
    const std::vector<std::wstring> expected =
        c.path.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.path, c.path};
    EXPECT_EQ(AskedPaths, expected);
    // Asked afresh at every call, with SendMessageA's wParam 0.
    ASSERT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GETINIDIRECTORY).size(), 2u);
    EXPECT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GETINIDIRECTORY)[0].wParam, 0u);
    EXPECT_EQ(Fields(Settings), Fields(Named({{"PlayType", 1}}))) << "no file: the defaults";
}

const std::string kLongDirectory = "C:\\" + std::string(300, 'd');

const PathCase kPathCases[] = {
    {"Plain", false, "C:\\Player", L"C:\\Player\\Plugins\\gen_quindle.ini"},
    {"TrailingBackslash", false, "C:\\Player\\", L"C:\\Player\\Plugins\\gen_quindle.ini"},
    {"TwoTrailingBackslashes", false, "C:\\Player\\\\", L"C:\\Player\\\\Plugins\\gen_quindle.ini"},
    {"TrailingSlashKept", false, "C:\\Player/", L"C:\\Player/\\Plugins\\gen_quindle.ini"},
    {"DriveRoot", false, "D:\\", L"D:\\Plugins\\gen_quindle.ini"},
    {"WithSpaces", false, "C:\\Program Files\\Winamp", L"C:\\Program Files\\Winamp\\Plugins\\gen_quindle.ini"},
    {"LongerThan260", false, kLongDirectory,
     std::wstring(kLongDirectory.begin(), kLongDirectory.end()) + L"\\Plugins\\gen_quindle.ini"},
    {"EmptyText", false, "", L""},
    {"NullAddress", true, "", L""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPath, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& each) { return each.param.name; });

// --- SaveSettings ----------------------------------------------------------

struct SaveCase {
    const char* name;
    TPluginSettings settings;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveSettingsText : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveSettingsText, WritesEveryKeyAsPlainDecimalAndReadsBack) {
    const SaveCase& c = GetParam();
    DirectPlayer player;
    Settings = c.settings;

    SaveSettings();

    EXPECT_EQ(player.folder.SettingsText(), "[gen_quindle_config]\r\n" + KeyLines(c.settings));
    EXPECT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GETINIDIRECTORY).size(), 1u);
    Settings = TPluginSettings{};
    LoadSettings();
    EXPECT_EQ(Fields(Settings), Fields(c.settings));
}

const SaveCase kSaveCases[] = {
    {"ShiftF5FromSecondThirty",
     Named({{"EnableQuindle", 1}, {"HotKey", 372}, {"EnableTimer", 1}, {"TimerValue", 10}, {"PlayType", 2},
            {"PlayPos", 50}, {"PlaySec", 30}})},
    {"AllZero", Named({})},
    {"NegativesAndExtremes",
     Named({{"EnableQuindle", -1}, {"HotKey", 65535}, {"EnableTimer", 2}, {"TimerValue", -999}, {"PlayType", 7},
            {"PlayPos", INT32_MAX}, {"PlaySec", INT32_MIN}})},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveSettingsText, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& each) { return each.param.name; });

TEST(SaveSettings, ReplacesItsKeysAndLeavesTheRestOfTheFile) {
    DirectPlayer player;
    ASSERT_TRUE(WriteFileBytes(player.folder.SettingsFile(),
                               "[before]\r\nPlaySec=1\r\n[GEN_QUINDLE_CONFIG]\r\nPlaySec=5\r\nOwnKey=x\r\n"
                               "[after]\r\nHotKey=2\r\n"));
    Settings = Named({{"EnableQuindle", 1}, {"HotKey", 372}, {"TimerValue", 10}, {"PlayType", 3}, {"PlayPos", 50},
                      {"PlaySec", 30}});

    SaveSettings();

    // PlaySec stays where it was, the other keys follow the section's own.
    EXPECT_EQ(player.folder.SettingsText(),
              "[before]\r\nPlaySec=1\r\n[GEN_QUINDLE_CONFIG]\r\nPlaySec=30\r\nOwnKey=x\r\n" +
                  KeyLines(Settings, "PlaySec") + "[after]\r\nHotKey=2\r\n");
}

TEST(SaveSettings, CreatesNoPluginsDirectory) {
    DirectPlayer player;
    ASSERT_TRUE(RemoveDirectoryW(player.folder.PluginsDirectory().c_str()));
    Settings = Named({{"EnableQuindle", 1}, {"HotKey", 372}, {"EnableTimer", 1}, {"TimerValue", 10}, {"PlayType", 2},
                      {"PlayPos", 50}, {"PlaySec", 30}});

    SaveSettings();

    EXPECT_FALSE(PathExists(player.folder.PluginsDirectory()));
    EXPECT_TRUE(EntriesIn(player.folder.Path()).empty());
}

// Files named gen_quindle.ini anywhere below `directory`.
int SettingsFilesBelow(const std::wstring& directory) {
    int found = 0;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            found += SettingsFilesBelow(directory + L"\\" + name);
        else if (lstrcmpiW(name.c_str(), L"gen_quindle.ini") == 0)
            ++found;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

// Without a settings directory nothing is written: not beside the process,
// not in the Windows directory where a bare file name would land.
class SaveWithoutDirectory : public testing::TestWithParam<bool> {};

TEST_P(SaveWithoutDirectory, WritesNothing) {
    DirectPlayer player;
    player.host.iniDirectoryNull = GetParam();
    player.host.iniDirectory.clear();
    TempDirectory current;
    for (const wchar_t* dir : {L"Plugins", L"(null)", L"(null)\\Plugins"})
        CreateDirectoryW((current / dir).c_str(), nullptr);
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring windowsDirectory = windows;
    Settings = Named({{"EnableQuindle", 1}, {"HotKey", 372}, {"EnableTimer", 1}, {"TimerValue", 10}, {"PlayType", 2},
                      {"PlayPos", 50}, {"PlaySec", 30}});

    SaveSettings();

    SetCurrentDirectoryW(before);
    EXPECT_EQ(SettingsFilesBelow(current.Path()), 0);
    EXPECT_EQ(SettingsFilesBelow(player.folder.Path()), 0);
    EXPECT_FALSE(PathExists(windowsDirectory + L"\\gen_quindle.ini"));
    EXPECT_FALSE(PathExists(windowsDirectory + L"\\Plugins\\gen_quindle.ini"));
    EXPECT_FALSE(PathExists(L"\\Plugins\\gen_quindle.ini"));
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveWithoutDirectory, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& each) {
                             return std::string(each.param ? "NullAddress" : "EmptyText");
                         });

// --- The section among the others ----------------------------------------------

// Section names that take `characters` of the name list (each name and its
// null), then `last` as the final section, which holds PlaySec=5.
std::string SectionsFilling(int characters, const std::string& last) {
    std::string text;
    int remaining = characters - static_cast<int>(last.size()) - 1;
    for (int i = 0; remaining > 0; ++i) {
        const int take = remaining >= 12 ? 10 : remaining;
        std::string name = "s" + std::to_string(100000 + i);
        name.resize(static_cast<size_t>(take - 1), 'x');
        text += "[" + name + "]\r\nk=1\r\n";
        remaining -= take;
    }
    return text + "[" + last + "]\r\nPlaySec=5\r\n";
}

struct SectionCase {
    const char* name;
    int listLength;     // characters of the names and their nulls
    const char* last;   // the last section in the file
    bool found;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }


class SectionSearch : public testing::TestWithParam<SectionCase> {};

// Found, the section's keys are read (those it lacks as 0); not found, no
// field is assigned.
TEST_P(SectionSearch, FindsTheSectionAtAnyPlaceOfTheList) {
    const SectionCase& c = GetParam();
    DirectPlayer player;
    const std::string text = c.listLength > 0 ? SectionsFilling(c.listLength, c.last) : "";
    ASSERT_TRUE(player.folder.WriteSettings(text));
    // The list holds what the test meant it to.
    std::vector<wchar_t> names(8192);
    ASSERT_EQ(GetPrivateProfileSectionNamesW(names.data(), 8192, player.folder.SettingsFile().c_str()),
              static_cast<DWORD>(c.listLength));
    Settings = Named({}, 7);

    LoadSettings();

    EXPECT_EQ(Fields(Settings), Fields(c.found ? Named({{"PlaySec", 5}}) : Named({}, 7)));
}

const SectionCase kSectionCases[] = {
    {"Alone", 19, "gen_quindle_config", true},
    {"AloneInOtherCase", 19, "Gen_Quindle_Config", true},
    {"ListOf257", 257, "gen_quindle_config", true},
    {"ListOf258", 258, "gen_quindle_config", true},
    {"ListOf259", 259, "gen_quindle_config", true},
    {"ListOf260", 260, "gen_quindle_config", true},
    {"ListOf261", 261, "gen_quindle_config", true},
    {"ListOf518", 518, "gen_quindle_config", true},
    {"ListOf520", 520, "gen_quindle_config", true},
    {"ListOf521", 521, "gen_quindle_config", true},
    {"ListOf2000", 2000, "gen_quindle_config", true},
    {"LongListWithoutIt", 2000, "gen_quindle_confi", false},
    {"LongerName", 20, "gen_quindle_config2", false},
    {"ShorterName", 12, "gen_quindle", false},
    {"NoSectionsAtAll", 0, "", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SectionSearch, testing::ValuesIn(kSectionCases),
                         [](const testing::TestParamInfo<SectionCase>& each) { return each.param.name; });

// A file that is there but that the platform cannot read has no section.
TEST(SectionSearchUnreadableFile, FindsNone) {
    DirectPlayer player;
    ASSERT_TRUE(player.folder.WriteSettings(SectionsFilling(19, "gen_quindle_config")));
    HANDLE held = CreateFileW(player.folder.SettingsFile().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Settings = Named({}, 7);

    LoadSettings();

    CloseHandle(held);
    EXPECT_EQ(Fields(Settings), Fields(Named({}, 7)));
}

}  // namespace
