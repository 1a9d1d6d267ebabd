// The hot-key box as the keyboard meets it: real key presses (SendInput) into
// the dialog that `config` opens. What the plug-in registers is seen in its
// calls of RegisterHotKey and UnregisterHotKey, from outside (the platform
// refuses a combination that is taken) and by pressing the keys.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "hotkey_calls.h"
#include "player_folder.h"
#include "player_host.h"
#include "resource.h"

namespace {

constexpr int kToggleId = 51;
constexpr int kCtrlAlt = (HOTKEYF_CONTROL | HOTKEYF_ALT) << 8;
constexpr UINT kModCtrlAlt = MOD_CONTROL | MOD_ALT;
// Enough for the platform to deliver a few key presses.
constexpr DWORD kKeysMs = 300;

// The calls expected, each on the plug-in's hidden window, which a case
// takes as null (HotKeys below).
HotKeyCall Registered(UINT modifiers, UINT key) { return {true, nullptr, kToggleId, modifiers, key, TRUE}; }
HotKeyCall Unregistered(BOOL result = TRUE) { return {false, nullptr, kToggleId, 0, 0, result}; }

// The calls recorded, each made on the hidden window: null there.
std::vector<HotKeyCall> HotKeys(std::vector<HotKeyCall> calls) {
    for (HotKeyCall& call : calls) {
        EXPECT_EQ(call.window, HiddenWindow());
        call.window = nullptr;
    }
    return calls;
}

std::string Config(int enable, int hotKey) {
    return ConfigText({{"EnableQuindle", enable}, {"HotKey", hotKey}, {"PlayType", 2}, {"PlaySec", 30}});
}

// The answer to RegisterHotKey for the combination by another window: 0
// when it was free (and it is given back at once), else the error.
DWORD Claim(UINT modifiers, UINT key) { return TryRegisterHotKey(modifiers, key); }
constexpr DWORD kTaken = ERROR_HOTKEY_ALREADY_REGISTERED;

// A player with the plug-in started from its settings, its hot-key calls recorded.
class KeyboardPlayer {
public:
    KeyboardPlayer(int enable, int hotKey) {
        folder.Tell(host);
        host.tracks = {200000};
        EXPECT_TRUE(folder.WriteSettings(Config(enable, hotKey)));
        EXPECT_TRUE(plugin.Loaded());
        if (!plugin.Loaded()) return;
        EXPECT_TRUE(RecordHotKeyCalls(plugin.module));
        plugin.Init(host.Window());
        started = true;
    }
    ~KeyboardPlayer() {
        if (started) plugin.Quit();
    }
    KeyboardPlayer(const KeyboardPlayer&) = delete;
    KeyboardPlayer& operator=(const KeyboardPlayer&) = delete;

    bool Configure(const std::function<void(HWND dialog)>& action) { return RunDialog(plugin, action); }
    std::string Settings() const { return folder.SettingsText(); }

    // Whether a track start makes the player jump: the plug-in is on.
    bool On() {
        host.ClearRecords();
        host.StartTrack(0);
        return host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size() == 1;
    }
    // Keys pressed while the player's own loop runs.
    void PressOutside(const std::vector<WORD>& keys) {
        EXPECT_TRUE(PressKeys(keys));
        host.PumpFor(kKeysMs);
    }

    PlayerFolder folder;
    PlayerHost host;
    LoadedPlugin plugin;
    bool started = false;
};

// Focus to the hot-key box, as the dialog moves it.
void FocusHotKeyBox(HWND d) { SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_HOTKEY)), TRUE); }
void Type(HWND d, const std::vector<WORD>& keys) {
    EXPECT_TRUE(PressKeys(keys));
    PumpDialog(d, kKeysMs);
}
int Box(HWND d) { return static_cast<int>(Item(d, IDC_HOTKEY, HKM_GETHOTKEY)); }

// --- What the box takes from the keyboard ----------------------------------------

