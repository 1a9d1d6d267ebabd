// The preferences dialog as the player opens it: `config` through the export,
// the controls read and set by id, OK, Cancel, Esc and the close box pressed.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialog_driver.h"
#include "fixture_path.h"
#include "hotkey_calls.h"
#include "player_folder.h"
#include "player_host.h"
#include "resource.h"

namespace {

// What the dialog shows of the settings.
struct View {
    // Check states as BM_GETCHECK answers them: 0 is BST_UNCHECKED, 1 is BST_CHECKED.
    int enable, timer, fromPosition, fromSecond, fromRandom;
    // The hot-key control's word: the virtual key in the low byte, the HOTKEYF_ flags in the high
    // byte.
    int hotKey;
    std::wstring timerEdit, secondEdit;
    // Kept apart from the read-out, because the label changes through a scroll message and can lag
    // behind the track bar's own position.
    int track;
    std::wstring readOut;

    bool operator==(const View& o) const {
        return enable == o.enable && timer == o.timer && fromPosition == o.fromPosition &&
               fromSecond == o.fromSecond && fromRandom == o.fromRandom && hotKey == o.hotKey &&
               timerEdit == o.timerEdit && secondEdit == o.secondEdit && track == o.track &&
               readOut == o.readOut;
    }
};

// Cuts each unit down to a char, which keeps ASCII intact and alters other letters; good enough
// for the failure messages and trace names it serves.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// gtest finds this overload by the argument's type and uses it when a comparison of two views
// fails, instead of dumping bytes.
void PrintTo(const View& v, std::ostream* os) {
    *os << "{checks " << v.enable << v.timer << " radios " << v.fromPosition << v.fromSecond
        << v.fromRandom << " hotkey 0x" << std::hex << v.hotKey << std::dec << " edits '"
        << Narrow(v.timerEdit) << "' '" << Narrow(v.secondEdit) << "' track " << v.track << " '"
        << Narrow(v.readOut) << "'}";
}

// Asks the live controls, so it has to run inside RunDialog's callback and before the click that
// closes the dialog.
View ViewOf(HWND d) {
    auto check = [d](int id) { return static_cast<int>(Item(d, id, BM_GETCHECK)); };
    return View{check(IDC_ENABLE),
                check(IDC_TIMER_ENABLE),
                check(IDC_FROM_POSITION),
                check(IDC_FROM_SECOND),
                check(IDC_FROM_RANDOM),
                static_cast<int>(Item(d, IDC_HOTKEY, HKM_GETHOTKEY)),
                ItemText(d, IDC_TIMER_EDIT),
                ItemText(d, IDC_SECOND_EDIT),
                static_cast<int>(Item(d, IDC_POSITION_TRACK, TBM_GETPOS)),
                ItemText(d, IDC_POSITION_LABEL)};
}

// Hot keys the tests register: Ctrl+Alt with a letter.
constexpr int kCtrlAlt = (HOTKEYF_CONTROL | HOTKEYF_ALT) << 8;

// The answer of RegisterHotKey for Ctrl+Alt+`key` by another window: 0 when
// it was free (and it is given back at once), else the error.
DWORD HotKeyClaim(UINT key) {
    // A message-only window separate from the plug-in's, so a key the plug-in holds makes the
    // registration fail with 1409, ERROR_HOTKEY_ALREADY_REGISTERED.
    const HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    DWORD error = 0;
    // The probe must not keep the key, or the next claim and the plug-in's own registration would
    // run into it.
    if (RegisterHotKey(other, 7, MOD_CONTROL | MOD_ALT, key))
        UnregisterHotKey(other, 7);
    else
        error = GetLastError();
    // The error has been read by now, since destroying the window may change the last error.
    DestroyWindow(other);
    return error;
}

// Gives each test a folder, a player and a plug-in of its own. A test with one plug-in calls Start
// and leaves the quitting to the destructor; a test that loops over cases makes local players and
// instances, passes them to StartIn and calls Quit itself.
class DialogTest : public testing::Test {
protected:
    DialogTest() { folder.Tell(host); }
    ~DialogTest() override {
        // Runs before the members are destroyed, so the plug-in quits while its player still
        // exists.
        if (started) plugin.Quit();
    }

    // The file as `text`, or none for kNoSettingsFile (what Settings() then reads).
    void WriteSettings(const std::string& text) { ASSERT_TRUE(folder.WriteSettings(text)); }
    std::string Settings() const { return folder.SettingsText(); }

    // Starts a plug-in in a player of its own that shares this test's
    // settings directory; `language` names a fixture of the set `modules`.
    void StartIn(PlayerHost& player, LoadedPlugin& instance, const wchar_t* language = nullptr) {
        // The directories have to be in place before Init, which is when the plug-in reads its
        // settings and looks for a language module.
        player.iniDirectory = host.iniDirectory;
        if (language) {
            player.languageDirectoryNull = false;
            player.languageDirectory = FixtureFolder(L"modules", language);
        }
        // A failed ASSERT leaves only this function: Init is skipped, but the calling test goes
        // on.
        ASSERT_TRUE(instance.Loaded());
        instance.Init(player.Window());
    }
    void Start(const wchar_t* language = nullptr) {
        StartIn(host, plugin, language);
        started = true;
    }

