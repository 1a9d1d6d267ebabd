// OK in the preferences dialog when the settings file cannot be written: the
// new settings hold in memory, the file is left as it is, and a later OK
// writes once the file can be written again.
#include <gtest/gtest.h>

#include <cstdio>

#include "dialog_driver.h"
#include "resource.h"
#include "robust_support.h"

namespace {

std::string FileText(const std::wstring& path) {
    std::string text;
    ReadFileBytes(path, text);
    return text;
}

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

TEST(RobustSaving, ReadOnlyFileKeepsItsTextWhileOkChangesMemory) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write({{"EnableQuindle", "1"}, {"PlayType", "2"}, {"PlaySec", "3"}});
    SetFileAttributesW(dir.IniPath().c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string before = FileText(dir.IniPath());
    dir.Tell(host);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    EXPECT_EQ(JumpsOfTrackStart(host), 1u);

    // Run as root, Wine keeps the attribute but lets every write through.
    HANDLE probe = CreateFileW(dir.IniPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    const bool enforced = probe == INVALID_HANDLE_VALUE;
    if (!enforced) CloseHandle(probe);

    ToggleEnableWithOk(plugin);  // off
    EXPECT_EQ(JumpsOfTrackStart(host), 0u) << "the new setting holds in memory";
    if (enforced)
        EXPECT_EQ(FileText(dir.IniPath()), before);
    else
        std::printf("the platform writes read-only files here; only memory and later saves are checked\n");

    SetFileAttributesW(dir.IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    ToggleEnableWithOk(plugin);  // on again, and now saved
    EXPECT_EQ(JumpsOfTrackStart(host), 1u);
    EXPECT_EQ(GetPrivateProfileIntW(L"gen_quindle_config", L"EnableQuindle", 7, dir.IniPath().c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileIntW(L"gen_quindle_config", L"PlaySec", 7, dir.IniPath().c_str()), 3u);
    plugin.Quit();
}

TEST(RobustSaving, FileHeldOpenWithoutSharingIsWrittenOnceReleased) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write({{"EnableQuindle", "0"}, {"PlayType", "2"}, {"PlaySec", "3"}});
    const std::string before = FileText(dir.IniPath());
    dir.Tell(host);
    HANDLE held = CreateFileW(dir.IniPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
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
    EXPECT_EQ(FileText(dir.IniPath()), before);

    ToggleEnableWithOk(plugin);  // off, and saved now that the file is free
    EXPECT_EQ(JumpsOfTrackStart(host), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"gen_quindle_config", L"EnableQuindle", 7, dir.IniPath().c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"gen_quindle_config", L"PlayType", 7, dir.IniPath().c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"gen_quindle_config", L"PlaySec", 7, dir.IniPath().c_str()), 0u);
    plugin.Quit();
}

}  // namespace
