// OK in the preferences dialog when the settings file cannot be written: the
// new settings hold in memory, and a later OK writes once the file can be
// written again.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "player_folder.h"
#include "resource.h"

namespace {

// Opens the dialog, clicks the enable check box and presses OK.
void ToggleEnableWithOk(LoadedPlugin& plugin) {
    EXPECT_TRUE(RunDialog(plugin, [](HWND dialog) {
        Click(dialog, IDC_ENABLE);
        Click(dialog, IDOK);
    }));
}

size_t JumpsOfTrackStart(PlayerHost& host) {
    const size_t before = host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size();
    host.StartTrack(0);
    return host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size() - before;
}

UINT StoredValue(const PlayerFolder& folder, const wchar_t* key) {
    return GetPrivateProfileIntW(L"gen_quindle_config", key, 7, folder.SettingsFile().c_str());
}

// Ways the file refuses writes while it can still be read.
struct RefusalCase {
    const char* name;
    bool readOnly;        // the file's read-only attribute
    bool heldForReading;  // another program holds it open, sharing reading only
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SavingRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(SavingRefused, FileKeepsItsTextWhileOkChangesMemory) {
    const RefusalCase& c = GetParam();
    PlayerHost host;
    host.tracks = {600000};
    PlayerFolder folder;
    ASSERT_TRUE(folder.WriteConfig({"EnableQuindle=1", "PlayType=2", "PlaySec=3"}));
    const std::string before = folder.SettingsText();
    folder.Tell(host);
    if (c.readOnly) SetFileAttributesW(folder.SettingsFile().c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.heldForReading) {
        held = CreateFileW(folder.SettingsFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    EXPECT_EQ(JumpsOfTrackStart(host), 1u) << "the file is read";

    ToggleEnableWithOk(plugin);  // off
    EXPECT_EQ(JumpsOfTrackStart(host), 0u) << "the new setting holds in memory";
    if (c.readOnly) {
        // The attribute is the user's: the plug-in writes past nothing. (The
        // platform lets the superuser, who runs these tests here, write a
        // read-only file, so its text is not looked at.)
        EXPECT_NE(GetFileAttributesW(folder.SettingsFile().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    } else {
        EXPECT_EQ(folder.SettingsText(), before);
    }

    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    SetFileAttributesW(folder.SettingsFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    ToggleEnableWithOk(plugin);  // on again, and now saved
    EXPECT_EQ(JumpsOfTrackStart(host), 1u);
    EXPECT_EQ(StoredValue(folder, L"EnableQuindle"), 1u);
    EXPECT_EQ(StoredValue(folder, L"PlaySec"), 3u);
    plugin.Quit();
}

const RefusalCase kRefusalCases[] = {
    {"ReadOnlyFile", true, false},
    {"HeldOpenForReading", false, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, SavingRefused, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& each) { return each.param.name; });

TEST(SavingBlocked, FileHeldOpenWithoutSharingIsWrittenOnceReleased) {
    PlayerHost host;
    host.tracks = {600000};
    PlayerFolder folder;
    ASSERT_TRUE(folder.WriteConfig({"EnableQuindle=0", "PlayType=2", "PlaySec=3"}));
    const std::string before = folder.SettingsText();
    folder.Tell(host);
    HANDLE held = CreateFileW(folder.SettingsFile().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    LoadedPlugin plugin;
    plugin.Init(host.Window());  // cannot read it: every setting stays 0
    EXPECT_EQ(JumpsOfTrackStart(host), 0u);

    ToggleEnableWithOk(plugin);  // on, in memory; no rule selected, so PlayType stays 0
    EXPECT_EQ(JumpsOfTrackStart(host), 1u);
    ASSERT_FALSE(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).empty());
    EXPECT_EQ(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).back().wParam, 0u);
    CloseHandle(held);
    EXPECT_EQ(folder.SettingsText(), before);

    ToggleEnableWithOk(plugin);  // off, and saved now that the file is free
    EXPECT_EQ(JumpsOfTrackStart(host), 0u);
    EXPECT_EQ(StoredValue(folder, L"EnableQuindle"), 0u);
    EXPECT_EQ(StoredValue(folder, L"PlayType"), 0u);
    EXPECT_EQ(StoredValue(folder, L"PlaySec"), 0u);
    plugin.Quit();
}

}  // namespace
