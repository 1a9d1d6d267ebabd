// quit while an advance-timer tick waits in its request to the player, and
// the timers quit kills.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "import_hook.h"
#include "skim_player.h"

namespace {

// Seeks to second 5 and starts the timer at every track start.
void StartWithTimer(SkimPlayer& player, int timerValue) {
    player.WriteConfig({"EnableQuindle=1", "HotKey=0", "EnableTimer=1",
                        "TimerValue=" + std::to_string(timerValue), "PlayType=2", "PlayPos=0", "PlaySec=5"});
    player.Start();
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
    SkimPlayer player;
    PlayerHost& host = player.host;
    host.tracks = {600000, 600000};
    StartWithTimer(player, GetParam().timerValue);
    host.StartTrack(0);
    ASSERT_EQ(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size(), 1u);

    Sleep(1600);  // the first tick fires at 1000 ms and waits for this thread
    const size_t beforeQuit = host.records.size();
    ASSERT_EQ(host.FromTimerThread().size(), 0u);
    player.plugin->Quit();
    player.running = false;
    const size_t afterQuit = host.records.size();
    EXPECT_EQ(host.FromTimerThread(beforeQuit).size(), GetParam().requestsOfTick);
    ASSERT_GT(host.records.size(), beforeQuit);
    EXPECT_EQ(host.records[beforeQuit].msg, static_cast<UINT>(WM_WA_IPC));
    EXPECT_EQ(host.records[beforeQuit].lParam, IPC_GETOUTPUTTIME);

    player.plugin->Unload();
    host.PumpFor(2500);  // a surviving timer or tick would show here, or crash
    EXPECT_EQ(host.FromTimerThread(afterQuit).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitDuringTick,
                         ::testing::Values(QuitCase{1000, 1},   // asks the position only
                                           QuitCase{0, 4}),     // position, count, index, Next
                         [](const ::testing::TestParamInfo<QuitCase>& each) {
                             return "TimerValue" + std::to_string(each.param.timerValue);
                         });

// A quit with no tick under way returns at once, not after the 5 s it would
// wait for a tick (the bound leaves room for a loaded machine).
TEST(QuitWithoutTick, ReturnsAtOnce) {
    SkimPlayer player;
    player.host.tracks = {600000};
    StartWithTimer(player, 1000);
    player.host.StartTrack(0);
    player.host.PumpFor(1300);  // one tick answered at once
    const DWORD start = GetTickCount();
    player.plugin->Quit();
    player.running = false;
    EXPECT_LT(GetTickCount() - start, 1000u);
    player.plugin->Unload();
    player.host.PumpFor(1200);
}

// The plug-in's multimedia timers, as it sets and kills them.
struct TTimerSet {
    UINT id;
    UINT flags;
};
std::vector<TTimerSet> TimerSets;
std::vector<UINT> TimerKills;

using TimeSetEventProc = MMRESULT(WINAPI*)(UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT);
using TimeKillEventProc = MMRESULT(WINAPI*)(UINT);
TimeSetEventProc RealTimeSetEvent;
TimeKillEventProc RealTimeKillEvent;

MMRESULT WINAPI RecordTimeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                                   UINT flags) {
    const MMRESULT id = RealTimeSetEvent(delay, resolution, callback, user, flags);
    TimerSets.push_back({id, flags});
    return id;
}

MMRESULT WINAPI RecordTimeKillEvent(UINT id) {
    TimerKills.push_back(id);
    return RealTimeKillEvent(id);
}

// quit ends with a barrier, a one-shot timer whose firing shows that the
// timer thread has passed any tick. Once it has fired, its number is no
// longer the plug-in's (the platform may have given it to another timer
// since): quit kills the advance timer, and not the barrier.
TEST(QuitBarrier, OneThatHasFiredIsNotKilled) {
    const UINT kBarrierFlags = TIME_ONESHOT | TIME_CALLBACK_EVENT_SET;
    for (const bool trackStarted : {true, false}) {
        SCOPED_TRACE(trackStarted ? "advance timer running" : "no track started");
        TimerSets.clear();
        TimerKills.clear();
        SkimPlayer player;
        player.host.tracks = {600000};
        StartWithTimer(player, 1000);
        RealTimeSetEvent = reinterpret_cast<TimeSetEventProc>(HookImport(
            player.plugin->module, "winmm.dll", "timeSetEvent", reinterpret_cast<void*>(RecordTimeSetEvent)));
        RealTimeKillEvent = reinterpret_cast<TimeKillEventProc>(HookImport(
            player.plugin->module, "winmm.dll", "timeKillEvent", reinterpret_cast<void*>(RecordTimeKillEvent)));
        ASSERT_NE(RealTimeSetEvent, nullptr);
        ASSERT_NE(RealTimeKillEvent, nullptr);
        if (trackStarted) player.host.StartTrack(0);

        player.Quit();
        ASSERT_EQ(TimerSets.size(), trackStarted ? 2u : 1u);
        const TTimerSet& barrier = TimerSets.back();
        EXPECT_EQ(barrier.flags, kBarrierFlags);
        EXPECT_NE(barrier.id, 0u);
        if (trackStarted) {
            EXPECT_EQ(TimerSets[0].flags, static_cast<UINT>(TIME_PERIODIC));
            EXPECT_EQ(TimerKills, std::vector<UINT>{TimerSets[0].id});
        } else {
            EXPECT_EQ(TimerKills, std::vector<UINT>{});
        }
    }
}

}  // namespace
