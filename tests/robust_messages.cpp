// Odd player answers and a seeded random mix of messages through the
// subclassed player window, all through the export.
#include <gtest/gtest.h>

#include <random>

#include "robust_support.h"

namespace {

struct Started {
    PlayerHost host;
    SettingsDirectory dir;
    LoadedPlugin plugin;
    explicit Started(const std::vector<std::pair<std::string, std::string>>& settings) {
        dir.Write(settings);
        dir.Tell(host);
        plugin.Init(host.Window());
        host.ClearRecords();
    }
    ~Started() {
        if (plugin.Loaded()) plugin.Quit();
    }
    int32_t StartAndJump(int entry) {
        const size_t before = host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size();
        host.StartTrack(entry);
        const std::vector<HostRecord> jumps = host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME);
        EXPECT_EQ(jumps.size(), before + 1);
        return jumps.empty() ? 0x7EEEEEEE : static_cast<int32_t>(jumps.back().wParam);
    }
};

std::vector<std::pair<std::string, std::string>> RuleSettings(int playType, int playPos) {
    return {{"EnableQuindle", "1"}, {"PlayType", std::to_string(playType)},
            {"PlayPos", std::to_string(playPos)}};
}

// Track lengths the player may report, whatever they mean to it.
TEST(RobustAnswers, LengthsAtTheEdgesOfThirtyTwoBits) {
    struct Case {
        int length;
        int playPos;
        int32_t jump;
    };
    for (const Case& c : {Case{-1, 50, 0}, Case{-2, 50, -1}, Case{INT32_MAX, 100, INT32_MAX},
                          Case{INT32_MAX, 50, 1073741823}, Case{INT32_MIN, 100, INT32_MIN},
                          Case{INT32_MIN, 50, -1073741824}, Case{INT32_MAX - 1, 99, 2126008809}}) {
        Started s(RuleSettings(1, c.playPos));
        s.host.tracks = {c.length};
        EXPECT_EQ(s.StartAndJump(0), c.jump) << c.length << " at " << c.playPos << "%";
    }
}

// Random starts below a length near the 32-bit limit, or a negative one read
// as unsigned: always inside [0, length as unsigned).
TEST(RobustAnswers, RandomStartsStayBelowHugeLengths) {
    for (int length : {INT32_MAX, -2, INT32_MIN}) {
        Started s(RuleSettings(3, 0));
        s.host.tracks = {length};
        for (int i = 0; i < 200; ++i) {
            const uint32_t jump = static_cast<uint32_t>(s.StartAndJump(0));
            EXPECT_LT(jump, static_cast<uint32_t>(length)) << length;
        }
    }
}

// A tick whose reported position lies below the start (negative positions)
// counts a wrapped, very large elapsed time and advances; an empty playlist
// (count 0, index -1) gets Stop.
TEST(RobustAnswers, NegativePositionsAndEmptyPlaylistAdvanceToStop) {
    struct Case {
        std::vector<int> tracks;
        int index;
        int position;
        WORD command;
    };
    for (const Case& c : {Case{{600000, 600000}, 0, -1, WINAMP_BUTTON5},
                          Case{{600000, 600000}, 0, INT32_MIN, WINAMP_BUTTON5},
                          Case{{}, -1, -1, WINAMP_BUTTON4}}) {
        Started s(TimerSettings(60));
        s.host.tracks = c.tracks;
        s.host.StartTrack(0);
        s.host.index = c.index;
        s.host.SetPosition(c.position);
        ASSERT_TRUE(s.host.PumpUntil([&] { return !s.host.Commands(c.command).empty(); }, 3000))
            << c.position;
        EXPECT_TRUE(s.host.Commands(c.command == WINAMP_BUTTON4 ? WINAMP_BUTTON5 : WINAMP_BUTTON4)
                        .empty());
        s.plugin.Quit();
        s.plugin.Unload();
    }
}