    // Members are destroyed in reverse order, so the plug-in object goes first, then the player,
    // then the folder both of them used.
    PlayerFolder folder;
    PlayerHost host;
    LoadedPlugin plugin;
    bool started = false;
};

// --- What an opening shows ---------------------------------------------------

struct ShownCase {
    const char* name;
    // What is written before the opening; the same text must be found after Cancel.
    std::string file;
    View view;
};

TEST_F(DialogTest, OpeningShowsTheSettings) {
    // Keys a case leaves out count as 0. 65536 is 0x10000, whose low 16 bits are 0, while 65536 +
    // 42 leaves 42. Of the flags, 129 is 0x81 and keeps 1 in its low seven bits, 128 keeps 0, and
    // 2 and 127 are not 0 and so show as checked.
    const ShownCase cases[] = {
        {"defaults (no file)", kNoSettingsFile, {0, 0, 1, 0, 0, 0, L"0", L"0", 0, L"0%"}},
        {"from position, all else 0", ConfigText({{"PlayType", 1}}),
         {0, 0, 1, 0, 0, 0, L"0", L"0", 0, L"0%"}},
        {"every setting used", ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'K'}, {"EnableTimer", 1},
                                           {"TimerValue", 999}, {"PlayType", 2}, {"PlayPos", 75}, {"PlaySec", 30}}),
         {1, 1, 0, 1, 0, kCtrlAlt | 'K', L"999", L"30", 75, L"75%"}},
        {"from random, no rule 0", ConfigText({{"EnableTimer", 1}, {"TimerValue", 5}, {"PlayType", 3},
                                               {"PlayPos", 100}, {"PlaySec", 999}}),
         {0, 1, 0, 0, 1, 0, L"5", L"999", 100, L"100%"}},
        {"no rule selected", ConfigText({}), {0, 0, 0, 0, 0, 0, L"0", L"0", 0, L"0%"}},
        {"rule out of range", ConfigText({{"PlayType", 7}}), {0, 0, 0, 0, 0, 0, L"0", L"0", 0, L"0%"}},
        {"position beyond 100", ConfigText({{"PlayType", 1}, {"PlayPos", 150}}),
         {0, 0, 1, 0, 0, 0, L"0", L"0", 100, L"100%"}},
        {"numbers keep their low 16 bits", ConfigText({{"TimerValue", 65536}, {"PlayType", 1},
                                                       {"PlaySec", 65536 + 42}}),
         {0, 0, 1, 0, 0, 0, L"0", L"42", 0, L"0%"}},
        {"flags by their low seven bits", ConfigText({{"EnableQuindle", 129}, {"EnableTimer", 128}, {"PlayType", 1}}),
         {1, 0, 1, 0, 0, 0, L"0", L"0", 0, L"0%"}},
        {"flags other than 0 and 1 show on", ConfigText({{"EnableQuindle", 2}, {"EnableTimer", 127},
                                                         {"PlayType", 1}}),
         {1, 1, 1, 0, 0, 0, L"0", L"0", 0, L"0%"}},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.file);
        // A fresh player and plug-in per case, because the settings are read only at init.
        PlayerHost player;
        LoadedPlugin instance;
        StartIn(player, instance);
        // Filled in the callback while the controls exist, and compared once the dialog is gone.
        View shown{};
        EXPECT_TRUE(RunDialog(instance, [&](HWND d) {
            shown = ViewOf(d);
            Click(d, IDCANCEL);
        }));
        instance.Quit();
        EXPECT_EQ(shown, c.view);
        // A stored 150 shows as 100, yet the file must still say 150: fitting a value to its
        // control is not saving it.
        EXPECT_EQ(Settings(), c.file) << "nothing is written without OK";
    }
}

// Starts at 10 and reaches the label in three ways: keys handled by the track bar itself, a drag
// notification sent by hand, and two scroll messages that must leave the text alone.
TEST_F(DialogTest, ReadOutFollowsTheTrackBar) {
    WriteSettings(ConfigText({{"PlayType", 1}, {"PlayPos", 10}}));
    Start();
    std::wstring afterKeyRight, afterEnd, whileDragged, afterOtherCode, afterOtherSender;
    RunDialog(plugin, [&](HWND d) {
        const HWND track = GetDlgItem(d, IDC_POSITION_TRACK);
        // One line step takes 10 to 11; the track bar then notifies the dialog on its own, so no
        // scroll message is sent here.
        SendMessageW(track, WM_KEYDOWN, VK_RIGHT, 1);
        // The last argument is that of a real key release: repeat count 1, with the previous-state
        // and transition bits set.
        SendMessageW(track, WM_KEYUP, VK_RIGHT, 0xC0000001);
        afterKeyRight = ItemText(d, IDC_POSITION_LABEL);
        SendMessageW(track, WM_KEYDOWN, VK_END, 1);
        afterEnd = ItemText(d, IDC_POSITION_LABEL);
        // Dragging: the track bar moves, then tells its parent.
        SendMessageW(track, TBM_SETPOS, TRUE, 37);
        // TBM_SETPOS does not notify the parent, so the message a drag would cause has to be sent
        // separately.
        SendMessageW(d, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 37), reinterpret_cast<LPARAM>(track));
        whileDragged = ItemText(d, IDC_POSITION_LABEL);
        // The thumb now stands at 50 while the label says 37%, so if either of the next two
        // messages were obeyed, the label would read 50%.
        SendMessageW(track, TBM_SETPOS, TRUE, 50);
        SendMessageW(d, WM_HSCROLL, MAKEWPARAM(9, 50), reinterpret_cast<LPARAM>(track));
        afterOtherCode = ItemText(d, IDC_POSITION_LABEL);
        // TB_ENDTRACK is a genuine track-bar code, so only the null sender sets this message
        // apart.
        SendMessageW(d, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), 0);
        afterOtherSender = ItemText(d, IDC_POSITION_LABEL);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(afterKeyRight, L"11%");
    EXPECT_EQ(afterEnd, L"100%");
    EXPECT_EQ(whileDragged, L"37%");
    EXPECT_EQ(afterOtherCode, L"37%") << "code 9 is no track-bar notification";
    EXPECT_EQ(afterOtherSender, L"37%") << "a scroll bar of the dialog is not the track bar";
}

// --- The order of the work -----------------------------------------------------

// A message the plug-in sent to a control of the dialog.
struct Sent {
    int id;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent& o) const {
        return id == o.id && msg == o.msg && wParam == o.wParam && lParam == o.lParam;
    }
};

void PrintTo(const Sent& sent, std::ostream* os) {
    *os << "{" << sent.id << ", 0x" << std::hex << sent.msg << ", " << std::dec << sent.wParam << ", "
        << sent.lParam << "}";
}

// A hook procedure gets no context pointer, hence a global. The test empties it before the opening
// and again before OK, so that each half is compared by itself.
std::vector<Sent> SentToControls;

