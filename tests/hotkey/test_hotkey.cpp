// The hot key as the player meets it: a hidden window registers the
// combination from the settings file, WM_HOTKEY 51 switches the plug-in on
// and off, and quit removes key, window and class. What the plug-in
// registered is seen from outside: the platform refuses the same
// combination to anyone else.
#include <gtest/gtest.h>

#include <string>

#include "player_host.h"

namespace {

constexpr int kToggleId = 51;
constexpr UINT kAllModifiers[] = {0,
                                  MOD_ALT,
                                  MOD_CONTROL,
                                  MOD_SHIFT,
                                  MOD_ALT | MOD_CONTROL,
                                  MOD_ALT | MOD_SHIFT,
                                  MOD_CONTROL | MOD_SHIFT,
                                  MOD_ALT | MOD_CONTROL | MOD_SHIFT};

class HotKey : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW((settings / L"Plugins").c_str(), nullptr));
        host.iniDirectory = WideToAnsi(settings.Path());
        host.tracks = {200000, 200000, 200000};
    }

    std::wstring SettingsFile() const { return settings / L"Plugins\\gen_quindle.ini"; }

    void WriteSettings(int enable, int hotKey, int enableTimer = 0, int timerValue = 0) {
        const std::string text = "[gen_quindle_config]\r\nEnableQuindle=" + std::to_string(enable) +
                                 "\r\nHotKey=" + std::to_string(hotKey) +
                                 "\r\nEnableTimer=" + std::to_string(enableTimer) +
                                 "\r\nTimerValue=" + std::to_string(timerValue) +
                                 "\r\nPlayType=2\r\nPlayPos=0\r\nPlaySec=30\r\n";
        ASSERT_TRUE(WriteFileBytes(SettingsFile(), text));
    }

    // Whether a track start makes the player jump: the plug-in is on.
    bool JumpsAtTrackStart() {
        host.ClearRecords();
        host.StartTrack(0);
        return host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size() == 1;
    }

    LRESULT Press(WPARAM id) { return SendMessageW(HiddenWindow(), WM_HOTKEY, id, 0); }

    size_t TimerTicks() const {
        size_t ticks = 0;
        for (const HostRecord& r : host.RecordsOf(WM_WA_IPC, IPC_GETOUTPUTTIME))
            if (r.fromOtherThread && r.wParam == OUTPUT_TIME_POSITION) ++ticks;
        return ticks;
    }

    TempDirectory settings;
    PlayerHost host;
};

TEST_F(HotKey, SettingBecomesExactlyThisCombinationUntilQuit) {
    struct TCase {
        int hotKey;
        UINT modifiers;
        UINT key;
    };
    const TCase cases[] = {
        {0x651, MOD_CONTROL | MOD_ALT, 'Q'},  // HOTKEYF_CONTROL | HOTKEYF_ALT
        {0x174, MOD_SHIFT, VK_F5},            // HOTKEYF_SHIFT
        {0x874, 0, VK_F5},                    // HOTKEYF_EXT adds no modifier
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "HotKey 0x" << std::hex << c.hotKey);
        WriteSettings(1, c.hotKey);
        LoadedPlugin plugin;
        ASSERT_TRUE(plugin.Loaded());
        plugin.Init(host.Window());
        for (UINT modifiers : kAllModifiers) {
            SCOPED_TRACE(testing::Message() << "modifiers " << modifiers);
            const DWORD expected = modifiers == c.modifiers ? ERROR_HOTKEY_ALREADY_REGISTERED : 0;
            EXPECT_EQ(TryRegisterHotKey(modifiers, c.key), expected);
        }
        plugin.Quit();
        EXPECT_EQ(TryRegisterHotKey(c.modifiers, c.key), 0u);
    }
}

TEST_F(HotKey, EachPressFlipsTheSwitch) {
    struct TCase {
        int stored;
        bool on[3];  // at start, after one press, after two
    };
    const TCase cases[] = {
        {1, {true, false, true}},
        {0, {false, true, false}},
        {2, {true, true, true}},  // a hand-edited 2 becomes 3, then 2 again: on throughout
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "EnableQuindle " << c.stored);
        WriteSettings(c.stored, 0x651);
        LoadedPlugin plugin;
        plugin.Init(host.Window());
        ASSERT_NE(HiddenWindow(), nullptr);
        EXPECT_EQ(JumpsAtTrackStart(), c.on[0]);
        EXPECT_EQ(Press(kToggleId), 0);
        EXPECT_EQ(JumpsAtTrackStart(), c.on[1]);
        EXPECT_EQ(Press(kToggleId), 0);
        EXPECT_EQ(JumpsAtTrackStart(), c.on[2]);
        plugin.Quit();
    }
}

TEST_F(HotKey, OnlyTheLowWordFiftyOneToggles) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    for (WPARAM other : {WPARAM(52), WPARAM(0), WPARAM(0x3300)}) {
        EXPECT_EQ(Press(other), 0);
        EXPECT_TRUE(JumpsAtTrackStart()) << "identifier " << other;
    }
    Press(0x10033);
    EXPECT_FALSE(JumpsAtTrackStart());
    plugin.Quit();
}

