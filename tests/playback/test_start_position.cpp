// Where each started track jumps to, by the start-position rule in the
// settings file, seen as the jump request that reaches the player.
#include <gtest/gtest.h>

#include <climits>

#include "skim_player.h"

namespace {

// One row of the table below: the settings written to the file, the track length reported, and
// what the plug-in must ask of the player in return.
struct StartCase {
    const char* name;
    // In the rows below 1 starts at a percentage of the length, 2 at a fixed second and 3 at
    // random; other values still jump, to 0.
    int playType;
    int playPos;
    int playSec;
    int length;      // the track's length as the player reports it
    // In milliseconds, as the player takes it: second 30 becomes 30000.
    int32_t jump;
    bool asksLength;
};

// GoogleTest finds this by argument type and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

std::string Key(const char* name, int value) { return std::string(name) + "=" + std::to_string(value); }

class StartPositionRule : public testing::TestWithParam<StartCase> {};

TEST_P(StartPositionRule, JumpsToTheRulesStart) {
    const StartCase& c = GetParam();
    SkimPlayer player;
    // All three values are written whatever the rule, so a row can show that a setting is ignored:
    // FromSecondThirty has PlayPos=50 and still starts at 30000.
    player.WriteConfig({"EnableQuindle=1", Key("PlayType", c.playType), Key("PlayPos", c.playPos),
                        Key("PlaySec", c.playSec)});
    player.host.tracks = {c.length};
    player.Start();
    // Drops what start-up recorded, so that the counts and positions below belong to this track
    // start alone.
    player.host.ClearRecords();

    player.host.StartTrack(0);

    // Comparing the whole list also demands exactly one jump, even when the target is 0.
    EXPECT_EQ(player.Jumps(), std::vector<int32_t>{c.jump});
    EXPECT_EQ(player.LengthRequests(), c.asksLength ? 1u : 0u);
    // The length, when asked, is asked before the jump.
    if (c.asksLength && player.host.records.size() >= 2) {
        // The checks above don't end the test when they fail, hence the size guard before
        // indexing. The track's announcement is not recorded ahead of these two requests.
        EXPECT_EQ(player.host.records[0].lParam, IPC_GETOUTPUTTIME);
        EXPECT_EQ(player.host.records[1].lParam, IPC_JUMPTOTIME);
    }
}

// Percentages are exact, truncate toward zero and are held at the 32-bit limits: 999 * 33 / 100
// gives 329, and 250% of 2000000000 gives INT32_MAX. Seconds wrap instead: 3000000 * 1000 is
// 3000000000, less 2^32 is -1294967296.
const StartCase kStartCases[] = {
    {"HalfOfThreeMinutes", 1, 50, 0, 180000, 90000, true},
    {"ThirtyThreePercentTruncates", 1, 33, 0, 999, 329, true},
    {"HalfOfOddLengthTruncates", 1, 50, 0, 999, 499, true},
    {"NegativePercentTruncatesTowardZero", 1, -33, 0, 999, -329, true},
    {"ZeroPercent", 1, 0, 0, 180000, 0, true},
    {"HundredPercentIsTheLength", 1, 100, 0, 180000, 180000, true},
    {"UnknownLengthCountsAsZero", 1, 50, 0, -1, 0, true},
    {"OtherNegativeLengthTakenAsItIs", 1, 50, 0, -2, -1, true},
    {"LargestLengthAtHundred", 1, 100, 0, INT32_MAX, INT32_MAX, true},
    {"LargestLengthAtHalf", 1, 50, 0, INT32_MAX, 1073741823, true},
    {"NinetyNinePercentBelowTheLargest", 1, 99, 0, INT32_MAX - 1, 2126008809, true},
    {"MostNegativeLengthAtHundred", 1, 100, 0, INT32_MIN, INT32_MIN, true},
    {"MostNegativeLengthAtHalf", 1, 50, 0, INT32_MIN, -1073741824, true},
    {"LongestTrackWith32BitProduct", 1, 100, 0, 21474836, 21474836, true},
    {"ProductBeyond32BitsIsExact", 1, 100, 0, 2000000000, 2000000000, true},
    {"StartBeyond32BitsHeldAtMaximum", 1, 250, 0, 2000000000, INT32_MAX, true},
    {"StartBelow32BitsHeldAtMinimum", 1, -250, 0, 2000000000, INT32_MIN, true},
    {"FromSecondThirty", 2, 50, 30, 1000, 30000, false},
    {"FromSecondIgnoresTheLength", 2, 0, 999, 1000, 999000, false},
    {"FromSecondNegative", 2, 0, -5, 1000, -5000, false},
    {"FromSecondWrapsAt32Bits", 2, 0, 3000000, 1000, -1294967296, false},
    {"FromSecondMostNegativeWraps", 2, 0, INT32_MIN, 1000, 0, false},
    {"NoRule", 0, 50, 30, 180000, 0, false},
    {"RuleFour", 4, 50, 30, 180000, 0, false},
    {"RuleSeven", 7, 50, 30, 180000, 0, false},
    {"NegativeRule", -1, 50, 30, 180000, 0, false},
    {"RandomUnknownLength", 3, 50, 30, -1, 0, true},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StartPositionRule, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& each) { return each.param.name; });