// The messages that set a control up, show a setting in it or take one back,
// to the controls of the settings as the dialog has always had them.
LRESULT CALLBACK RecordSent(int code, WPARAM wParam, LPARAM lParam) noexcept {
    // The hook sees a sent message before the window procedure does, so the entries stand in the
    // order of sending. Posted messages do not pass through it.
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    const UINT recorded[] = {EM_LIMITTEXT,  UDM_SETRANGE32, TBM_SETRANGE,  TBM_SETRANGEMIN, TBM_SETRANGEMAX,
                             BM_SETCHECK,   HKM_SETHOTKEY,  UDM_SETPOS32,  TBM_SETPOS,      HKM_GETHOTKEY,
                             UDM_GETPOS32,  TBM_GETPOS,     BM_GETCHECK};
    const int controls[] = {IDC_ENABLE,         IDC_HOTKEY,         IDC_TIMER_ENABLE, IDC_TIMER_EDIT,
                            IDC_TIMER_SPIN,     IDC_FROM_POSITION,  IDC_POSITION_TRACK, IDC_POSITION_LABEL,
                            IDC_FROM_SECOND,    IDC_SECOND_EDIT,    IDC_SECOND_SPIN,  IDC_FROM_RANDOM};
    const int id = GetDlgCtrlID(call->hwnd);
    // Both the message and the control must be on the lists. Other traffic, such as painting or
    // text queries, would make an exact comparison depend on the platform's controls.
    if (code == HC_ACTION && std::find(std::begin(recorded), std::end(recorded), call->message) != std::end(recorded) &&
        std::find(std::begin(controls), std::end(controls), id) != std::end(controls))
        SentToControls.push_back({id, call->message, call->wParam, call->lParam});
    // Recorded or not, the call is passed on, so that other hooks in the chain still see it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The opening sets the controls up, then shows the settings, check boxes
// first; OK takes them back, the hot key first: in the very order the dialog
// has always used, whichever table drives it.
TEST_F(DialogTest, ShowsAndTakesBackTheSettingsInTheirOrder) {
    WriteSettings(ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'K'}, {"TimerValue", 12}, {"PlayType", 2},
                              {"PlayPos", 75}, {"PlaySec", 30}}));
    // Init happens before the hook is set, so nothing it sends can get into the list.
    Start();
    SentToControls.clear();
    // Limited to this thread, which is also the one the dialog runs on; with the procedure in this
    // program, no module handle is needed.
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    std::vector<Sent> opening;
    RunDialog(plugin, [&](HWND d) {
        // The opening is over when the callback starts, so this copy holds all of it, and clearing
        // the list leaves room for what OK sends.
        opening = SentToControls;
        SentToControls.clear();
        Click(d, IDOK);
    });
    UnhookWindowsHookEx(hook);
    // TBM_SETRANGE takes the minimum in the low word and the maximum in the high word.
    const LPARAM percent = MAKELONG(0, 100);
    // The ranges have to come before the values: a control fits a position to the range it has at
    // that moment, so 999 set too early would be cut. Of the three rule buttons only the selected
    // one gets a message.
    EXPECT_EQ(opening, (std::vector<Sent>{
                           {IDC_TIMER_EDIT, EM_LIMITTEXT, 3, 0},
                           {IDC_SECOND_EDIT, EM_LIMITTEXT, 3, 0},
                           {IDC_TIMER_SPIN, UDM_SETRANGE32, 0, 999},
                           {IDC_SECOND_SPIN, UDM_SETRANGE32, 0, 999},
                           {IDC_POSITION_TRACK, TBM_SETRANGE, TRUE, percent},
                           {IDC_POSITION_TRACK, TBM_SETRANGEMIN, TRUE, 0},
                           {IDC_POSITION_TRACK, TBM_SETRANGEMAX, TRUE, 100},
                           {IDC_ENABLE, BM_SETCHECK, BST_CHECKED, 0},
                           {IDC_TIMER_ENABLE, BM_SETCHECK, BST_UNCHECKED, 0},
                           {IDC_FROM_SECOND, BM_SETCHECK, BST_CHECKED, 0},
                           {IDC_HOTKEY, HKM_SETHOTKEY, kCtrlAlt | 'K', 0},
                           {IDC_TIMER_SPIN, UDM_SETPOS32, 0, 12},
                           {IDC_SECOND_SPIN, UDM_SETPOS32, 0, 30},
                           {IDC_POSITION_TRACK, TBM_SETPOS, TRUE, 75},
                           // The read-out, from the scroll message the opening posted.
                           {IDC_POSITION_TRACK, TBM_GETPOS, 0, 0},
                       }));
    // The numbers are taken from the up-downs, not from the text of the edits, and all three rule
    // buttons are asked.
    EXPECT_EQ(SentToControls, (std::vector<Sent>{
                                  {IDC_HOTKEY, HKM_GETHOTKEY, 0, 0},
                                  {IDC_TIMER_SPIN, UDM_GETPOS32, 0, 0},
                                  {IDC_SECOND_SPIN, UDM_GETPOS32, 0, 0},
                                  {IDC_POSITION_TRACK, TBM_GETPOS, 0, 0},
                                  {IDC_ENABLE, BM_GETCHECK, 0, 0},
                                  {IDC_TIMER_ENABLE, BM_GETCHECK, 0, 0},
                                  {IDC_FROM_POSITION, BM_GETCHECK, 0, 0},
                                  {IDC_FROM_SECOND, BM_GETCHECK, 0, 0},
                                  {IDC_FROM_RANDOM, BM_GETCHECK, 0, 0},
                              }));
    // Showing and taking back without a change in between must return the values that were stored
    // at the start.
    EXPECT_EQ(Settings(), ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'K'}, {"TimerValue", 12},
                                      {"PlayType", 2}, {"PlayPos", 75}, {"PlaySec", 30}}));
}

// --- OK ------------------------------------------------------------------------

TEST_F(DialogTest, OkWithUntouchedControlsWritesEveryKey) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    // In the third case 129 is stored as 1 and 128 as 0, 65536 as 0, 150 as the track bar's limit
    // of 100, and 65536 + 42 as 42. It names no rule, so no button is checked and the rule stays
    // 0; the last case keeps its 9 in the same way.
    const Case cases[] = {
        {"no file: the defaults", kNoSettingsFile, ConfigText({{"PlayType", 1}})},
        {"values the dialog shows as they are", ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'J'},
                                                            {"EnableTimer", 1}, {"TimerValue", 999}, {"PlayType", 3},
                                                            {"PlayPos", 100}, {"PlaySec", 7}}),
         ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'J'}, {"EnableTimer", 1}, {"TimerValue", 999},
                     {"PlayType", 3}, {"PlayPos", 100}, {"PlaySec", 7}})},
        {"values out of the controls' ranges", ConfigText({{"EnableQuindle", 129}, {"EnableTimer", 128},
                                                           {"TimerValue", 65536}, {"PlayPos", 150},
                                                           {"PlaySec", 65536 + 42}}),
         ConfigText({{"EnableQuindle", 1}, {"PlayPos", 100}, {"PlaySec", 42}})},
        {"a rule no button stands for is kept", ConfigText({{"EnableQuindle", 2}, {"EnableTimer", 127},
                                                            {"PlayType", 9}}),
         ConfigText({{"EnableQuindle", 1}, {"EnableTimer", 1}, {"PlayType", 9}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.before);
        PlayerHost player;
        LoadedPlugin instance;
        StartIn(player, instance);
        bool closed = false;
        EXPECT_TRUE(RunDialog(instance, [&](HWND d) {
            Click(d, IDOK);
            // False for a hidden window as well as for a destroyed one, so the test does not
            // depend on how far the closing has got.
            closed = !IsWindowVisible(d);
        }));
        EXPECT_TRUE(closed) << "OK closes the dialog";
        EXPECT_EQ(Settings(), c.after);
        instance.Quit();
    }
}