TEST_F(HotKey, SwitchingOffStopsTheTimerAndSwitchingOnStartsNone) {
    WriteSettings(1, 0x651, 1, 100);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    host.StartTrack(0);
    ASSERT_TRUE(host.PumpUntil([&] { return TimerTicks() >= 1; }, 3000));

    Press(kToggleId);  // off
    host.ClearRecords();
    host.PumpFor(2300);
    EXPECT_EQ(TimerTicks(), 0u);
    EXPECT_TRUE(host.playing);  // the track plays on
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON4).empty());
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON5).empty());

    Press(kToggleId);  // on again: nothing until the next track start
    host.PumpFor(1500);
    EXPECT_EQ(TimerTicks(), 0u);
    EXPECT_TRUE(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).empty());
    plugin.Quit();
}

TEST_F(HotKey, ToggleWritesNothing) {
    WriteSettings(1, 0x651);
    std::string before;
    ASSERT_TRUE(ReadFileBytes(SettingsFile(), before));
    WIN32_FILE_ATTRIBUTE_DATA timesBefore = {};
    GetFileAttributesExW(SettingsFile().c_str(), GetFileExInfoStandard, &timesBefore);
    {
        LoadedPlugin plugin;
        plugin.Init(host.Window());
        for (int i = 0; i < 3; ++i) Press(kToggleId);
        plugin.Quit();
    }
    std::string after;
    ASSERT_TRUE(ReadFileBytes(SettingsFile(), after));
    EXPECT_EQ(after, before);
    WIN32_FILE_ATTRIBUTE_DATA timesAfter = {};
    GetFileAttributesExW(SettingsFile().c_str(), GetFileExInfoStandard, &timesAfter);
    EXPECT_EQ(CompareFileTime(&timesAfter.ftLastWriteTime, &timesBefore.ftLastWriteTime), 0);
}

TEST_F(HotKey, KeyPressTogglesThroughThePlayersMessageLoop) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    ASSERT_TRUE(JumpsAtTrackStart());
    INPUT keys[6] = {};
    const WORD sequence[6] = {VK_CONTROL, VK_MENU, 'Q', 'Q', VK_MENU, VK_CONTROL};
    for (int i = 0; i < 6; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i];
        keys[i].ki.dwFlags = i < 3 ? 0 : KEYEVENTF_KEYUP;
    }
    ASSERT_EQ(SendInput(6, keys, sizeof(INPUT)), 6u);
    host.PumpFor(300);
    EXPECT_FALSE(JumpsAtTrackStart());
    plugin.Quit();
}

TEST_F(HotKey, ClassAlreadyRegisteredMeansNoWindowButTheRestWorks) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;
    ASSERT_NE(RegisterHiddenWindowClass(plugin.module), 0);
    plugin.Init(host.Window());
    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_EQ(TryRegisterHotKey(MOD_CONTROL | MOD_ALT, 'Q'), 0u);
    EXPECT_TRUE(JumpsAtTrackStart());
    plugin.Quit();
    EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
}

TEST_F(HotKey, CombinationHeldElsewhereLeavesTheRestWorking) {
    WriteSettings(1, 0x651);
    ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_ALT, 'Q'));
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    ASSERT_NE(HiddenWindow(), nullptr);
    EXPECT_TRUE(JumpsAtTrackStart());
    Press(kToggleId);
    EXPECT_FALSE(JumpsAtTrackStart());
    plugin.Quit();
    EXPECT_EQ(HiddenWindow(), nullptr);
    // Quit gave back only its own registration, not the other holder's.
    EXPECT_EQ(TryRegisterHotKey(MOD_CONTROL | MOD_ALT, 'Q'), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    UnregisterHotKey(nullptr, 7);
}

TEST_F(HotKey, QuitLeavesNoWindowNoClassNoKey) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    const HWND hidden = HiddenWindow();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetParent(hidden), nullptr);
    EXPECT_TRUE(HiddenWindowClassRegistered(plugin.module));
    // The destroy handling calls DestroyWindow, which sends WM_DESTROY back
    // to the same handling once more.
    plugin.Quit();
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
    EXPECT_EQ(TryRegisterHotKey(MOD_CONTROL | MOD_ALT, 'Q'), 0u);
    // The player's window still answers through its own procedure.
    EXPECT_EQ(SendMessageW(host.Window(), WM_USER, 7, 12345), EchoAnswer(WM_USER, 7, 12345));
}

TEST_F(HotKey, WindowDestroyedBeforeQuitIsNotTouchedAgain) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    const HWND hidden = HiddenWindow();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(SendMessageW(hidden, WM_DESTROY, 0, 0), 0);
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_TRUE(JumpsAtTrackStart());
    plugin.Quit();
    EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
}

}  // namespace
