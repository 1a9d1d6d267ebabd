// Playback control with the plug-in's code linked in, for a situation the
// export alone cannot set up: settings changed in memory while a timer runs.
#include <gtest/gtest.h>

#include "named_settings.h"
#include "player_host.h"
#include "plugin.h"
#include "settings.h"

namespace {

// The plug-in started in this program's own copy of its code.
struct LinkedPlugin {
    LinkedPlugin() {
        host.iniDirectoryNull = true;  // no file: the defaults
        TGeneralPurposePlugin* record = winampGetGeneralPurposePlugin();
        record->hwndParent = host.Window();
        record->hDllInstance = GetModuleHandleW(nullptr);
        EXPECT_EQ(record->init(), 0);
    }
    ~LinkedPlugin() {
        Plugin.quit();
        host.PumpFor(100);
    }
    PlayerHost host;
};

TEST(DisabledTrackStart, StopsTheRunningTimerAndDoesNothingElse) {
    LinkedPlugin plugin;
    PlayerHost& host = plugin.host;
    Settings = Named({{"EnableQuindle", 1}, {"EnableTimer", 1}, {"TimerValue", 1000}, {"PlayType", ptFromPosition},
                      {"PlayPos", 50}});
    host.tracks = {100000, 100000};
    host.StartTrack(0);
    ASSERT_TRUE(host.TickArrivesWithin(2000));

    // Switched off while the timer runs, as the dialog may leave it.
    Settings.EnableQuindle = 0;
    host.ClearRecords();
    host.StartTrack(1);

    ASSERT_EQ(host.records.size(), 1u);
    EXPECT_EQ(host.records[0].lParam, IPC_PLAYING_FILEW);
    host.PumpFor(300);
    EXPECT_FALSE(host.TickArrivesWithin(1500));
}

TEST(TimerSettings, NewTimerValueAppliesFromTheNextTick) {
    LinkedPlugin plugin;
    PlayerHost& host = plugin.host;
    Settings = Named({{"EnableQuindle", 1}, {"EnableTimer", 1}, {"TimerValue", 1000}, {"PlayType", ptFromSecond},
                      {"PlaySec", 4}});
    host.tracks = {100000, 100000};
    host.StartTrack(0);
    host.SetPosition(9000);  // five seconds past the start
    ASSERT_TRUE(host.TickArrivesWithin(2000));
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON5).empty());

    Settings.TimerValue = 5;
    ASSERT_TRUE(host.PumpUntil([&] { return !host.Commands(WINAMP_BUTTON5).empty(); }, 1600));
}

}  // namespace
