// The plug-in record, init and quit, and the subclass of the player's main
// window: every message reaches the player unchanged and its answer comes
// back, from a single one of each kind to a seeded mix of thousands.
#include <gtest/gtest.h>

#include <random>

#include "skim_player.h"

namespace {

// Drives the plug-in against a host window that records what reaches the player's own procedure,
// and compares the records with what was sent. A message to the window meets the plug-in's
// procedure first, which may send requests of its own before it passes the message on; the host
// then records it and answers. Start puts the plug-in's procedure in place and Quit takes it out,
// so the tests clear the records just before the part they check. The two helpers here tell whose
// procedure the window has.
bool InsideModule(HMODULE module, const void* address) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // A loaded module's handle is the address of its image, so the headers can be read in place.
    // SizeOfImage spans all mapped sections, code and data alike, which lets one test serve for
    // the record, its text and its functions.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const auto* at = static_cast<const BYTE*>(address);
    return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
}

// Windows may return a handle instead of an address when the call's character set differs from the
// window procedure's. Comparisons and the range test need a real address, hence the wide call.
WNDPROC WindowProcOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongW(window, GWL_WNDPROC)); }

TEST(Lifecycle, ExportHandsOverTheRecord) {
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    const TGeneralPurposePlugin* record = plugin.record;
    EXPECT_EQ(record->version, 16);
    EXPECT_STREQ(record->description, "Winamp Quindle Module v1.2");
    EXPECT_TRUE(InsideModule(plugin.module, record));
    EXPECT_TRUE(InsideModule(plugin.module, record->description));
    EXPECT_TRUE(InsideModule(plugin.module, reinterpret_cast<const void*>(record->init)));
    EXPECT_TRUE(InsideModule(plugin.module, reinterpret_cast<const void*>(record->config)));
    EXPECT_TRUE(InsideModule(plugin.module, reinterpret_cast<const void*>(record->quit)));
    EXPECT_NE(reinterpret_cast<const void*>(record->init), reinterpret_cast<const void*>(record->quit));
    EXPECT_EQ(record->hwndParent, nullptr);
    EXPECT_EQ(record->hDllInstance, nullptr);
}

TEST(Lifecycle, SecondExportCallClearsWhatThePlayerWrote) {
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    TGeneralPurposePlugin* first = plugin.record;
    // Any value but null does here: it is compared, not used as a window.
    first->hwndParent = reinterpret_cast<HWND>(0x1234);
    first->hDllInstance = plugin.module;

    using ExportProc = TGeneralPurposePlugin* (*)();
    auto getPlugin = reinterpret_cast<ExportProc>(
        reinterpret_cast<void*>(GetProcAddress(plugin.module, "winampGetGeneralPurposePlugin")));
    TGeneralPurposePlugin* second = getPlugin();

    // With one record behind both calls, the pointer from the first call sees the cleared fields
    // too.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->hwndParent, nullptr);
    EXPECT_EQ(second->hDllInstance, nullptr);
    EXPECT_EQ(second->version, 16);
    EXPECT_STREQ(second->description, "Winamp Quindle Module v1.2");
}

TEST(Lifecycle, InitReplacesTheWindowProcedureAndQuitPutsItBack) {
    SkimPlayer player;
    const WNDPROC players = WindowProcOf(player.host.Window());
    player.Start();
    const WNDPROC plugins = WindowProcOf(player.host.Window());
    EXPECT_NE(plugins, players);
    // A changed procedure alone would not show who changed it; its address must lie in the
    // plug-in's image.
    EXPECT_TRUE(InsideModule(player.plugin->module, reinterpret_cast<const void*>(plugins)));

    player.Quit();

    EXPECT_EQ(WindowProcOf(player.host.Window()), players);
}

// Another component that subclasses the player's window after the plug-in.
WNDPROC g_beforeLaterSubclass = nullptr;
LRESULT CALLBACK LaterSubclass(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // CallWindowProcW accepts a handle as well as an address, so whatever SetWindowLongW returned
    // can be passed on.
    return CallWindowProcW(g_beforeLaterSubclass, window, msg, wParam, lParam);
}

// Quit writes back the procedure saved at init without looking at the current one, so
// LaterSubclass drops out of the chain along with the plug-in.
TEST(Lifecycle, QuitPutsBackTheProcedureSavedAtInitDespiteALaterSubclass) {
    SkimPlayer player;
    const WNDPROC players = WindowProcOf(player.host.Window());
    player.Start();
    g_beforeLaterSubclass = reinterpret_cast<WNDPROC>(
        SetWindowLongW(player.host.Window(), GWL_WNDPROC, reinterpret_cast<LONG>(LaterSubclass)));

    player.Quit();

    EXPECT_EQ(WindowProcOf(player.host.Window()), players);
    // The player's own procedure answers again, and no track start is handled.
    player.host.tracks = {1000};
    player.host.ClearRecords();
    player.host.StartTrack(0);
    // The one record is the announcement itself. A plug-in still attached could add its length and
    // jump requests, as in PassThroughTrackStart.
    EXPECT_EQ(player.host.records.size(), 1u);
}

