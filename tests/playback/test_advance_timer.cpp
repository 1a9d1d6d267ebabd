// The advance timer: once a second it asks the play position and, once the
// set number of seconds has passed since the start, sends Next, or Stop on the
// last entry. Elapsed time is driven through the position the player reports.
#include <gtest/gtest.h>

#include <climits>

#include "skim_player.h"

namespace {

std::string Key(const char* name, long long value) { return std::string(name) + "=" + std::to_string(value); }

// The plug-in on, the timer on, every track starting at `startSec` seconds.
void StartSkimming(SkimPlayer& player, long long timerValue, int startSec) {
    player.WriteConfig({"EnableQuindle=1", "EnableTimer=1", Key("TimerValue", timerValue), "PlayType=2",
                        Key("PlaySec", startSec)});
    player.Start();
}

// Next (WINAMP_BUTTON5) and Stop (WINAMP_BUTTON4) are counted together, so a test that expects no
// advance fails on either of them.
size_t AdvanceCommands(const PlayerHost& host) {
    return host.Commands(WINAMP_BUTTON4).size() + host.Commands(WINAMP_BUTTON5).size();
}

bool HasAdvanced(const PlayerHost& host) { return AdvanceCommands(host) > 0; }

// TimerValue is 10 and the start 30000 ms, so 39999 gives (39999 - 30000) div 1000 = 9 and the
// timer goes on, while 40000 gives exactly 10 and it advances.
TEST(AdvanceTimer, AdvancesAtTheFirstTickThatReachesTheLimit) {
    SkimPlayer player;
    StartSkimming(player, 10, 30);
    player.host.tracks = {200000, 200000};
    // Ticks see 30.000 s (the start), 39.999 s and then 40.000 s.
    std::vector<int> nextPositions = {39999, 40000};
    // The position set here is what the next tick reads; the tick being recorded keeps the answer
    // it got. So the first tick still reports 30000, and the list is used up one entry per tick.
    player.host.onMessage = [&](const HostRecord& r) {
        if (PlayerHost::IsTick(r) && !nextPositions.empty()) {
            player.host.SetPosition(nextPositions.front());
            nextPositions.erase(nextPositions.begin());
        }
    };
    // Records made while the plug-in started are dropped, so the counts below begin with the track
    // start.
    player.host.ClearRecords();

    player.host.StartTrack(0);
    ASSERT_TRUE(player.host.PumpUntil([&] { return HasAdvanced(player.host); }, 6000));

    const std::vector<HostRecord> sent = player.host.FromTimerThread();
    // Two ticks below the limit ask for the position only. The third asks for it too, then for the
    // list length and the list index, and sends its command: 3 + 3 requests.
    ASSERT_EQ(sent.size(), 6u);
    const LRESULT positions[] = {30000, 39999, 40000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(PlayerHost::IsTick(sent[i])) << i;
        EXPECT_EQ(sent[i].result, positions[i]) << i;
    }
    EXPECT_EQ(sent[3].lParam, IPC_GETLISTLENGTH);
    EXPECT_EQ(sent[3].wParam, 0u);
    EXPECT_EQ(sent[4].lParam, IPC_GETLISTPOS);
    EXPECT_EQ(sent[4].wParam, 0u);
    EXPECT_EQ(sent[5].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(sent[5].wParam, WINAMP_BUTTON5);
    EXPECT_EQ(sent[5].lParam, 0);
    // Once a second, the first a second after the start.
    const DWORD started = player.host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).at(0).tick;
    // The jump to the start position marks when the track began. The 300 ms either way allow for
    // late scheduling.
    EXPECT_NEAR(static_cast<double>(sent[0].tick - started), 1000.0, 300.0);
    EXPECT_NEAR(static_cast<double>(sent[1].tick - sent[0].tick), 1000.0, 300.0);
    EXPECT_NEAR(static_cast<double>(sent[2].tick - sent[1].tick), 1000.0, 300.0);
}

// Where the current entry stands in the playlist decides between Next and
// Stop: Stop when count = index + 1, in wrapping 32-bit arithmetic. The test
// gives the player's list answers, also those no playlist of its own can.
struct ListCase {
    const char* name;
    // The answers given to IPC_GETLISTLENGTH and IPC_GETLISTPOS, whatever the host's real playlist
    // holds.
    LRESULT count;
    LRESULT index;
    WORD command;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure message instead of the struct's raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class AdvanceCommand : public testing::TestWithParam<ListCase> {};

TEST_P(AdvanceCommand, NextUnlessTheEntryIsTheLast) {
    const ListCase& c = GetParam();
    SkimPlayer player;
    // With a limit of 0 the first tick already advances, since 0 elapsed seconds reach it. Each
    // case thus takes about one second and needs no change of position.
    StartSkimming(player, 0, 30);
    player.host.tracks = {200000, 200000};
    // Returning true puts this answer in place of the host's own; false leaves the message to the
    // host. Only the two list requests are replaced, so the position request and the command run
    // as usual.
    player.host.answerFirst = [&c](UINT msg, WPARAM, LPARAM lParam, LRESULT& answer) {
        if (msg != WM_WA_IPC || (lParam != IPC_GETLISTLENGTH && lParam != IPC_GETLISTPOS)) return false;
        answer = lParam == IPC_GETLISTLENGTH ? c.count : c.index;
        return true;
    };
    player.host.ClearRecords();

    player.host.StartTrack(0);
    ASSERT_TRUE(player.host.PumpUntil([&] { return HasAdvanced(player.host); }, 3000));

    const std::vector<HostRecord> sent = player.host.FromTimerThread();
    // One tick in full: position, list length, list index, command. A second tick, or a command
    // sent twice, would change the count.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(PlayerHost::IsTick(sent[0]));
    EXPECT_EQ(sent[1].lParam, IPC_GETLISTLENGTH);
    EXPECT_EQ(sent[1].wParam, 0u);
    EXPECT_EQ(sent[1].result, c.count);
    EXPECT_EQ(sent[2].lParam, IPC_GETLISTPOS);
    EXPECT_EQ(sent[2].wParam, 0u);
    EXPECT_EQ(sent[2].result, c.index);
    EXPECT_EQ(sent[3].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(sent[3].wParam, c.command);
    EXPECT_EQ(sent[3].lParam, 0);
    if (c.command == WINAMP_BUTTON4) {
        // The Stop the timer sent stopped the timer itself.
        player.host.PumpFor(300);
        // The 300 ms before this let a tick already under way drain. The 1500 ms are longer than
        // one timer period, so a timer still running would show itself.
        EXPECT_FALSE(player.host.TickArrivesWithin(1500));
    }
}

// The test is for equality, not order: index 5 in a list of 2 gives 6, which is not 2, so Next. An
// empty list with index -1 gives 0 = 0, so Stop. INT32_MAX + 1 wraps to INT32_MIN and matches that
// count, so Stop.
const ListCase kListCases[] = {
    {"FirstOfThree", 3, 0, WINAMP_BUTTON5},
    {"MiddleOfThree", 3, 1, WINAMP_BUTTON5},
    {"LastOfThree", 3, 2, WINAMP_BUTTON4},
    {"OnlyEntry", 1, 0, WINAMP_BUTTON4},
    {"EmptyList", 0, -1, WINAMP_BUTTON4},
    {"NoCurrentEntry", 3, -1, WINAMP_BUTTON5},
    {"IndexBeyondTheList", 2, 5, WINAMP_BUTTON5},
    {"LastOfTheLargestList", INT32_MAX, INT32_MAX - 1, WINAMP_BUTTON4},
    {"IndexAtTheTopWraps", INT32_MIN, INT32_MAX, WINAMP_BUTTON4},
    {"IndexAtTheTopOfAShortList", 3, INT32_MAX, WINAMP_BUTTON5},
    {"MostNegativeIndex", INT32_MIN + 1, INT32_MIN, WINAMP_BUTTON4},
    {"NegativeCount", -1, -2, WINAMP_BUTTON4},
    {"NegativeCountNotNext", -1, 0, WINAMP_BUTTON5},
};

// The name becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AdvanceCommand, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<ListCase>& each) { return each.param.name; });

// Elapsed time is (position - start) div 1000, unsigned and wrapping, and
// is compared with TimerValue unsigned.
struct ElapsedCase {
    const char* name;
    long long timerValue;
    int startSec;
    int position;
    bool advances;
};

void PrintTo(const ElapsedCase& c, std::ostream* os) { *os << c.name; }

class ElapsedTime : public testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTime, AdvancesOnlyOnceTheLimitIsReached) {
    const ElapsedCase& c = GetParam();
    SkimPlayer player;
    StartSkimming(player, c.timerValue, c.startSec);
    player.host.tracks = {200000, 200000};
    player.host.StartTrack(0);
    // This has to follow StartTrack, whose jump to the start would overwrite the position. The
    // first tick comes a second later, so it already sees this value.
    player.host.SetPosition(c.position);
    player.host.ClearRecords();

