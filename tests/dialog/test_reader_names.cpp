// The names a screen reader reads for the dialog's controls, asked for as a
// screen reader asks: AccessibleObjectFromWindow and get_accName, from a
// thread of its own (its own COM apartment), while the dialog that `config`
// opened runs. The player's thread may have COM already, in either mode.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "fixture_path.h"
#include "player_folder.h"
#include "player_host.h"
#include "resource.h"

namespace {

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// What get_accName answered for CHILDID_SELF; `none` for S_FALSE without a name.
struct Name {
    HRESULT result;
    std::wstring text;
    bool operator==(const Name& o) const { return result == o.result && text == o.text; }
};
const Name kNone = {S_FALSE, L""};
Name Named(const wchar_t* text) { return {S_OK, text}; }

void PrintTo(const Name& n, std::ostream* os) {
    *os << "0x" << std::hex << static_cast<unsigned long>(n.result) << std::dec << " \"" << Narrow(n.text) << "\"";
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

Name NameOf(IAccessible* object) {
    BSTR text = nullptr;
    const HRESULT result = object->get_accName(Self(), &text);
    Name name{result, text ? std::wstring(text, SysStringLen(text)) : L""};
    SysFreeString(text);
    return name;
}

// What else a screen reader reads of a control, which the platform's object gives.
struct Other {
    LONG role = 0;
    std::wstring value;
    RECT place = {};
    bool operator==(const Other& o) const {
        return role == o.role && value == o.value && EqualRect(&place, &o.place);
    }
};

void PrintTo(const Other& o, std::ostream* os) {
    *os << "role " << o.role << " value \"" << Narrow(o.value) << "\" at " << o.place.left << "," << o.place.top
        << " " << o.place.right << "x" << o.place.bottom;
}

Other OtherOf(IAccessible* object) {
    Other other;
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(Self(), &role)) && role.vt == VT_I4) other.role = role.lVal;
    BSTR value = nullptr;
    if (SUCCEEDED(object->get_accValue(Self(), &value)) && value) other.value = value;
    SysFreeString(value);
    object->accLocation(&other.place.left, &other.place.top, &other.place.right, &other.place.bottom, Self());
    return other;
}

// The controls that have no text of their own, in template order.
const int kInputControls[] = {IDC_HOTKEY,         IDC_TIMER_EDIT,     IDC_TIMER_SPIN, IDC_POSITION_TRACK,
                              IDC_POSITION_LABEL, IDC_SECOND_EDIT,    IDC_SECOND_SPIN};

struct Reading {
    std::vector<Name> names;
    std::vector<Other> others;
    // The platform's own objects for the same windows, made in this thread.
    std::vector<Other> platformOthers;
};

DWORD WINAPI ScreenReaderThread(void* read) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (*static_cast<const std::function<void()>*>(read))();
    CoUninitialize();
    return 0;
}

// Pumps the dialog's messages until `handle` is signalled (at most 20 s).
bool PumpUntil(HWND dialog, HANDLE handle) {
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT && GetTickCount() - start < 20000) PumpDialog(dialog, 20);
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

// A screen reader in a thread of its own: `read` runs there with COM started
// single-threaded, while this thread pumps the dialog's messages.
void AsScreenReader(HWND dialog, const std::function<void()>& read) {
    HANDLE thread = CreateThread(nullptr, 0, ScreenReaderThread, const_cast<std::function<void()>*>(&read), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(PumpUntil(dialog, thread)) << "the screen reader is still reading";
    CloseHandle(thread);
}

Reading ReadControls(HWND dialog) {
    Reading reading;
    AsScreenReader(dialog, [&] {
        for (int id : kInputControls) {
            const HWND control = GetDlgItem(dialog, id);
            IAccessible* object = nullptr;
            if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&object)))) {
                reading.names.push_back({E_FAIL, L"(no object)"});
                reading.others.push_back({});
                reading.platformOthers.push_back({});
                continue;
            }
            reading.names.push_back(NameOf(object));
            reading.others.push_back(OtherOf(object));
            object->Release();
            IAccessible* platforms = nullptr;
            CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&platforms));
            reading.platformOthers.push_back(platforms ? OtherOf(platforms) : Other{});
            if (platforms) platforms->Release();
        }
    });
    return reading;
}

class ReaderNames : public testing::Test {
protected:
    ReaderNames() { folder.Tell(host); }

    // A plug-in started with the language module `language` (of the set
    // `modules`), or none; its dialog opened and read.
    Reading Read(const wchar_t* language) {
        if (language) {
            host.languageDirectoryNull = false;
            host.languageDirectory = FixtureFolder(L"modules", language);
        }
        LoadedPlugin plugin;
        EXPECT_TRUE(plugin.Loaded());
        plugin.Init(host.Window());
        Reading reading;
        EXPECT_TRUE(RunDialog(plugin, [&](HWND d) {
            reading = ReadControls(d);
            Click(d, IDCANCEL);
        }));
        plugin.Quit();
        return reading;
    }

    PlayerFolder folder;
    PlayerHost host;
};

// The names of the seven controls from the four entries: an edit and its
// up-down (or the slider and its read-out) share one.
std::vector<Name> NamesOfAll(const wchar_t* hotKey, const wchar_t* seconds, const wchar_t* position,
                             const wchar_t* second) {
    return {Named(hotKey), Named(seconds), Named(seconds), Named(position), Named(position), Named(second),
            Named(second)};
}