// Changes each setting through its control, compares what the controls show just before OK, and
// then compares the file, so that a failure tells showing from storing.
TEST_F(DialogTest, OkStoresWhatTheControlsHold) {
    WriteSettings(ConfigText({{"PlayType", 1}}));
    Start();
    View shown{};
    RunDialog(plugin, [&](HWND d) {
        Click(d, IDC_ENABLE);
        Click(d, IDC_TIMER_ENABLE);
        Item(d, IDC_HOTKEY, HKM_SETHOTKEY, kCtrlAlt | 'L');
        // Emptied first, because the 0 shown at the opening would take one of the three characters
        // the edit allows.
        SetDlgItemTextW(d, IDC_TIMER_EDIT, L"");
        Type(d, IDC_TIMER_EDIT, L"123");
        SetDlgItemTextW(d, IDC_SECOND_EDIT, L"");
        Type(d, IDC_SECOND_EDIT, L"998");
        // The arrow keys step the buddy: 998 up to 999, then wrap to 0 and 1.
        for (int press = 0; press < 3; ++press) {
            Item(d, IDC_SECOND_EDIT, WM_KEYDOWN, VK_UP, 1);
            Item(d, IDC_SECOND_EDIT, WM_KEYUP, VK_UP, 0xC0000001);
        }
        const HWND track = GetDlgItem(d, IDC_POSITION_TRACK);
        SendMessageW(track, TBM_SETPOS, TRUE, 64);
        // Brings the read-out up to 64%, which setting the position alone would not do.
        SendMessageW(d, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 64), reinterpret_cast<LPARAM>(track));
        Click(d, IDC_FROM_SECOND);
        shown = ViewOf(d);
        Click(d, IDOK);
    });
    EXPECT_EQ(shown, (View{1, 1, 0, 1, 0, kCtrlAlt | 'L', L"123", L"1", 64, L"64%"}));
    EXPECT_EQ(Settings(), ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'L'}, {"EnableTimer", 1},
                                      {"TimerValue", 123}, {"PlayType", 2}, {"PlayPos", 64}, {"PlaySec", 1}}));
}

// Typed into either number edit: a fourth digit and letters are refused.
TEST_F(DialogTest, NumberEditsTakeThreeDigitsAndNoLetters) {
    struct Case {
        const char* name;
        int edit;
        const wchar_t* typed;
        const wchar_t* shown;
        std::string stored;
    };
    // From 12x34 the letter is refused, 1, 2 and 3 fill the edit, and 4 no longer fits. 45x67
    // leaves 456 in the same way.
    const Case cases[] = {
        {"seconds to play", IDC_TIMER_EDIT, L"12x34", L"123", ConfigText({{"TimerValue", 123}, {"PlayType", 1}})},
        {"start second", IDC_SECOND_EDIT, L"45x67", L"456", ConfigText({{"PlayType", 1}, {"PlaySec", 456}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(ConfigText({{"PlayType", 1}}));
        PlayerHost player;
        LoadedPlugin instance;
        StartIn(player, instance);
        std::wstring shown;
        EXPECT_TRUE(RunDialog(instance, [&](HWND d) {
            // The 0 from the opening would otherwise count as one of the three digits.
            SetDlgItemTextW(d, c.edit, L"");
            Type(d, c.edit, c.typed);
            shown = ItemText(d, c.edit);
            Click(d, IDOK);
        }));
        instance.Quit();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Settings(), c.stored);
    }
}

// Follows one plug-in through three OKs, from Q to W, from W to W and from W to Y, and asks after
// each whether another window could have the key.
TEST_F(DialogTest, OkRegistersTheNewHotKeyAndFreesTheOld) {
    WriteSettings(ConfigText({{"HotKey", kCtrlAlt | 'Q'}, {"PlayType", 1}}));
    Start();
    ASSERT_EQ(HotKeyClaim('Q'), 1409u) << "init registered the stored hot key";
    // W has to be free beforehand, or finding it taken after OK would prove nothing.
    ASSERT_EQ(HotKeyClaim('W'), 0u);
    RunDialog(plugin, [&](HWND d) {
        Item(d, IDC_HOTKEY, HKM_SETHOTKEY, kCtrlAlt | 'W');
        Click(d, IDOK);
    });
    EXPECT_EQ(HotKeyClaim('W'), 1409u);
    EXPECT_EQ(HotKeyClaim('Q'), 0u);
    EXPECT_EQ(Settings(), ConfigText({{"HotKey", kCtrlAlt | 'W'}, {"PlayType", 1}}));

    // The same combination again: given up and taken back.
    RunDialog(plugin, [&](HWND d) { Click(d, IDOK); });
    // Had the key only been given up, the claim would answer 0 here.
    EXPECT_EQ(HotKeyClaim('W'), 1409u);

    // Enter in an edit is OK too.
    RunDialog(plugin, [&](HWND d) {
        Item(d, IDC_HOTKEY, HKM_SETHOTKEY, kCtrlAlt | 'Y');
        // Enter becomes OK in the dialog's message loop, so the key has to pass through the queue;
        // a message sent straight to the edit would bypass that step.
        PostKey(GetDlgItem(d, IDC_TIMER_EDIT), VK_RETURN);
    });
    EXPECT_EQ(HotKeyClaim('Y'), 1409u);
    EXPECT_EQ(HotKeyClaim('W'), 0u);
    EXPECT_EQ(Settings(), ConfigText({{"HotKey", kCtrlAlt | 'Y'}, {"PlayType", 1}}));
}

// The platform keeps a second registration beside the first (Wine replaces
// it), so OK gives the old key up before it registers the new one: seen in
// the calls themselves, whatever the platform makes of them.
TEST_F(DialogTest, OkGivesTheOldHotKeyUpBeforeRegisteringTheNew) {
    WriteSettings(ConfigText({{"HotKey", kCtrlAlt | 'Q'}, {"PlayType", 1}}));
    Start();
    // Recording starts after init, so the registration of the stored key is not among the calls.
    ASSERT_TRUE(RecordHotKeyCalls(plugin.module));
    const HWND hidden = HiddenWindow();
    ASSERT_NE(hidden, nullptr);
    RunDialog(plugin, [&](HWND d) {
        Item(d, IDC_HOTKEY, HKM_SETHOTKEY, kCtrlAlt | 'W');
        Click(d, IDOK);
    });
    // Both calls name the same window and the same id, 51. With the first one missing or later
    // than the second, the old key could go on answering under that id.
    EXPECT_EQ(HotKeyCalls, (std::vector<HotKeyCall>{{false, hidden, 51, 0, 0, TRUE},
                                                    {true, hidden, 51, MOD_CONTROL | MOD_ALT, 'W', TRUE}}));
    EXPECT_EQ(HotKeyClaim('Q'), 0u);
}

// The hot key changes the setting in memory but not the box, so the two disagree when OK is
// pressed; the box has to win, both in the file and for the next track.
TEST_F(DialogTest, OkStoresTheBoxNotAToggleMadeWhileOpen) {
    WriteSettings(ConfigText({{"PlayType", 1}}));
    Start();
    host.tracks = {60000};
    int boxAfterToggle = -1;
    bool seekWhileOpen = false;
    RunDialog(plugin, [&](HWND d) {
        const HWND hotKeyWindow = FindThreadWindow(kHotKeyWindowClassName);
        ASSERT_NE(hotKeyWindow, nullptr);
        SendMessageW(hotKeyWindow, WM_HOTKEY, 51, 0);  // switches the plug-in on
        // Read right after the toggle, to show that the open dialog is not refreshed by it.
        boxAfterToggle = static_cast<int>(Item(d, IDC_ENABLE, BM_GETCHECK));
        host.StartTrack(0);
        // A jump at track start is the visible sign that the plug-in is switched on.
        seekWhileOpen = !host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).empty();
        Click(d, IDOK);
    });
    EXPECT_TRUE(seekWhileOpen) << "the toggle works while the dialog is open";
    EXPECT_EQ(boxAfterToggle, BST_UNCHECKED);
    EXPECT_EQ(Settings(), ConfigText({{"PlayType", 1}}));
    // And in memory: the next track start finds the plug-in off.
    host.ClearRecords();
    // The earlier jump has been cleared from the records, so an empty list speaks for this start
    // alone.
    host.StartTrack(0);
    EXPECT_TRUE(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).empty());
}