// Random starts come from a generator that nothing seeds: a freshly loaded
// module gives the same starts in every run.
TEST(RandomStart, FirstFiveStartsOfAFreshModule) {
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "PlayType=3"});
    player.host.tracks = {1000, 1000, 1000, 1000, 1000};
    player.Start();
    player.host.ClearRecords();

    for (int entry = 0; entry < 5; ++entry) player.host.StartTrack(entry);

    // These exact values pin the generator and its starting state; a different algorithm or a seed
    // fails here.
    EXPECT_EQ(player.Jumps(), (std::vector<int32_t>{0, 31, 861, 202, 272}));
    EXPECT_EQ(player.LengthRequests(), 5u);
}

TEST(RandomStart, UnknownAndShortTracksStillStepTheGenerator) {
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "PlayType=3"});
    player.host.tracks = {-1, 1, 1000, 1000};
    player.Start();
    player.host.ClearRecords();

    for (int entry = 0; entry < 4; ++entry) player.host.StartTrack(entry);

    // The first two tracks can only start at 0, yet each uses up a step: the third track gets 861,
    // the sequence's third value, not its first.
    EXPECT_EQ(player.Jumps(), (std::vector<int32_t>{0, 0, 861, 202}));
}

// A length near the 32-bit limit, or a negative one read as unsigned: every
// start lies in [0, length as unsigned).
TEST(RandomStart, StaysBelowHugeLengths) {
    // As unsigned, -2 is 4294967294 and INT32_MIN is 2147483648. The length -1 is absent because
    // it counts as zero.
    for (int length : {INT32_MAX, -2, INT32_MIN}) {
        SCOPED_TRACE(length);
        SkimPlayer player;
        player.WriteConfig({"EnableQuindle=1", "PlayType=3"});
        player.host.tracks = {length};
        player.Start();
        player.host.ClearRecords();
        for (int i = 0; i < 200; ++i) player.host.StartTrack(0);
        const std::vector<int32_t> jumps = player.Jumps();
        // Without this count, an empty list would pass the loop below unchecked.
        ASSERT_EQ(jumps.size(), 200u);
        // Both sides are compared as unsigned, since a start beyond INT32_MAX arrives as a
        // negative jump; signed, a start of 5 would not be below a length of -2.
        for (int32_t jump : jumps) EXPECT_LT(static_cast<uint32_t>(jump), static_cast<uint32_t>(length));
    }
}

TEST(RandomStart, ReloadedModuleStartsTheSequenceAgain) {
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "PlayType=3"});
    player.host.tracks = {1000, 1000, 1000};
    for (int run = 0; run < 2; ++run) {
        player.Start();
        player.host.ClearRecords();
        for (int entry = 0; entry < 3; ++entry) player.host.StartTrack(entry);
        EXPECT_EQ(player.Jumps(), (std::vector<int32_t>{0, 31, 861})) << "run " << run;
        player.Quit();
        // Releasing the plug-in after Quit discards the generator's state; if that state lived on,
        // the second run would continue with 202 instead of 0.
        player.plugin.reset();
    }
}

TEST(DisabledPlugin, TrackStartAsksNothingAndJumpsNowhere) {
    SkimPlayer player;
    // With EnableQuindle=1 these settings would ask for the length and jump to 90000, so the
    // silence checked below comes from that one switch.
    player.WriteConfig({"EnableQuindle=0", "EnableTimer=1", "TimerValue=0", "PlayType=1", "PlayPos=50"});
    player.host.tracks = {180000};
    player.Start();
    player.host.ClearRecords();

    player.host.StartTrack(0);
    // Keeps messages flowing long enough for a timer tick to show up, if one had been started.
    player.host.PumpFor(1600);

    EXPECT_EQ(player.LengthRequests(), 0u);
    EXPECT_TRUE(player.Jumps().empty());
    EXPECT_EQ(player.host.Ticks(), 0u);
    // Only the announcement itself reached the player.
    ASSERT_EQ(player.host.records.size(), 1u);
    EXPECT_EQ(player.host.records[0].lParam, IPC_PLAYING_FILEW);
}

}  // namespace