// The plug-in's requests during init pass through its own subclass, already
// in place, and reach the player as the plug-in sent them.
TEST(Lifecycle, OwnRequestsDuringInitPassThroughTheSubclass) {
    SkimPlayer player;
    const WNDPROC players = WindowProcOf(player.host.Window());
    std::vector<WNDPROC> procedureAtRequest;
    // The procedure has to be noted while the request is being handled; after Start it would no
    // longer show what was in place at that moment.
    player.host.onMessage = [&](const HostRecord& r) {
        if (r.msg == WM_WA_IPC) procedureAtRequest.push_back(WindowProcOf(player.host.Window()));
    };
    player.host.ClearRecords();

    player.Start();

    std::vector<HostRecord> sent;
    for (const HostRecord& r : player.host.records) {
        if (r.msg == WM_WA_IPC)
            sent.push_back(r);
        else
            ADD_FAILURE() << "window message " << std::hex << r.msg;
    }
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].msg, WM_WA_IPC);
    EXPECT_EQ(sent[0].lParam, IPC_GETINIDIRECTORY);
    EXPECT_EQ(sent[0].wParam, 0u);
    // The answer is a pointer into the host's own string, so equal addresses show that the
    // plug-in's subclass handed the request and its answer through untouched.
    EXPECT_EQ(sent[0].result, reinterpret_cast<LRESULT>(player.host.iniDirectory.c_str()));
    EXPECT_EQ(sent[1].msg, WM_WA_IPC);
    EXPECT_EQ(sent[1].lParam, IPC_GET_LANGUAGEPACKINSTANCE);
    EXPECT_EQ(sent[1].wParam, LANGUAGEPACK_QUERY_OWN);
    EXPECT_EQ(sent[1].result, 0);
    EXPECT_EQ(sent[2].msg, WM_WA_IPC);
    // The second language pack query follows because the first was answered with 0;
    // LanguagePackAnswerOtherThanZeroEndsTheQueries covers the other case.
    EXPECT_EQ(sent[2].lParam, IPC_GET_LANGUAGEPACKINSTANCE);
    EXPECT_EQ(sent[2].wParam, LANGUAGEPACK_QUERY_DIRECTORY);
    EXPECT_EQ(sent[2].result, 0);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_FALSE(sent[i].fromOtherThread) << i;
        // Both lists take WM_WA_IPC messages alone, in order of arrival, so index i means the same
        // request in each.
        EXPECT_NE(procedureAtRequest[i], players) << i;
    }
}

TEST(Lifecycle, LanguagePackAnswerOtherThanZeroEndsTheQueries) {
    SkimPlayer player;
    player.host.languagePackAnswer = 0x5A5A;
    player.host.ClearRecords();
    player.Start();

    ASSERT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GET_LANGUAGEPACKINSTANCE).size(), 1u);
    EXPECT_EQ(player.host.RecordsOf(WM_WA_IPC, IPC_GET_LANGUAGEPACKINSTANCE)[0].result, 0x5A5A);
}

// Messages the plug-in watches but must not alter, and messages it ignores.
struct PassCase {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
// case would show as raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

// The rows sit close to what the plug-in watches: the codes on either side of the track start,
// that code in the wrong parameter, and a stop command whose high word is 1, as accelerators send
// it. Values with the top bit set and -1 would expose a parameter narrowed or given another sign
// on the way.
const PassCase kPassCases[] = {
    {"UnknownRequest", WM_WA_IPC, 12345, 999},
    {"RequestBeforeTrackStart", WM_WA_IPC, 0x80000000, IPC_PLAYING_FILEW - 1},
    {"RequestAfterTrackStart", WM_WA_IPC, 7, IPC_PLAYING_FILEW + 1},
    {"TrackStartCodeAsWParam", WM_WA_IPC, IPC_PLAYING_FILEW, 0},
    {"StopCommand", WM_COMMAND, WINAMP_BUTTON4, 0},
    {"StopFromAnAccelerator", WM_COMMAND, MAKEWPARAM(WINAMP_BUTTON4, 1), 0x4321},
    {"NextCommand", WM_COMMAND, WINAMP_BUTTON5, 0},
    {"OtherCommand", WM_COMMAND, 40044, 0},
    {"EndOfFile", WM_WA_MPEG_EOF, 3, 4},
    {"UserPlusOne", WM_USER + 1, 0xFFFFFFFF, static_cast<LPARAM>(0xDEADBEEF)},
    {"HigherUserMessage", WM_USER + 100, 1, 2},
    {"ApplicationMessage", WM_APP + 5, 0x10000, -1},
};

class PassThrough : public testing::TestWithParam<PassCase> {};

TEST_P(PassThrough, ReachesThePlayerUnchangedAndItsAnswerComesBack) {
    const PassCase& c = GetParam();
    SkimPlayer player;
    player.Start();
    player.host.ClearRecords();

    const LRESULT answer = SendMessageW(player.host.Window(), c.msg, c.wParam, c.lParam);

    // Exactly one record means both that the message got through and that the plug-in sent nothing
    // of its own because of it.
    ASSERT_EQ(player.host.records.size(), 1u);
    const HostRecord& r = player.host.records[0];
    EXPECT_EQ(r.msg, c.msg);
    EXPECT_EQ(r.wParam, c.wParam);
    EXPECT_EQ(r.lParam, c.lParam);
    EXPECT_EQ(answer, r.result);
    // The end-of-file answer is held to the recorded result alone; the other messages must also
    // match the host's echo, computed afresh from the parameters sent.
    if (c.msg != WM_WA_MPEG_EOF) { EXPECT_EQ(answer, EchoAnswer(c.msg, c.wParam, c.lParam)); }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PassThrough, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& each) { return each.param.name; });