// The timer belongs to the track that started it: OK changes the settings for later tracks but
// does not stop a timer that is already running.
TEST_F(DialogTest, OkLeavesARunningAdvanceTimerAlone) {
    // From second 0, on to the next entry after one second.
    WriteSettings(ConfigText({{"EnableQuindle", 1}, {"EnableTimer", 1}, {"TimerValue", 1}, {"PlayType", 2}}));
    Start();
    // Two entries, so that there is a next one to move on to.
    host.tracks = {600000, 600000};
    host.UseClock(1.0);
    host.StartTrack(0);
    RunDialog(plugin, [&](HWND d) {
        Click(d, IDC_TIMER_ENABLE);  // the timer option off, from the next track on
        Click(d, IDOK);
    });
    EXPECT_EQ(Settings(), ConfigText({{"EnableQuindle", 1}, {"TimerValue", 1}, {"PlayType", 2}}));
    EXPECT_TRUE(host.PumpUntil([&] { return !host.Commands(WINAMP_BUTTON5).empty(); }, 4000))
        << "the timer started before OK still moves on";
    // The next track starts with the new settings: no timer any more.
    ASSERT_TRUE(host.PumpUntil([&] { return host.index == 1; }, 2000));
    // Forgets the move just seen, so that any command found afterwards comes from the second
    // track.
    host.ClearRecords();
    // Waits well past the one second of TimerValue, so a timer started for the second track would
    // have fired by now.
    host.PumpFor(2500);
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON5).empty());
}

// --- Owner ---------------------------------------------------------------------------

HWND MakeTopWindow(const wchar_t* title) {
    // The window belongs to the thread that calls this, and that is what the owner test varies.
    return CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
}

// Opens the dialog twice, with a window of the player's thread in front and then with one of
// another thread, and checks which window owns it and which one is disabled meanwhile.
TEST_F(DialogTest, ForegroundWindowOwnsTheDialogOnlyWhenItIsThePlayers) {
    Start();
    // One of the player's own windows in front: it owns the dialog and is
    // disabled while it is open.
    const HWND playerPrefs = MakeTopWindow(L"Player preferences");
    SetForegroundWindow(playerPrefs);
    // The platform may refuse to change the foreground window, and everything below would then
    // test a different situation.
    ASSERT_EQ(GetForegroundWindow(), playerPrefs);
    HWND owner = nullptr;
    BOOL ownerEnabled = TRUE;
    EXPECT_TRUE(RunDialog(plugin, [&](HWND d) {
        owner = GetWindow(d, GW_OWNER);
        // Has to be asked while the dialog is open: a modal dialog disables its owner, and closing
        // enables it again.
        ownerEnabled = IsWindowEnabled(owner);
        Click(d, IDCANCEL);
    }));
    EXPECT_EQ(owner, playerPrefs);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(playerPrefs));
    DestroyWindow(playerPrefs);

    // A window of another thread in front: the player's main window owns the
    // dialog, and the other window is left alone.
    HANDLE inFront = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND stranger = nullptr;
    // The second thread plays the other program. It reports through `inFront` once its window is
    // up, and keeps the window until `done` is set.
    std::thread other([&] {
        stranger = MakeTopWindow(L"Another program");
        SetForegroundWindow(stranger);
        SetEvent(inFront);
        // Wakes for `done` or for messages. A window whose thread stopped handling messages would
        // hold up calls made to it from this test's thread.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        // Only the thread that created a window can destroy it, so this cannot be left to the
        // test's thread.
        DestroyWindow(stranger);
    });
    // The event is set after `stranger` has been assigned, so a completed wait also makes the
    // handle readable here.
    WaitForSingleObject(inFront, 5000);
    EXPECT_EQ(GetForegroundWindow(), stranger);
    BOOL strangerEnabled = FALSE;
    EXPECT_TRUE(RunDialog(plugin, [&](HWND d) {
        owner = GetWindow(d, GW_OWNER);
        strangerEnabled = IsWindowEnabled(stranger);
        Click(d, IDCANCEL);
    }));
    SetEvent(done);
    // Joined before the events are closed, because the thread is waiting on `done` until then.
    other.join();
    CloseHandle(inFront);
    CloseHandle(done);
    // With a foreign window in front the owner falls back to the main window, although it is not
    // the foreground window.
    EXPECT_EQ(owner, host.Window());
    EXPECT_TRUE(strangerEnabled);
}

// --- Cancel, Esc, the close box ---------------------------------------------------

// A way the user closes the open dialog.
struct ClosingWay {
    const char* name;
    // A plain pointer is enough: a lambda without captures converts to it, as the WM_CLOSE entry
    // below does.
    void (*close)(HWND);
};

void ClickCancel(HWND d) { Click(d, IDCANCEL); }
// As with Enter, the dialog's message loop turns Esc into a command, so it is queued for a control
// instead of being sent to the dialog.
void PressEsc(HWND d) { PostKey(GetDlgItem(d, IDC_ENABLE), VK_ESCAPE); }
// This is the command the close box issues; default handling turns it into WM_CLOSE.
void UseCloseBox(HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }

