// Faults before init: the hot-key combination taken by another process, the
// window class already registered. The rest of the plug-in works, and quit
// leaves the platform as it found it.
#include <gtest/gtest.h>

#include "robust_support.h"

namespace {

// A combination that no other test uses, so that tests running alongside do not meet.
constexpr UINT kKey = VK_F11;
constexpr UINT kModifiers = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
const char kHotKeySetting[] = "1914";  // 0x077A: F11 with HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT

std::vector<std::pair<std::string, std::string>> HotKeySettings() {
    return {{"EnableQuindle", "1"}, {"HotKey", kHotKeySetting}, {"PlayType", "2"}, {"PlaySec", "5"}};
}

// The other process, holding the combination while it lives.
class Holder {
public:
    Holder() {
        const std::wstring base = L"QuindleHolder" + std::to_wstring(GetCurrentProcessId());
        ready_ = CreateEventW(nullptr, TRUE, FALSE, (base + L"Ready").c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, (base + L"Release").c_str());
        std::wstring command = L"\"" + ProgramDirectory() + L"\\hotkey_holder.exe\" " +
                               std::to_wstring(kKey) + L" " + std::to_wstring(kModifiers) + L" " +
                               base + L"Ready " + base + L"Release";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != 0;
        if (started_) {
            CloseHandle(process_.hThread);
            started_ = WaitForSingleObject(ready_, 20000) == WAIT_OBJECT_0;
        }
    }
    ~Holder() { Release(); }
    bool Started() const { return started_; }
    // Lets go of the key; returns the holder's exit code.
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

TEST(RobustFaults, HotKeyHeldByAnotherProcess) {
    ASSERT_FALSE(HotKeyTaken(kModifiers, kKey));
    Holder holder;
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(HotKeyTaken(kModifiers, kKey));

    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write(HotKeySettings());
    dir.Tell(host);
    LoadedPlugin plugin;
    EXPECT_EQ(plugin.Init(host.Window()), 0);
    EXPECT_NE(HiddenWindow(), nullptr);
    host.StartTrack(0);
    const std::vector<HostRecord> jumps = host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].wParam, 5000u);
    plugin.Quit();

    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
    EXPECT_TRUE(HotKeyTaken(kModifiers, kKey)) << "the other process still holds it";
    EXPECT_EQ(holder.Release(), 0u) << "the other process held the key throughout";
    EXPECT_FALSE(HotKeyTaken(kModifiers, kKey));
    plugin.Unload();
}

TEST(RobustFaults, WindowClassAlreadyRegistered) {
    PlayerHost host;
    host.tracks = {600000};
    SettingsDirectory dir;
    dir.Write(HotKeySettings());
    dir.Tell(host);
    LoadedPlugin plugin;
    ASSERT_NE(RegisterHiddenWindowClass(plugin.module), 0);

    EXPECT_EQ(plugin.Init(host.Window()), 0);
    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_FALSE(HotKeyTaken(kModifiers, kKey));
    host.StartTrack(0);
    ASSERT_EQ(host.RecordsOf(WM_WA_IPC, IPC_JUMPTOTIME).size(), 1u);
    plugin.Quit();
    // The class under the plug-in's own instance goes at quit, whoever made it,
    // so that the next start can make its window.
    EXPECT_FALSE(HiddenWindowClassRegistered(plugin.module));
    EXPECT_FALSE(HotKeyTaken(kModifiers, kKey));

    plugin.Unload();

    LoadedPlugin next;  // the player's next run
    next.Init(host.Window());
    EXPECT_NE(HiddenWindow(), nullptr);
    EXPECT_TRUE(HotKeyTaken(kModifiers, kKey));
    next.Quit();
    EXPECT_EQ(HiddenWindow(), nullptr);
    EXPECT_FALSE(HotKeyTaken(kModifiers, kKey));
}

}  // namespace
