// Playback control with the plug-in's code linked in, for situations the
// export alone cannot set up: settings changed while a timer runs, and list
// answers no substitute playlist can give.
#include <gtest/gtest.h>

#include <climits>

#include "player_host.h"
#include "playback.h"
#include "plugin.h"
#include "settings.h"

namespace {

bool IsTick(const HostRecord& r) {
    return r.msg == WM_WA_IPC && r.lParam == IPC_GETOUTPUTTIME && r.wParam == OUTPUT_TIME_POSITION &&
           r.fromOtherThread;
}

size_t Ticks(const PlayerHost& host) {
    size_t n = 0;
    for (const HostRecord& r : host.records)
        if (IsTick(r)) ++n;
    return n;
}

bool TickArrivesWithin(PlayerHost& host, DWORD ms) {
    const size_t before = Ticks(host);
    return host.PumpUntil([&] { return Ticks(host) > before; }, ms);
}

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
    Settings = TPluginSettings{1, 0, 1, 1000, ptFromPosition, 50, 0};
    host.tracks = {100000, 100000};
    host.StartTrack(0);
    ASSERT_TRUE(TickArrivesWithin(host, 2000));

    // Switched off while the timer runs, as the dialog may leave it.
    Settings.EnableQuindle = 0;
    host.ClearRecords();
    host.StartTrack(1);

    ASSERT_EQ(host.records.size(), 1u);
    EXPECT_EQ(host.records[0].lParam, IPC_PLAYING_FILEW);
    host.PumpFor(300);
    EXPECT_FALSE(TickArrivesWithin(host, 1500));
}

TEST(TimerSettings, NewTimerValueAppliesFromTheNextTick) {
    LinkedPlugin plugin;
    PlayerHost& host = plugin.host;
    Settings = TPluginSettings{1, 0, 1, 1000, ptFromSecond, 0, 4};
    host.tracks = {100000, 100000};
    host.StartTrack(0);
    host.SetPosition(9000);  // five seconds past the start
    ASSERT_TRUE(TickArrivesWithin(host, 2000));
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON5).empty());

    Settings.TimerValue = 5;
    ASSERT_TRUE(host.PumpUntil([&] { return !host.Commands(WINAMP_BUTTON5).empty(); }, 1600));
}

// A window in front of the substitute player that gives the list answers.
LRESULT g_listLength = 0;
LRESULT g_listPosition = 0;
WNDPROC g_playerProc = nullptr;

LRESULT CALLBACK ListAnswers(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_WA_IPC && lParam == IPC_GETLISTLENGTH) return g_listLength;
    if (msg == WM_WA_IPC && lParam == IPC_GETLISTPOS) return g_listPosition;
    return CallWindowProcW(g_playerProc, window, msg, wParam, lParam);
}

struct ListCase {
    const char* name;
    LRESULT count;
    LRESULT index;
    WORD command;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ExtremeListAnswers : public testing::TestWithParam<ListCase> {};

// count = index + 1 in wrapping 32-bit arithmetic.
TEST_P(ExtremeListAnswers, StopOnlyWhenTheEntryIsTheLast) {
    PlayerHost host;
    g_playerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(host.Window(), GWL_WNDPROC, reinterpret_cast<LONG>(ListAnswers)));
    g_listLength = GetParam().count;
    g_listPosition = GetParam().index;
    Plugin.hwndParent = host.Window();
    Settings = TPluginSettings{1, 0, 1, 0, ptFromSecond, 0, 0};
    host.ClearRecords();

    AdvanceTimerProc(1, 0, 0, 0, 0);

    Plugin.hwndParent = nullptr;
    SetWindowLongW(host.Window(), GWL_WNDPROC, reinterpret_cast<LONG>(g_playerProc));
    ASSERT_EQ(host.records.size(), 2u);
    EXPECT_EQ(host.records[1].msg, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(host.records[1].wParam, GetParam().command);
}

const ListCase kListCases[] = {
    {"LastOfTheLargestList", INT32_MAX, INT32_MAX - 1, WINAMP_BUTTON4},
    {"IndexAtTheTopWraps", INT32_MIN, INT32_MAX, WINAMP_BUTTON4},
    {"IndexAtTheTopOfAShortList", 3, INT32_MAX, WINAMP_BUTTON5},
    {"MostNegativeIndex", INT32_MIN + 1, INT32_MIN, WINAMP_BUTTON4},
    {"NegativeCount", -1, -2, WINAMP_BUTTON4},
    {"NegativeCountNotNext", -1, 0, WINAMP_BUTTON5},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeListAnswers, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

}  // namespace
