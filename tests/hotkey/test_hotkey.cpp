// The hot key as the player meets it: a hidden window registers the
// combination from the settings file, WM_HOTKEY 51 switches the plug-in on
// and off, and quit removes key, window and class. What the plug-in
// registered is seen from outside: the platform refuses the same
// combination to anyone else.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "player_folder.h"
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
        folder.Tell(host);
        host.tracks = {200000, 200000, 200000};
    }

    // From second 30, the hot key and the timer as given.
    void WriteSettings(int enable, int hotKey, int enableTimer = 0, int timerValue = 0) {
        ASSERT_TRUE(folder.WriteSettings(ConfigText({{"EnableQuindle", enable}, {"HotKey", hotKey},
                                                     {"EnableTimer", enableTimer}, {"TimerValue", timerValue},
                                                     {"PlayType", 2}, {"PlaySec", 30}})));
    }

    // Whether a track start makes the player jump: the plug-in is on.
    bool JumpsAtTrackStart() {
        host.ClearRecords();
        host.StartTrack(0);
        return host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size() == 1;
    }

    LRESULT Press(WPARAM id) { return SendMessageW(HiddenWindow(), WM_HOTKEY, id, 0); }

    PlayerFolder folder;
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
        {129, {true, false, true}},  // only the low seven bits flip: 129 becomes 0, then 1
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
    ASSERT_TRUE(host.PumpUntil([&] { return host.Ticks() >= 1; }, 3000));

    Press(kToggleId);  // off
    host.ClearRecords();
    host.PumpFor(2300);
    EXPECT_EQ(host.Ticks(), 0u);
    EXPECT_TRUE(host.playing);  // the track plays on
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON4).empty());
    EXPECT_TRUE(host.Commands(WINAMP_BUTTON5).empty());

    Press(kToggleId);  // on again: nothing until the next track start
    host.PumpFor(1500);
    EXPECT_EQ(host.Ticks(), 0u);
    EXPECT_TRUE(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).empty());
    plugin.Quit();
}

TEST_F(HotKey, ToggleWritesNothing) {
    WriteSettings(1, 0x651);
    std::string before;
    ASSERT_TRUE(ReadFileBytes(folder.SettingsFile(), before));
    WIN32_FILE_ATTRIBUTE_DATA timesBefore = {};
    GetFileAttributesExW(folder.SettingsFile().c_str(), GetFileExInfoStandard, &timesBefore);
    {
        LoadedPlugin plugin;
        plugin.Init(host.Window());
        for (int i = 0; i < 3; ++i) Press(kToggleId);
        plugin.Quit();
    }
    std::string after;
    ASSERT_TRUE(ReadFileBytes(folder.SettingsFile(), after));
    EXPECT_EQ(after, before);
    WIN32_FILE_ATTRIBUTE_DATA timesAfter = {};
    GetFileAttributesExW(folder.SettingsFile().c_str(), GetFileExInfoStandard, &timesAfter);
    EXPECT_EQ(CompareFileTime(&timesAfter.ftLastWriteTime, &timesBefore.ftLastWriteTime), 0);
}

TEST_F(HotKey, KeyPressTogglesThroughThePlayersMessageLoop) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;
    plugin.Init(host.Window());
    ASSERT_TRUE(JumpsAtTrackStart());
    ASSERT_TRUE(PressKeys({VK_CONTROL, VK_MENU, 'Q'}));
    host.PumpFor(300);
    EXPECT_FALSE(JumpsAtTrackStart());
    plugin.Quit();
}

TEST_F(HotKey, ClassAlreadyRegisteredMeansNoWindowButTheRestWorks) {
    WriteSettings(1, 0x651);
    {
        LoadedPlugin plugin;
        ASSERT_NE(RegisterHiddenWindowClass(plugin.module), 0);
        EXPECT_EQ(plugin.Init(host.Window()), 0);
        EXPECT_EQ(HiddenWindow(), nullptr);
        EXPECT_FALSE(HotKeyTaken(MOD_CONTROL | MOD_ALT, 'Q'));
        EXPECT_TRUE(JumpsAtTrackStart());
        plugin.Quit();
        // The class under the plug-in's own instance goes at quit, whoever
        // made it, so that the next start can make its window.
        EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
        EXPECT_FALSE(HotKeyTaken(MOD_CONTROL | MOD_ALT, 'Q'));
    }
    LoadedPlugin next;  // the player's next run
    next.Init(host.Window());
    EXPECT_NE(HiddenWindow(), nullptr);
    EXPECT_TRUE(HotKeyTaken(MOD_CONTROL | MOD_ALT, 'Q'));
    next.Quit();
    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_FALSE(HotKeyTaken(MOD_CONTROL | MOD_ALT, 'Q'));
}

