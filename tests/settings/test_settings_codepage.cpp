// A settings directory with non-ASCII characters, as the player reports it:
// in the system's ANSI code page (this program runs under a Cyrillic one).
#include <gtest/gtest.h>

#include "skim_player.h"

namespace {

TEST(SettingsDirectory, CyrillicNameInTheAnsiCodePage) {
    if (GetACP() != 1251) GTEST_SKIP() << "needs the Cyrillic ANSI code page, have " << GetACP();
    SkimPlayer player;
    const std::wstring dir = player.folder / L"Настройки плеера";
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir + L"\\Plugins").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(dir + L"\\Plugins\\gen_quindle.ini",
                               "[gen_quindle_config]\r\nEnableQuindle=1\r\nPlayType=2\r\nPlaySec=8\r\n"));
    player.host.tracks = {600000};
    player.host.iniDirectory = WideToAnsi(dir);
    ASSERT_EQ(player.host.iniDirectory.find('?'), std::string::npos);
    player.Start();
    player.host.ClearRecords();

    player.host.StartTrack(0);

    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{8000});
}

}  // namespace