    if (c.advances) {
        ASSERT_TRUE(player.host.PumpUntil([&] { return HasAdvanced(player.host); }, 3000));
        EXPECT_EQ(player.host.Ticks(), 1u);
        EXPECT_EQ(player.host.Commands(WINAMP_BUTTON5).size(), 1u) << "the first of two entries";
        EXPECT_TRUE(player.host.Commands(WINAMP_BUTTON4).empty());
    } else {
        // Waiting for a second tick gives the first one time to send whatever it would send. A
        // tick below the limit does not even ask for the list length.
        ASSERT_TRUE(player.host.PumpUntil([&] { return player.host.Ticks() >= 2; }, 4000));
        EXPECT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GETLISTLENGTH).size(), 0u);
        EXPECT_EQ(AdvanceCommands(player.host), 0u);
    }
}

// A position just below the start does advance: 29999 - 30000 wraps to 4294967295, and div 1000
// that is 4294967, well past 10. This is also the largest elapsed time there can be, so a limit of
// 4294967 is reached and 4294968 is not. A limit of -1 counts as 4294967295 and is never reached.
const ElapsedCase kElapsedCases[] = {
    {"NineSecondsOfTen", 10, 30, 39999, false},
    {"TenSecondsOfTen", 10, 30, 40000, true},
    {"PositionJustBelowTheStart", 10, 30, 29999, true},
    {"PositionMinusOne", 10, 0, -1, true},
    {"MostNegativePosition", 10, 5, INT32_MIN, true},
    {"LargestReachableLimit", 4294967, 0, -1, true},
    {"LimitBeyondReach", 4294968, 0, -1, false},
    {"NegativeLimit", -1, 0, -1, false},
    {"MostNegativeLimit", INT32_MIN, 0, -1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElapsedTime, testing::ValuesIn(kElapsedCases),
                         [](const testing::TestParamInfo<ElapsedCase>& each) { return each.param.name; });

// Messages that reach the player's window while a timer runs.
struct StopCase {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // True if no tick may arrive after the message.
    bool stops;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopMessage : public testing::TestWithParam<StopCase> {};

TEST_P(StopMessage, StopsTheTimerOrLeavesItRunning) {
    const StopCase& c = GetParam();
    SkimPlayer player;
    // A limit of 1000 seconds keeps the timer from advancing by itself, so only the message under
    // test can end it.
    StartSkimming(player, 1000, 0);
    player.host.tracks = {200000};
    player.host.StartTrack(0);
    ASSERT_TRUE(player.host.TickArrivesWithin(2000));

    const LRESULT answer = SendMessageW(player.host.Window(), c.msg, c.wParam, c.lParam);
    // The sender must get the result the host recorded for the message. This is checked before any
    // pumping, while that message is still the last record.
    EXPECT_EQ(answer, player.host.records.back().result);
    player.host.PumpFor(300);

    EXPECT_EQ(player.host.TickArrivesWithin(1500), !c.stops);
}

// The whole wParam is compared: an accelerator sets the high word to 1, so its Stop leaves the
// timer running. The lParam of a Stop command and both parameters of the end-of-file message make
// no difference. The last row carries Stop's number in another message, which must not count.
const StopCase kStopCases[] = {
    {"StopCommand", WM_COMMAND, WINAMP_BUTTON4, 0, true},
    {"StopCommandFromAControl", WM_COMMAND, WINAMP_BUTTON4, 0x1234, true},
    {"StopFromAnAccelerator", WM_COMMAND, MAKEWPARAM(WINAMP_BUTTON4, 1), 0, false},
    {"NextCommand", WM_COMMAND, WINAMP_BUTTON5, 0, false},
    {"EndOfFile", WM_WA_MPEG_EOF, 0, 0, true},
    {"EndOfFileWithParameters", WM_WA_MPEG_EOF, 0xFFFFFFFF, 77, true},
    {"OtherRequest", WM_WA_IPC, WINAMP_BUTTON4, 1026, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, StopMessage, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& each) { return each.param.name; });

// Each track start stops the old timer before it starts the new one: the old
// timer's start (50 s) would have advanced long ago, the new one's (100 s) not.
TEST(AdvanceTimer, TrackStartReplacesTheRunningTimer) {
    // PlayPos=50 starts each track at its half: 50000 ms for the first, 100000 ms for the second.
    // At 101000 the old start would give 51 elapsed seconds, past the limit of 5, and the new one
    // gives 1.
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "EnableTimer=1", "TimerValue=5", "PlayType=1", "PlayPos=50"});
    player.Start();
    player.host.tracks = {100000, 200000, 300000};
    player.host.StartTrack(0);
    player.host.StartTrack(1);
    player.host.SetPosition(101000);
    player.host.ClearRecords();

    player.host.PumpFor(2600);

    EXPECT_GE(player.host.Ticks(), 2u);
    // One timer ticks two or three times in 2600 ms; two timers side by side would give about
    // four.
    EXPECT_LE(player.host.Ticks(), 3u);
    EXPECT_EQ(AdvanceCommands(player.host), 0u);
}