// Another process that holds a combination while it lives.
class HolderProcess {
public:
    HolderProcess(UINT modifiers, UINT key) {
        const std::wstring base = L"QuindleHolder" + std::to_wstring(GetCurrentProcessId());
        ready_ = CreateEventW(nullptr, TRUE, FALSE, (base + L"Ready").c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, (base + L"Release").c_str());
        std::wstring command = L"\"" + ProgramDirectory() + L"\\hotkey_holder.exe\" " + std::to_wstring(key) +
                               L" " + std::to_wstring(modifiers) + L" " + base + L"Ready " + base + L"Release";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != 0;
        if (started_) {
            CloseHandle(process_.hThread);
            started_ = WaitForSingleObject(ready_, 20000) == WAIT_OBJECT_0;
        }
    }
    ~HolderProcess() {
        Release();
        CloseHandle(ready_);
        CloseHandle(release_);
    }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;
    bool Started() const { return started_; }
    // Lets go of the key; returns the holder's exit code, 0 when it held the key.
    DWORD Release() {
        DWORD code = 99;
        if (process_.hProcess) {
            SetEvent(release_);
            WaitForSingleObject(process_.hProcess, 20000);
            GetExitCodeProcess(process_.hProcess, &code);
            CloseHandle(process_.hProcess);
            process_.hProcess = nullptr;
        }
        return code;
    }

private:
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

// The combination is someone else's before the plug-in starts.
struct HeldCase {
    const char* name;
    bool otherProcess;  // else this thread
    int hotKey;
    UINT modifiers;
    UINT key;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class CombinationHeldElsewhere : public HotKey, public testing::WithParamInterface<HeldCase> {};

TEST_P(CombinationHeldElsewhere, LeavesTheRestWorking) {
    const HeldCase& c = GetParam();
    ASSERT_FALSE(HotKeyTaken(c.modifiers, c.key));
    std::unique_ptr<HolderProcess> process;
    if (c.otherProcess) {
        process = std::make_unique<HolderProcess>(c.modifiers, c.key);
        ASSERT_TRUE(process->Started());
    } else {
        ASSERT_TRUE(RegisterHotKey(nullptr, 7, c.modifiers, c.key));
    }
    ASSERT_TRUE(HotKeyTaken(c.modifiers, c.key));
    WriteSettings(1, c.hotKey);
    LoadedPlugin plugin;
    EXPECT_EQ(plugin.Init(host.Window()), 0);
    ASSERT_NE(HiddenWindow(), nullptr);
    EXPECT_TRUE(JumpsAtTrackStart());
    Press(kToggleId);
    EXPECT_FALSE(JumpsAtTrackStart());
    plugin.Quit();
    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
    // Quit gave back only its own registration, not the other holder's.
    EXPECT_TRUE(HotKeyTaken(c.modifiers, c.key));
    if (process)
        EXPECT_EQ(process->Release(), 0u) << "the other process held the key throughout";
    else
        UnregisterHotKey(nullptr, 7);
    EXPECT_FALSE(HotKeyTaken(c.modifiers, c.key));
}

const HeldCase kHeldCases[] = {
    {"ByThisThread", false, 0x651, MOD_CONTROL | MOD_ALT, 'Q'},
    // Ctrl+Alt+Shift+F11: HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT with VK_F11.
    {"ByAnotherProcess", true, 0x77A, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F11},
};

INSTANTIATE_TEST_SUITE_P(Holders, CombinationHeldElsewhere, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<HeldCase>& each) { return each.param.name; });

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

// --- The player's floating-point state -----------------------------------------

unsigned short X87ControlWord() {
    unsigned short word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}
void SetX87ControlWord(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }
unsigned short X87StatusWord() {
    unsigned short word;
    __asm__ volatile("fnstsw %0" : "=m"(word));
    return word;
}

constexpr unsigned short kPlayersControlWord = 0x027F;  // 53-bit precision, to nearest, all masked
constexpr unsigned short kUpsetControlWord = 0x0C7F;    // 24-bit precision, toward zero
constexpr unsigned short kZeroDivideFlag = 0x0004;
int WindowsUpset = 0;
volatile double Zero = 0.0;
volatile double Quotient = 0.0;

// Stands in for a window creation that changes the control word and leaves a
// (masked) division by zero pending, as some platform code does.
LRESULT CALLBACK UpsetFloatingPoint(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        ++WindowsUpset;
        SetX87ControlWord(kUpsetControlWord);
        Quotient = 1.0 / Zero;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(HotKey, PlayersFloatingPointStateSurvivesTheWindowsCreation) {
    WriteSettings(1, 0x651);
    LoadedPlugin plugin;  // loaded first: only init is under test
    ASSERT_TRUE(plugin.Loaded());
    const unsigned short ownControlWord = X87ControlWord();
    HHOOK hook = SetWindowsHookExW(WH_CBT, UpsetFloatingPoint, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    WindowsUpset = 0;
    SetX87ControlWord(kPlayersControlWord);
    __asm__ volatile("fnclex");
    plugin.Init(host.Window());
    const unsigned short controlWord = X87ControlWord();
    const unsigned short statusWord = X87StatusWord();
    __asm__ volatile("fnclex");
    SetX87ControlWord(ownControlWord);
    UnhookWindowsHookEx(hook);

    EXPECT_EQ(WindowsUpset, 1);  // the hidden window, the one init creates
    EXPECT_NE(HiddenWindow(), nullptr);
    EXPECT_EQ(controlWord, kPlayersControlWord);
    EXPECT_EQ(statusWord & kZeroDivideFlag, 0);
    plugin.Quit();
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
