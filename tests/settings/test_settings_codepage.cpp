// A settings directory with non-ASCII characters, as the player reports it:
// in the system's ANSI code page (this program runs under a Cyrillic one).
#include <gtest/gtest.h>

#include "robust_support.h"

namespace {

int32_t JumpTargetOfOneTrackStart(PlayerHost& host) {
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    host.StartTrack(0);
    plugin.Quit();
    const std::vector<HostRecord> jumps = host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME);
    return jumps.size() == 1 ? static_cast<int32_t>(jumps[0].wParam) : -1;
}

TEST(RobustDirectories, NonAsciiSettingsDirectoryInTheAnsiCodePage) {
    if (GetACP() != 1251) GTEST_SKIP() << "needs the Cyrillic ANSI code page, have " << GetACP();
    TempDirectory root;
    const std::wstring dir = root / L"Настройки плеера";
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir + L"\\Plugins").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(dir + L"\\Plugins\\gen_quindle.ini",
                               "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=8\r\n"));
    PlayerHost host;
    host.tracks = {600000};
    host.iniDirectory = WideToAnsi(dir);
    ASSERT_EQ(host.iniDirectory.find('?'), std::string::npos);
    EXPECT_EQ(JumpTargetOfOneTrackStart(host), 8000);
}

}  // namespace