TEST(AdvanceTimer, StartsAlsoUnderNoRule) {
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "EnableTimer=1", "TimerValue=0", "PlayType=0"});
    player.Start();
    player.host.tracks = {100000, 100000};
    player.host.ClearRecords();

    player.host.StartTrack(0);
    ASSERT_TRUE(player.host.PumpUntil([&] { return HasAdvanced(player.host); }, 3000));

    // Only the first jump is looked at, because the Next sent by the timer can start the second
    // track, which adds a jump of its own.
    EXPECT_EQ(player.Jumps().at(0), 0);
    EXPECT_EQ(player.host.Commands(WINAMP_BUTTON5).size(), 1u);
}

TEST(AdvanceTimer, OffInTheFileStartsNoTimer) {
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "EnableTimer=0", "TimerValue=0", "PlayType=2", "PlaySec=3"});
    player.Start();
    player.host.tracks = {100000, 100000};
    player.host.ClearRecords();

    player.host.StartTrack(0);

    // The jump shows that the plug-in did handle the track start, so the missing tick is due to
    // EnableTimer=0. With TimerValue=0 a running timer would have advanced at its first tick.
    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{3000});
    EXPECT_FALSE(player.host.TickArrivesWithin(1600));
}

TEST(AdvanceTimer, QuitStopsTheTimer) {
    SkimPlayer player;
    StartSkimming(player, 1000, 0);
    player.host.tracks = {100000};
    player.host.StartTrack(0);
    // A tick must be seen first; otherwise the silence after quit would prove nothing.
    ASSERT_TRUE(player.host.TickArrivesWithin(2000));

    player.Quit();

    EXPECT_FALSE(player.host.TickArrivesWithin(1500));
}