TEST_F(ReaderNames, OwnDialogNamesItsControlsInEnglish) {
    const Reading reading = Read(nullptr);
    EXPECT_EQ(reading.names, NamesOfAll(L"On/off hot key", L"Seconds per track",
                                        L"Start percentage", L"Start second"));
    // Everything else is the platform's own answer: role, value, place.
    EXPECT_EQ(reading.others, reading.platformOthers);
    ASSERT_EQ(reading.others.size(), 7u);
    EXPECT_EQ(reading.others[1].role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(reading.others[1].value, L"0") << "the seconds to play, as the edit shows them";
    EXPECT_GT(reading.others[1].place.right, 0) << "a width";
}

TEST_F(ReaderNames, TranslationNamesItsControlsInItsLanguage) {
    const Reading reading = Read(L"de");
    EXPECT_EQ(reading.names,
              NamesOfAll(L"Tastenkürzel zum Ein- und Ausschalten des Plug-ins", L"Sekunden, die jeder Titel spielt",
                         L"Startposition in Prozent", L"Sekunde, ab der jeder Titel startet"));
    EXPECT_EQ(reading.others, reading.platformOthers);
}

// A translation without the names: the controls answer as they always have,
// with the names the platform gives them (Wine's: the text before them).
TEST_F(ReaderNames, TranslationWithoutNamesLeavesThePlatformsNames) {
    const Reading reading = Read(L"dialog_full");
    EXPECT_EQ(reading.names, (std::vector<Name>{kNone, Named(L"Activer/désactiver"), kNone, kNone,
                                                Named(L"Commencer la lecture"), Named(L"Commencer la lecture"),
                                                kNone}));
    EXPECT_EQ(reading.others, reading.platformOthers);
}

// COM on the player's thread, as the player may have started it before `config`.
struct PlayersCom {
    const char* name;
    bool playerHasCom;
    DWORD mode;
};
const PlayersCom kPlayersCom[] = {
    {"no COM", false, 0},
    {"single-threaded", true, DWORD{COINIT_APARTMENTTHREADED}},
    {"multithreaded", true, DWORD{COINIT_MULTITHREADED}},
};

// COM on the player's thread as the player left it, whichever it was: the
// dialog's own start of COM is undone when it closes, and the player's stays.
TEST_F(ReaderNames, PlayersComIsLeftAsItWas) {
    for (const PlayersCom& c : kPlayersCom) {
        SCOPED_TRACE(c.name);
        if (c.playerHasCom) {
            ASSERT_EQ(CoInitializeEx(nullptr, c.mode), S_OK);
        }
        const Reading reading = Read(nullptr);
        ASSERT_EQ(reading.names.size(), 7u);
        EXPECT_EQ(reading.names[1], Named(L"Seconds per track"));
        // Started again in the same mode: S_OK when nothing is left, S_FALSE
        // when the player's is still there.
        const HRESULT again = CoInitializeEx(nullptr, c.playerHasCom ? c.mode : DWORD{COINIT_APARTMENTTHREADED});
        EXPECT_EQ(again, c.playerHasCom ? S_FALSE : S_OK);
        CoUninitialize();
        if (c.playerHasCom) CoUninitialize();
    }
}

// A screen reader that still holds a control's object when the dialog
// closes finds it cut off, not answering from a dialog (or a plug-in) that
// has gone, whether the apartment went with the dialog or lives on.
struct HeldObject {
    HWND dialog = nullptr;
    HANDLE read = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Name whileOpen, afterClose;
};

DWORD WINAPI HoldingReaderThread(void* parameter) {
    auto& held = *static_cast<HeldObject*>(parameter);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* object = nullptr;
    AccessibleObjectFromWindow(GetDlgItem(held.dialog, IDC_TIMER_EDIT), OBJID_CLIENT, __uuidof(IAccessible),
                               reinterpret_cast<void**>(&object));
    if (object) held.whileOpen = NameOf(object);
    SetEvent(held.read);
    WaitForSingleObject(held.closed, 20000);
    if (object) {
        held.afterClose = NameOf(object);
        object->Release();
    }
    CoUninitialize();
    return 0;
}

TEST_F(ReaderNames, ObjectHeldPastTheDialogIsCutOff) {
    for (const PlayersCom& c : kPlayersCom) {
        SCOPED_TRACE(c.name);
        if (c.playerHasCom) {
            ASSERT_EQ(CoInitializeEx(nullptr, c.mode), S_OK);
        }
        LoadedPlugin plugin;
        ASSERT_TRUE(plugin.Loaded());
        plugin.Init(host.Window());
        HeldObject held;
        HANDLE thread = nullptr;
        RunDialog(plugin, [&](HWND d) {
            held.dialog = d;
            thread = CreateThread(nullptr, 0, HoldingReaderThread, &held, 0, nullptr);
            EXPECT_TRUE(PumpUntil(d, held.read));
            Click(d, IDCANCEL);
        });
        SetEvent(held.closed);
        ASSERT_NE(thread, nullptr);
        // The player's loop runs on, as it would answer a call that reached it.
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, 20000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) host.Pump();
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
        CloseHandle(held.read);
        CloseHandle(held.closed);
        plugin.Quit();
        if (c.playerHasCom) CoUninitialize();
        EXPECT_EQ(held.whileOpen, Named(L"Seconds per track"));
        // Wine's answer for an object it no longer knows.
        EXPECT_EQ(held.afterClose, (Name{HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF), L""}));
    }
}

}  // namespace