TEST(HotKeyBox, TypedWithoutCtrlOrAltTheBoxGivesCtrlAlt) {
    struct Case {
        const char* name;
        std::vector<WORD> keys;
        int box;           // what the box shows, and OK stores
        UINT modifiers;    // what OK registers
        UINT key;
    };
    const Case cases[] = {
        {"A", {'A'}, kCtrlAlt | 'A', kModCtrlAlt, 'A'},
        {"Shift+A", {VK_SHIFT, 'A'}, kCtrlAlt | 'A', kModCtrlAlt, 'A'},
        {"F5", {VK_F5}, kCtrlAlt | VK_F5, kModCtrlAlt, VK_F5},
        {"Shift+F5", {VK_SHIFT, VK_F5}, kCtrlAlt | VK_F5, kModCtrlAlt, VK_F5},
        // Ctrl or Alt in the combination: taken as typed.
        {"Ctrl+K", {VK_CONTROL, 'K'}, (HOTKEYF_CONTROL << 8) | 'K', MOD_CONTROL, 'K'},
        {"Alt+K", {VK_MENU, 'K'}, (HOTKEYF_ALT << 8) | 'K', MOD_ALT, 'K'},
        {"Ctrl+Shift+K", {VK_CONTROL, VK_SHIFT, 'K'}, ((HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8) | 'K',
         MOD_CONTROL | MOD_SHIFT, 'K'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardPlayer player(1, kCtrlAlt | 'Q');
        int shown = -1;
        bool closed = false;
        EXPECT_TRUE(player.Configure([&](HWND d) {
            FocusHotKeyBox(d);
            Type(d, c.keys);
            shown = Box(d);
            Type(d, {VK_RETURN});  // OK
            closed = !IsWindowVisible(d);
        }));
        EXPECT_TRUE(closed) << "Enter is OK";
        EXPECT_EQ(shown, c.box);
        EXPECT_EQ(player.Settings(), Config(1, c.box));
        ASSERT_FALSE(HotKeys(HotKeyCalls).empty());
        EXPECT_EQ(HotKeys(HotKeyCalls).back(), Registered(c.modifiers, c.key));
        EXPECT_EQ(Claim(c.modifiers, c.key), kTaken);
        EXPECT_EQ(Claim(0, c.key), 0u) << "the bare key stays free";
        EXPECT_EQ(Claim(kModCtrlAlt, 'Q'), 0u) << "the old key is given up";
    }
}

TEST(HotKeyBox, BareKeyTypedAndOkLeavesThatKeyToOtherPrograms) {
    KeyboardPlayer player(1, kCtrlAlt | 'Q');
    player.Configure([&](HWND d) {
        FocusHotKeyBox(d);
        Type(d, {'A'});
        Type(d, {VK_RETURN});
    });
    ASSERT_TRUE(player.On());
    player.PressOutside({'A'});
    EXPECT_TRUE(player.On()) << "a plain A does not toggle";
    player.PressOutside({VK_CONTROL, VK_MENU, 'A'});
    EXPECT_FALSE(player.On()) << "Ctrl+Alt+A does";
}

// A hand-edited file may hold any key: it is shown, and OK without a change keeps it.
TEST(HotKeyBox, StoredKeyWithoutCtrlOrAltIsShownAndKept) {
    struct Case {
        const char* name;
        int hotKey;
        UINT modifiers, key;
    };
    const Case cases[] = {
        {"A", 'A', 0, 'A'},
        {"Shift+F5", (HOTKEYF_SHIFT << 8) | VK_F5, MOD_SHIFT, VK_F5},
        {"F5 marked extended", (HOTKEYF_EXT << 8) | VK_F5, 0, VK_F5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardPlayer player(1, c.hotKey);
        ASSERT_EQ(HotKeys(HotKeyCalls), std::vector<HotKeyCall>{Registered(c.modifiers, c.key)});
        int shown = -1;
        player.Configure([&](HWND d) {
            shown = Box(d);
            Click(d, IDOK);
        });
        EXPECT_EQ(shown, c.hotKey);
        EXPECT_EQ(player.Settings(), Config(1, c.hotKey));
        EXPECT_EQ(HotKeys(HotKeyCalls).back(), Registered(c.modifiers, c.key));
        EXPECT_EQ(Claim(c.modifiers, c.key), kTaken);
    }
}

// --- The plug-in's own hot key, typed into its own box ---------------------------

TEST(HotKeyBox, HotKeyTogglesWhileTheDialogIsOpenAndTheFocusElsewhere) {
    KeyboardPlayer player(1, kCtrlAlt | 'Q');
    bool onAtFirst = false, offAfterPress = true, onAfterSecond = false;
    HWND focus = nullptr;
    player.Configure([&](HWND d) {
        focus = GetFocus();
        onAtFirst = player.On();
        Type(d, {VK_CONTROL, VK_MENU, 'Q'});
        offAfterPress = player.On();
        Type(d, {VK_CONTROL, VK_MENU, 'Q'});
        onAfterSecond = player.On();
        Click(d, IDCANCEL);
    });
    EXPECT_NE(focus, nullptr);
    EXPECT_TRUE(onAtFirst);
    EXPECT_FALSE(offAfterPress);
    EXPECT_TRUE(onAfterSecond);
    EXPECT_EQ(HotKeys(HotKeyCalls), std::vector<HotKeyCall>{Registered(kModCtrlAlt, 'Q')}) << "never given up";
}

TEST(HotKeyBox, BoxWithTheFocusTakesTheHotKeyItself) {
    KeyboardPlayer player(1, kCtrlAlt | 'Q');
    DWORD claimWhileFocused = 0, claimAfterLeaving = 0;
    int shown = 0;
    bool onAfterPress = false;
    std::vector<HotKeyCall> whileFocused, afterLeaving;
    player.Configure([&](HWND d) {
        HotKeyCalls.clear();
        FocusHotKeyBox(d);
        whileFocused = HotKeys(HotKeyCalls);
        claimWhileFocused = Claim(kModCtrlAlt, 'Q');
        Type(d, {VK_BACK});
        Type(d, {VK_CONTROL, VK_MENU, 'Q'});
        shown = Box(d);
        onAfterPress = player.On();
        HotKeyCalls.clear();
        Type(d, {VK_TAB});  // on to the next control
        afterLeaving = HotKeys(HotKeyCalls);
        claimAfterLeaving = Claim(kModCtrlAlt, 'Q');
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(whileFocused, std::vector<HotKeyCall>{Unregistered()});
    EXPECT_EQ(claimWhileFocused, 0u) << "free while the box has the focus";
    EXPECT_EQ(shown, kCtrlAlt | 'Q');
    EXPECT_TRUE(onAfterPress) << "the press went to the box, not to the toggle";
    EXPECT_EQ(afterLeaving, std::vector<HotKeyCall>{Registered(kModCtrlAlt, 'Q')});
    EXPECT_EQ(claimAfterLeaving, kTaken);
}

// The focus in the box as the dialog closes: OK registers what the box
// holds; every other way out leaves the old key registered as it was.
TEST(HotKeyBox, ClosingFromTheBoxLeavesTheOldKeyOrRegistersTheNew) {
    struct Case {
        const char* name;
        void (*close)(HWND);
        bool ok;
    };
    const Case cases[] = {
        {"OK by Enter", [](HWND d) { Type(d, {VK_RETURN}); }, true},
        {"Esc", [](HWND d) { Type(d, {VK_ESCAPE}); }, false},
        {"Cancel", [](HWND d) { Click(d, IDCANCEL); }, false},
        {"close box", [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
        {"destroyed", [](HWND d) { DestroyWindow(d); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardPlayer player(1, kCtrlAlt | 'Q');
        HWND focusAtClose = nullptr;
        EXPECT_TRUE(player.Configure([&](HWND d) {
            FocusHotKeyBox(d);
            Type(d, {VK_CONTROL, VK_MENU, 'W'});
            focusAtClose = GetFocus();
            HotKeyCalls.clear();
            c.close(d);
        }));
        EXPECT_EQ(FindOpenDialog(), nullptr);
        const std::vector<HotKeyCall> expected =
            c.ok ? std::vector<HotKeyCall>{Unregistered(FALSE), Registered(kModCtrlAlt, 'W')}
                 : std::vector<HotKeyCall>{Registered(kModCtrlAlt, 'Q')};
        EXPECT_EQ(HotKeys(HotKeyCalls), expected);
        EXPECT_EQ(Claim(kModCtrlAlt, 'W'), c.ok ? kTaken : 0u);
        EXPECT_EQ(Claim(kModCtrlAlt, 'Q'), c.ok ? 0u : kTaken);
        EXPECT_EQ(player.Settings(), Config(1, kCtrlAlt | (c.ok ? 'W' : 'Q')));
        EXPECT_NE(focusAtClose, nullptr);
        // The key the plug-in holds now toggles.
        ASSERT_TRUE(player.On());
        player.PressOutside({VK_CONTROL, VK_MENU, static_cast<WORD>(c.ok ? 'W' : 'Q')});
        EXPECT_FALSE(player.On());
    }
}

// The focus into the box and out, twice: what the plug-in holds is given up
// and taken back each time, and only that; a key another program holds is
// not taken up on the way out.
TEST(HotKeyBox, FocusLeavesTheRegistrationAsItWas) {
    struct Case {
        const char* name;
        int hotKey;
        bool heldElsewhere;
        std::vector<HotKeyCall> calls;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Q",
         kCtrlAlt | 'Q',
         false,
         {Unregistered(), Registered(kModCtrlAlt, 'Q'), Unregistered(), Registered(kModCtrlAlt, 'Q')}},
        // The platform registers key code 0 like any other.
        {"no hot key", 0, false, {Unregistered(), Registered(0, 0), Unregistered(), Registered(0, 0)}},
        {"held by another window", kCtrlAlt | 'Q', true, {Unregistered(FALSE), Unregistered(FALSE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.heldElsewhere) {
            ASSERT_TRUE(RegisterHotKey(nullptr, 7, kModCtrlAlt, 'Q'));
        }
        KeyboardPlayer player(1, c.hotKey);
        std::vector<HotKeyCall> whileOpen;
        player.Configure([&](HWND d) {
            HotKeyCalls.clear();
            FocusHotKeyBox(d);
            Type(d, {VK_TAB});
            FocusHotKeyBox(d);
            Click(d, IDCANCEL);  // the click takes the focus to the button
            whileOpen = HotKeys(HotKeyCalls);
        });
        EXPECT_EQ(whileOpen, c.calls);
        if (c.heldElsewhere) {
            EXPECT_TRUE(UnregisterHotKey(nullptr, 7)) << "the other holder keeps it throughout";
        }
    }
}

}  // namespace