// Makes changes in the dialog, closes it without OK, and checks file and hot key. A second
// opening, closed with OK, then shows what the settings in memory are, since OK writes them out.
TEST_F(DialogTest, CancelEscAndCloseBoxChangeNothing) {
    const ClosingWay ways[] = {
        {"Cancel button", ClickCancel},
        {"Esc key", PressEsc},
        {"close box", UseCloseBox},
        {"WM_CLOSE", [](HWND d) { SendMessageW(d, WM_CLOSE, 0, 0); }},
    };
    // The extra section is not the plug-in's. It has to survive even the final OK, which writes
    // single keys and leaves the rest of the file in place.
    const std::string stored = ConfigText({{"HotKey", kCtrlAlt | 'E'}, {"TimerValue", 5}, {"PlayType", 3},
                                           {"PlayPos", 20}, {"PlaySec", 6}}) + "[other]\r\nkept=1\r\n";
    for (const ClosingWay& way : ways) {
        for (bool withFile : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (withFile ? ", with a file" : ", without a file"));
            WriteSettings(withFile ? stored : kNoSettingsFile);
            PlayerHost player;
            LoadedPlugin instance;
            StartIn(player, instance);
            // 1409 with the file, whose key was registered at init, and 0 without one; closing
            // must leave either answer as it was.
            const DWORD claimBefore = HotKeyClaim('E');
            EXPECT_TRUE(RunDialog(instance, [&](HWND d) {
                // Three changes for the closing to drop: a box, the rule and the hot key.
                Click(d, IDC_ENABLE);
                Click(d, IDC_FROM_SECOND);
                Item(d, IDC_HOTKEY, HKM_SETHOTKEY, kCtrlAlt | 'R');
                way.close(d);
            }));
            EXPECT_EQ(FindOpenDialog(), nullptr);
            EXPECT_EQ(Settings(), withFile ? stored : std::string(kNoSettingsFile));
            EXPECT_EQ(HotKeyClaim('E'), claimBefore);
            EXPECT_EQ(HotKeyClaim('R'), 0u);
            // The settings in memory are unchanged too: OK now writes them as they were.
            RunDialog(instance, [](HWND d) { Click(d, IDOK); });
            // With no file at the start, this OK creates one holding the defaults, in which only
            // the rule differs from 0.
            EXPECT_EQ(Settings(), withFile ? stored : ConfigText({{"PlayType", 1}}));
            instance.Quit();
        }
    }
}

// --- Fonts and released objects --------------------------------------------------------

struct Opened {
    // Handles as the open dialog uses them. They are kept past the closing only to ask the
    // platform whether the objects still exist.
    HFONT dialogFont, titleFont, makerFont, dateFont, enableFont;
    HICON icon;
    HBITMAP banner;
};

Opened ObjectsOf(HWND d) {
    auto font = [d](int id) { return reinterpret_cast<HFONT>(Item(d, id, WM_GETFONT)); };
    return Opened{reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0)),
                  font(IDC_TITLE),
                  font(IDC_MAKER),
                  font(IDC_BUILD_DATE),
                  font(IDC_ENABLE),
                  reinterpret_cast<HICON>(SendMessageW(d, WM_GETICON, ICON_SMALL, 0)),
                  reinterpret_cast<HBITMAP>(Item(d, IDC_BANNER, STM_GETIMAGE, IMAGE_BITMAP))};
}