// Many thousands of messages with random parameters, the plug-in's own
// requests and notices among them. Each reaches the player exactly as sent
// and in order, and the player's answer comes back unchanged; a track-start
// announcement is preceded only by the plug-in's jump.
TEST(RobustMessages, SeededMixReachesThePlayerUnchangedAndInOrder) {
    Started s({{"EnableQuindle", "1"}, {"PlayType", "2"}, {"PlaySec", "5"}});
    s.host.tracks = {};  // Next and Stop start nothing
    std::mt19937 random(51);
    const LPARAM requests[] = {IPC_GETOUTPUTTIME, IPC_JUMPTOTIME,    IPC_GETLISTLENGTH,
                               IPC_GETLISTPOS,    IPC_GETINIDIRECTORY, IPC_GET_LANGUAGEPACKINSTANCE,
                               IPC_PLAYING_FILEW, 0,                 -1};
    const WPARAM commands[] = {WINAMP_BUTTON4, WINAMP_BUTTON5, MAKEWPARAM(WINAMP_BUTTON4, 1),
                               MAKEWPARAM(WINAMP_BUTTON4, 0xFFFF), 0};
    struct Sent {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    std::vector<Sent> sent;
    constexpr int kMessages = 30000;
    for (int i = 0; i < kMessages; ++i) {
        UINT msg;
        WPARAM wParam = random();
        LPARAM lParam = static_cast<LPARAM>(random());
        switch (random() % 6) {
        case 0:
        case 1:
            msg = WM_WA_IPC;
            if (random() % 2) lParam = requests[random() % (sizeof(requests) / sizeof(requests[0]))];
            if (random() % 2) wParam = random() % 4;
            break;
        case 2:
            msg = WM_COMMAND;
            if (random() % 2) wParam = commands[random() % (sizeof(commands) / sizeof(commands[0]))];
            break;
        case 3:
            msg = WM_WA_MPEG_EOF;
            break;
        case 4:
            msg = WM_USER + 3 + random() % (0x7FFF - WM_USER - 3);
            break;
        default:
            msg = WM_APP + 2 + random() % (0xBFFF - WM_APP - 2);
            break;
        }
        const LRESULT answer = SendMessageW(s.host.Window(), msg, wParam, lParam);
        sent.push_back({msg, wParam, lParam, answer});
    }
    // The player's records, with the plug-in's own jumps taken out where expected.
    size_t at = 0;
    const std::vector<HostRecord>& got = s.host.records;
    for (size_t i = 0; i < sent.size(); ++i) {
        const Sent& m = sent[i];
        if (m.msg == WM_WA_IPC && m.lParam == IPC_PLAYING_FILEW) {
            ASSERT_LT(at, got.size());
            ASSERT_EQ(got[at].msg, static_cast<UINT>(WM_WA_IPC)) << "message " << i;
            ASSERT_EQ(got[at].lParam, IPC_JUMPTOTIME) << "message " << i;
            ASSERT_EQ(got[at].wParam, 5000u) << "message " << i;
            ++at;
        }
        ASSERT_LT(at, got.size()) << "message " << i;
        ASSERT_EQ(got[at].msg, m.msg) << "message " << i;
        ASSERT_EQ(got[at].wParam, m.wParam) << "message " << i;
        ASSERT_EQ(got[at].lParam, m.lParam) << "message " << i;
        ASSERT_EQ(got[at].result, m.answer) << "message " << i;
        ++at;
    }
    EXPECT_EQ(at, got.size());
    // Answers the player gives for messages it has no meaning for are its own.
    size_t echoed = 0;
    for (const Sent& m : sent)
        if (m.msg >= WM_USER + 3 && m.answer == EchoAnswer(m.msg, m.wParam, m.lParam)) ++echoed;
    size_t unknown = 0;
    for (const Sent& m : sent)
        if (m.msg >= WM_USER + 3) ++unknown;
    EXPECT_EQ(echoed, unknown);
    EXPECT_GT(unknown, 5000u);
}

}  // namespace