// The track-start announcement itself, and the plug-in's requests made while
// handling it, reach the player too.
TEST(PassThroughTrackStart, AnnouncementAndRequestsReachThePlayer) {
    SkimPlayer player;
    player.WriteConfig({"EnableQuindle=1", "PlayType=1", "PlayPos=50"});
    player.host.tracks = {180000};
    player.Start();
    player.host.ClearRecords();

    const LRESULT answer = SendMessageW(player.host.Window(), WM_WA_IPC, 0xABCD, IPC_PLAYING_FILEW);

    const std::vector<HostRecord>& sent = player.host.records;
    // The plug-in acts before it passes the announcement on, so its requests come first: the
    // length, 180000 ms, then a jump to 50 percent of it, 90000 ms, and last the announcement with
    // its wParam intact.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].lParam, IPC_GETOUTPUTTIME);
    EXPECT_EQ(sent[0].wParam, OUTPUT_TIME_LENGTH);
    EXPECT_EQ(sent[0].result, 180000);
    EXPECT_EQ(sent[1].lParam, IPC_JUMPTOTIME);
    EXPECT_EQ(sent[1].wParam, 90000u);
    EXPECT_EQ(sent[2].lParam, IPC_PLAYING_FILEW);
    EXPECT_EQ(sent[2].wParam, 0xABCDu);
    EXPECT_EQ(answer, sent[2].result);
}

// Many thousands of messages with random parameters, the plug-in's own
// requests and notices among them. Each reaches the player exactly as sent
// and in order, and the player's answer comes back unchanged; a track-start
// announcement is preceded only by the plug-in's jump.
TEST(PlayerWindow, SeededMixReachesThePlayerUnchangedAndInOrder) {
    SkimPlayer s;
    // With this play type the jump goes to a fixed 5 seconds and needs no length query, so a track
    // start adds exactly one record, which the check below relies on.
    s.WriteConfig({"EnableQuindle=1", "PlayType=2", "PlaySec=5"});
    s.host.tracks = {};  // Next and Stop start nothing
    s.Start();
    s.host.ClearRecords();
    // The fixed seed repeats the same mix on every run. The standard defines the output of mt19937
    // but not that of its distributions, and the draws below use plain remainders.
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
            // A third of the messages are WM_WA_IPC, half of those take a listed code, and one
            // code in nine is the track start: about 555 announcements in 30000 messages.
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
            // The remainder keeps the number between WM_USER + 3 and 0x7FFE, clear of WM_WA_IPC
            // and WM_WA_MPEG_EOF. The default case likewise ends at 0xBFFE, below the registered
            // messages.
            msg = WM_USER + 3 + random() % (0x7FFF - WM_USER - 3);
            break;
        default:
            msg = WM_APP + 2 + random() % (0xBFFF - WM_APP - 2);
            break;
        }
        // SendMessageW returns once the window has answered, so each answer belongs to its message
        // and the records keep the order of sending.
        const LRESULT answer = SendMessageW(s.host.Window(), msg, wParam, lParam);
        sent.push_back({msg, wParam, lParam, answer});
    }
    // The player's records, with the plug-in's own jumps taken out where expected.
    size_t at = 0;
    const std::vector<HostRecord>& got = s.host.records;
    for (size_t i = 0; i < sent.size(); ++i) {
        const Sent& m = sent[i];
        // Two positions advance here: i over the messages sent and at over the records. An
        // announcement uses up two records, the jump and then itself; any other message uses one.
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
    // Records left over would be messages the plug-in sent without cause.
    EXPECT_EQ(at, got.size());
    // Answers the player gives for messages it has no meaning for are its own.
    size_t echoed = 0;
    for (const Sent& m : sent)
        if (m.msg >= WM_USER + 3 && m.answer == EchoAnswer(m.msg, m.wParam, m.lParam)) ++echoed;
    size_t unknown = 0;
    for (const Sent& m : sent)
        if (m.msg >= WM_USER + 3) ++unknown;
    EXPECT_EQ(echoed, unknown);
    // Two of the six draws give such messages, about 10000 in all; the lower bound keeps the
    // equality above from holding over an empty or tiny set.
    EXPECT_GT(unknown, 5000u);
}

}  // namespace
