// quit while an advance-timer tick waits in its request to the player.
#include <gtest/gtest.h>

#include "robust_support.h"

namespace {

size_t CountFromOtherThread(const std::vector<HostRecord>& records, size_t from) {
    size_t n = 0;
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].fromOtherThread) ++n;
    return n;
}

struct QuitCase {
    int timerValue;
    size_t requestsOfTick;  // what one tick asks of the player
};
void PrintTo(const QuitCase& c, std::ostream* out) { *out << "TimerValue " << c.timerValue; }

class QuitDuringTick : public ::testing::TestWithParam<QuitCase> {};

// The player's thread is busy when the tick fires, so the tick waits in
// SendMessageW to it. quit must let that request through and wait until the
// tick has left the plug-in's code: after quit the module is unloaded, and a
// tick returning into it would crash the player.
TEST_P(QuitDuringTick, TickFinishesInsideQuitAndNothingRunsAfterUnload) {
    PlayerHost host;
    host.tracks = {600000, 600000};
    SettingsDirectory dir;
    dir.Write(TimerSettings(GetParam().timerValue));
    dir.Tell(host);
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    plugin.Init(host.Window());
    host.StartTrack(0);
    ASSERT_EQ(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size(), 1u);

    Sleep(1600);  // the first tick fires at 1000 ms and waits for this thread
    const size_t beforeQuit = host.records.size();
    ASSERT_EQ(CountFromOtherThread(host.records, 0), 0u);
    plugin.Quit();
    const size_t afterQuit = host.records.size();
    EXPECT_EQ(CountFromOtherThread(host.records, beforeQuit), GetParam().requestsOfTick);
    ASSERT_GT(host.records.size(), beforeQuit);
    EXPECT_EQ(host.records[beforeQuit].msg, static_cast<UINT>(WM_WA_IPC));
    EXPECT_EQ(host.records[beforeQuit].lParam, IPC_GETOUTPUTTIME);

    plugin.Unload();
    host.PumpFor(2500);  // a surviving timer or tick would show here, or crash
    EXPECT_EQ(CountFromOtherThread(host.records, afterQuit), 0u);
}

INSTANTIATE_TEST_SUITE_P(Robust, QuitDuringTick,
                         ::testing::Values(QuitCase{1000, 1},   // asks the position only
                                           QuitCase{0, 4}),     // position, count, index, Next
                         [](const ::testing::TestParamInfo<QuitCase>& info) {
                             return "TimerValue" + std::to_string(info.param.timerValue);
                         });

// A quit with no tick under way returns at once.
TEST(QuitDuringTickRobust, QuitWithoutTickIsQuick) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write(TimerSettings(1000));
    dir.Tell(host);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    host.StartTrack(0);
    host.PumpFor(1300);  // one tick answered at once
    const DWORD start = GetTickCount();
    plugin.Quit();
    EXPECT_LT(GetTickCount() - start, 200u);
    plugin.Unload();
    host.PumpFor(1200);
}

}  // namespace