LOGFONTW FontOf(HFONT font) {
    // A copy of the font's description, which can still be compared after the font itself has been
    // deleted.
    LOGFONTW lf = {};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

int Height(int points) {
    const HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without the internal leading. 7 points at 96
    // dots per inch give 7 * 96 / 72 = 9.33, rounded to 9, so -9.
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return height;
}

// Reads the fonts and their descriptions while the dialog is open and judges them afterwards, when
// the dialog's own fonts must be deleted but the platform's must not yet be.
TEST_F(DialogTest, HeaderLinesAndEnableBoxGetTheirOwnFonts) {
    Start();
    Opened o{};
    LOGFONTW dialog{}, title{}, maker{}, enable{};
    DWORD dialogFontAfterClose = 0;
    RunDialog(plugin, [&](HWND d) {
        o = ObjectsOf(d);
        dialog = FontOf(o.dialogFont);
        title = FontOf(o.titleFont);
        maker = FontOf(o.makerFont);
        enable = FontOf(o.enableFont);
        Click(d, IDCANCEL);
        // Closed but not yet destroyed: the platform deletes the dialog's font later.
        dialogFontAfterClose = GetObjectType(o.dialogFont);
    });
    ASSERT_NE(o.dialogFont, nullptr);
    EXPECT_EQ(o.makerFont, o.dateFont) << "one regular font for lines 13 and 14";
    struct Expected {
        const char* name;
        HFONT font;
        // Refers to the records filled above, which outlive the table.
        const LOGFONTW& shown;
        int height, weight;
    };
    // At 96 dots per inch -9 stands for 7 points and -11 for 8, as 8 * 96 / 72 is 10.67. Weight
    // 700 is bold and 400 is regular.
    const Expected fonts[] = {{"title", o.titleFont, title, -9, 700},
                              {"maker and date", o.makerFont, maker, -9, 400},
                              {"enable box", o.enableFont, enable, -11, 700}};
    for (const Expected& f : fonts) {
        SCOPED_TRACE(f.name);
        // With the dialog's own handle the control would have no font of its own, and the deletion
        // check below would ask about the wrong object.
        ASSERT_NE(f.font, o.dialogFont);
        EXPECT_EQ(f.shown.lfHeight, f.height) << "at 96 dots per inch";
        EXPECT_EQ(f.shown.lfWeight, f.weight);
        // Only height and weight are set apart; face and character set follow the dialog's font,
        // whatever the template names.
        EXPECT_EQ(std::wstring(f.shown.lfFaceName), std::wstring(dialog.lfFaceName));
        EXPECT_EQ(f.shown.lfCharSet, dialog.lfCharSet);
        EXPECT_EQ(GetObjectType(f.font), 0u) << "deleted when the dialog closed";
    }
    EXPECT_EQ(dialogFontAfterClose, static_cast<DWORD>(OBJ_FONT)) << "closing leaves the dialog's own font alone";
    // The fixed heights above hold only at this resolution, so this line tells whether a mismatch
    // comes from the screen.
    EXPECT_EQ(Height(7), -9) << "the screen has 96 dots per inch";
}

// Asks the dialog for its colours as a static control would before painting, and looks at the two
// parts of the answer: the brush it returns and the background mode it leaves in the device
// context.
TEST_F(DialogTest, HeaderLinesAreDrawnWithoutBackground) {
    Start();
    struct Painted {
        INT_PTR brush;
        int mode;
    };
    Painted title{}, maker{}, date{}, readOut{};
    RunDialog(plugin, [&](HWND d) {
        auto paint = [d](int id) {
            const HDC dc = GetDC(d);
            // Starts from the opposite mode, so TRANSPARENT afterwards can only have been set by
            // the dialog.
            SetBkMode(dc, OPAQUE);
            // For this message a dialog procedure's return value is itself the result, so the
            // brush arrives here directly.
            const INT_PTR brush = SendMessageW(d, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                               reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
            const int mode = GetBkMode(dc);
            ReleaseDC(d, dc);
            return Painted{brush, mode};
        };
        title = paint(IDC_TITLE);
        maker = paint(IDC_MAKER);
        date = paint(IDC_BUILD_DATE);
        readOut = paint(IDC_POSITION_LABEL);
        Click(d, IDCANCEL);
    });
    // A stock brush is shared, so comparing handles is enough, and nobody deletes it.
    const INT_PTR none = reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    for (const Painted& line : {title, maker, date}) {
        EXPECT_EQ(line.brush, none);
        EXPECT_EQ(line.mode, TRANSPARENT);
    }
    EXPECT_NE(readOut.brush, none) << "other controls keep the default background";
    EXPECT_NE(readOut.brush, 0);
    EXPECT_EQ(readOut.mode, OPAQUE);
}

struct IconSize {
    bool alive;
    int width, height;
};

IconSize SizeOf(HICON icon) {
    ICONINFO info = {};
    // Fails for a destroyed icon, which is how the tests see that the closing released it.
    if (!GetIconInfo(icon, &info)) return {false, 0, 0};
    BITMAP bits = {};
    // A monochrome icon has no colour bitmap; its mask bitmap then holds two masks, one above the
    // other. An icon 16 high has 32 rows there, hence the halving below.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bits), &bits);
    // GetIconInfo creates these bitmaps for the caller. Left alone, they would add to the object
    // counts the closing test compares.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return {true, bits.bmWidth, info.hbmColor ? bits.bmHeight : bits.bmHeight / 2};
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bits = {};
    if (!GetObjectW(bitmap, sizeof(bits), &bits)) return {0, 0};
    return {bits.bmWidth, bits.bmHeight};
}

void ClickOk(HWND d) { Click(d, IDOK); }
void PressEnter(HWND d) { PostKey(GetDlgItem(d, IDC_SECOND_EDIT), VK_RETURN); }

// What the closed dialog answers to WM_GETICON as it is destroyed: it must
// name no icon the closing has already destroyed.
struct IconsAtDestroy {
    // Null until the callback knows the window, so the hook matches nothing before that.
    HWND dialog = nullptr;
    bool seen = false;
    HICON small = nullptr, big = nullptr;
} AtDestroy;

LRESULT CALLBACK AskIconsAtDestroy(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // During WM_DESTROY the window still exists and can answer messages, which makes this the last
    // useful moment to ask for its icons.
    if (code == HC_ACTION && call->message == WM_DESTROY && call->hwnd == AtDestroy.dialog) {
        AtDestroy.seen = true;
        // WM_GETICON does not meet the condition above, so asking from within the hook cannot set
        // it off again.
        AtDestroy.small = reinterpret_cast<HICON>(SendMessageW(call->hwnd, WM_GETICON, ICON_SMALL, 0));
        AtDestroy.big = reinterpret_cast<HICON>(SendMessageW(call->hwnd, WM_GETICON, ICON_BIG, 0));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Otherwise gtest would print the parameter as raw bytes, with addresses that can change from run
// to run.
void PrintTo(const ClosingWay& way, std::ostream* os) { *os << way.name; }

// Every way of closing, opened again and again; the ways run side by side,
// each in a program of its own.
class DialogClosing : public DialogTest, public testing::WithParamInterface<ClosingWay> {};

// Opens and closes the dialog twenty times in one way. Each round checks the known handles one by
// one; the object counts before and after catch whatever has no handle here.
TEST_P(DialogClosing, ReleasesWhatTheOpeningMade) {
    const ClosingWay& way = GetParam();
    Start();
    // Counted after Start, so that what init created is in both numbers and does not look like a
    // loss.
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    // One object left behind per opening would show as a difference of 20, too much to be mistaken
    // for chance.
    constexpr int kOpenings = 20;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, AskIconsAtDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (int opening = 0; opening < kOpenings; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        Opened o{};
        IconSize icon{};
        SIZE banner{};
        // Without the reset, the answers of the previous round could pass for those of this one.
        AtDestroy = IconsAtDestroy{};
        ASSERT_TRUE(RunDialog(plugin, [&](HWND d) {
            o = ObjectsOf(d);
            icon = SizeOf(o.icon);
            banner = BitmapSize(o.banner);
            // Has to be set before the closing begins, or WM_DESTROY could go by unmatched.
            AtDestroy.dialog = d;
            way.close(d);
        }));
        // Shows that the hook did ask; the null icons below would otherwise just be the initial
        // values.
        EXPECT_TRUE(AtDestroy.seen);
        EXPECT_EQ(AtDestroy.small, nullptr) << "WM_GETICON names the destroyed icon";
        EXPECT_EQ(AtDestroy.big, nullptr);
        ASSERT_TRUE(icon.alive) << "the small icon is set";
        EXPECT_EQ(icon.width, 16);
        EXPECT_EQ(icon.height, 16);
        EXPECT_EQ(banner.cx, 278);
        EXPECT_EQ(banner.cy, 52);
        // The handles are only probes by now, and each query must report that its object is gone.
        EXPECT_FALSE(SizeOf(o.icon).alive) << "icon destroyed";
        EXPECT_EQ(GetObjectType(o.banner), 0u) << "banner deleted";
        EXPECT_EQ(GetObjectType(o.titleFont), 0u);
        EXPECT_EQ(GetObjectType(o.makerFont), 0u);
        EXPECT_EQ(GetObjectType(o.enableFont), 0u);
        // One bad round is enough, since the others would most likely repeat the same failures.
        if (HasFailure()) break;
    }
    // Removed before the second count: a hook is a user object too, and this one was set after the
    // first count.
    UnhookWindowsHookEx(hook);
    // Wine's GetGuiResources answers 0; Windows counts the objects.
    RecordProperty("gdi_objects_before", static_cast<int>(gdiBefore));
    RecordProperty("user_objects_before", static_cast<int>(userBefore));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore);
}

const ClosingWay kClosingWays[] = {
    {"OK", ClickOk},
    {"Enter", PressEnter},
    {"Cancel", ClickCancel},
    {"Esc", PressEsc},
    {"CloseBox", UseCloseBox},
};

// The names become part of the test names, where spaces are not allowed; hence CloseBox here and
// "close box" in the other table.
INSTANTIATE_TEST_SUITE_P(Ways, DialogClosing, testing::ValuesIn(kClosingWays),
                         [](const testing::TestParamInfo<ClosingWay>& each) { return each.param.name; });

// --- Language modules ---------------------------------------------------------------

// The last-write time of the plug-in's file as the date line shows it in UTC.
std::wstring FileTimeFields(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    SYSTEMTIME t = {};
    // The placeholder matches no date line, so a file time that cannot be read fails the
    // comparison instead of slipping through.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToSystemTime(&data.ftLastWriteTime, &t))
        return L"<no file time>";
    wchar_t text[64];
    // Day before month, with each field zero-padded: five past seven begins 07:05.
    swprintf(text, 64, L"%02u:%02u:%02u %02u/%02u/%04u", t.wHour, t.wMinute, t.wSecond, t.wDay, t.wMonth,
             t.wYear);
    return text;
}

TEST_F(DialogTest, HeaderLinesShowNameVersionMakerAndBuildDate) {
    struct Case {
        const wchar_t* language;
        std::wstring title, maker, datePrefix;
    };
    // With the partial module the maker line is empty, not filled in from the plug-in's own
    // English text, while title and date still follow the module.
    const Case cases[] = {
        {nullptr, L"Winamp Quindle Module v1.2.0.0", L"Made by The Quindle developers", L"Build date: "},
        {L"dialog_full", L"Winamp Quindle Module, version 1.2.0.0", L"Réalisé par The Quindle developers",
         L"Compilé le "},
        {L"dialog_partial", L"Winamp Quindle Module, version 1.2.0.0", L"", L"Compilé le "},
    };
    // Taken from the plug-in's file, not the language module's, so all the cases expect the same
    // time behind different prefixes.
    const std::wstring fields = FileTimeFields(LoadedPlugin::DefaultPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? Narrow(c.language) : std::string("own module"));
        PlayerHost player;
        LoadedPlugin instance;
        StartIn(player, instance, c.language);
        std::wstring title, maker, date;
        RunDialog(instance, [&](HWND d) {
            title = ItemText(d, IDC_TITLE);
            maker = ItemText(d, IDC_MAKER);
            date = ItemText(d, IDC_BUILD_DATE);
            Click(d, IDCANCEL);
        });
        instance.Quit();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(maker, c.maker);
        EXPECT_EQ(date, c.datePrefix + fields);
    }
}


// Opens the dialog with and without a language module: the wording must change with the module
// while the icon and the banner keep their sizes.
TEST_F(DialogTest, TemplateAndWordingComeFromTheLanguageModule) {
    struct Case {
        const wchar_t* language;
        std::wstring caption, enable, cancel;
    };
    // Without a module the plug-in's own template is shown, whose Cancel button has a Russian
    // caption.
    const Case cases[] = {
        {nullptr, L"Winamp Quindle: Preferences", L"Enable plugin Winamp Quindle", L"Отмена"},
        {L"dialog_full", L"Winamp Quindle : réglages", L"Activer Winamp Quindle", L"Annuler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? Narrow(c.language) : std::string("own module"));
        PlayerHost player;
        LoadedPlugin instance;
        StartIn(player, instance, c.language);
        std::wstring caption, enable, cancel;
        IconSize icon{};
        SIZE banner{};
        RunDialog(instance, [&](HWND d) {
            caption = WindowText(d);
            enable = ItemText(d, IDC_ENABLE);
            cancel = ItemText(d, IDCANCEL);
            // Measured while the dialog is open, since closing it destroys both pictures.
            const Opened o = ObjectsOf(d);
            icon = SizeOf(o.icon);
            banner = BitmapSize(o.banner);
            Click(d, IDCANCEL);
        });
        instance.Quit();
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(enable, c.enable);
        EXPECT_EQ(cancel, c.cancel);
        // The language module carries no pictures: these are the plug-in's own.
        EXPECT_TRUE(icon.alive);
        EXPECT_EQ(icon.width, 16);
        EXPECT_EQ(banner.cx, 278);
        EXPECT_EQ(banner.cy, 52);
    }
}

TEST_F(DialogTest, TemplateLackingControlsStoresZeroForWhatItLacks) {
    // The template has the two boxes, the timer edit without its up-down and
    // the rules "from position" and "from random" only.
    struct Case {
        const char* name;
        // The id of the rule button to press, or 0 to press none.
        int clickRule;
        std::string after;
    };
    // The missing controls turn the hot key, the 30 seconds, the position 40 and the second 50
    // into 0. Stored rule 2 has no button here, so none is checked and 2 stays until a button that
    // is present gets selected.
    const Case cases[] = {
        {"no present rule selected: the rule is kept", 0, ConfigText({{"EnableQuindle", 1}, {"EnableTimer", 1},
                                                                      {"PlayType", 2}})},
        {"a present rule selected", IDC_FROM_RANDOM, ConfigText({{"EnableQuindle", 1}, {"EnableTimer", 1},
                                                                 {"PlayType", 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(ConfigText({{"EnableQuindle", 1}, {"HotKey", kCtrlAlt | 'P'}, {"EnableTimer", 1},
                                  {"TimerValue", 30}, {"PlayType", 2}, {"PlayPos", 40}, {"PlaySec", 50}}));
        PlayerHost player;
        LoadedPlugin instance;
        StartIn(player, instance, L"dialog_partial");
        // Makes sure that init took the key, so that finding it free after OK is the dialog's
        // doing.
        ASSERT_EQ(HotKeyClaim('P'), 1409u);
        std::wstring caption;
        int enable = -1, timer = -1;
        EXPECT_TRUE(RunDialog(instance, [&](HWND d) {
            caption = WindowText(d);
            enable = static_cast<int>(Item(d, IDC_ENABLE, BM_GETCHECK));
            timer = static_cast<int>(Item(d, IDC_TIMER_ENABLE, BM_GETCHECK));
            if (c.clickRule) Click(d, c.clickRule);
            Click(d, IDOK);
        }));
        // Proves that the reduced template was opened; with the plug-in's full one the zeros below
        // would mean something else.
        EXPECT_EQ(caption, L"Quindle : réglages abrégés");
        EXPECT_EQ(enable, BST_CHECKED);
        EXPECT_EQ(timer, BST_CHECKED);
        EXPECT_EQ(Settings(), c.after);
        EXPECT_EQ(HotKeyClaim('P'), 0u) << "no hot key control: hot key 0, the old one given up";
        instance.Quit();
    }
}

}  // namespace