// A whole playlist skimmed with the player's clock running ten times as fast:
// each track jumps to its start, plays past the limit by the first tick and
// moves on, and playback stops after the last.
TEST(AdvanceTimer, SkimsAPlaylistToItsEnd) {
    SkimPlayer player;
    StartSkimming(player, 1, 2);
    player.host.tracks = {60000, 60000, 60000};
    // By the first tick the position has moved about 10 seconds on from 2000 ms, past the limit of
    // 1. A track has 58 seconds left to play, about 5.8 in real time, so the tick comes well
    // before its end.
    player.host.UseClock(10.0);
    player.host.ClearRecords();

    player.host.StartTrack(0);
    ASSERT_TRUE(player.host.PumpUntil([&] { return !player.host.Commands(WINAMP_BUTTON4).empty(); }, 6000));

    EXPECT_EQ(player.Jumps(), (std::vector<int32_t>{2000, 2000, 2000}));
    // One tick for each track: the first two send Next and the third, on the last entry, sends
    // Stop.
    EXPECT_EQ(player.host.Ticks(), 3u);
    EXPECT_EQ(player.host.Commands(WINAMP_BUTTON5).size(), 2u);
    EXPECT_EQ(player.host.Commands(WINAMP_BUTTON4).size(), 1u);
    EXPECT_FALSE(player.host.playing);
    for (const HostRecord& r : player.host.records) {
        // The commands must come from the timer's thread, not from the thread that runs the test
        // and the player's window.
        if (r.msg == WM_COMMAND) { EXPECT_TRUE(r.fromOtherThread); }
    }
    player.host.PumpFor(300);
    EXPECT_FALSE(player.host.TickArrivesWithin(1500));
}

}  // namespace
