// The DLL's own resources, read from the built module loaded as a data file:
// the preferences dialog template, the banner and the icon group. Also the
// template reader and the translation checker on hand-made templates.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data_module.h"
#include "dlgtemplate.h"
#include "guarded_bytes.h"
#include "resource.h"

namespace {

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) noexcept {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<WORD>*>(list)->push_back(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

DialogTemplate OwnTemplate() {
    DataModule dll;
    std::string bytes = dll.Resource(RT_DIALOG, IDD_PREFERENCES);
    DialogTemplate t;
    std::string error;
    EXPECT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), t, error)) << error;
    return t;
}

// --- The dialog template ----------------------------------------------------

TEST(PreferencesTemplate, OneDialogInUsEnglish) {
    DataModule dll;
    ASSERT_NE(dll.Handle(), nullptr);
    EXPECT_EQ(LanguagesOf(dll.Handle(), RT_DIALOG, 1), std::vector<WORD>{kEnglishUs});
    std::vector<WORD> dialogs;
    EnumResourceNamesW(dll.Handle(), RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&dialogs));
    EXPECT_EQ(dialogs, std::vector<WORD>{1});
}

TEST(PreferencesTemplate, Header) {
    DialogTemplate t = OwnTemplate();
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.version, 1);
    EXPECT_EQ(t.signature, 0xFFFF);
    EXPECT_EQ(t.helpId, 0u);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.style, 0x90C80848u);
    EXPECT_EQ(t.style & DS_MODALFRAME, 0u);
    EXPECT_EQ(t.count, 26);
    EXPECT_EQ(t.items.size(), 26u);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 185);
    EXPECT_EQ(t.cy, 220);
    EXPECT_FALSE(t.menu.isOrdinal);
    EXPECT_EQ(t.menu.text, L"");
    EXPECT_FALSE(t.windowClass.isOrdinal);
    EXPECT_EQ(t.windowClass.text, L"");
    EXPECT_EQ(t.title.text, L"Winamp Quindle: Preferences");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 0);
    EXPECT_EQ(t.face, L"MS Shell Dlg");
}

struct ExpectedControl {
    DWORD id;
    WORD classOrdinal;        // 0 for a class stored by name
    const wchar_t* className;
    const wchar_t* text;
    short x, y, cx, cy;
    DWORD style;              // besides WS_CHILD | WS_VISIBLE
};

const WORD STATIC_ = 0x0082, BUTTON_ = 0x0080, EDIT_ = 0x0081;
const DWORD SPIN_STYLE = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                         UDS_ARROWKEYS | UDS_NOTHOUSANDS;
const DWORD LINE_STYLE = WS_TABSTOP | SS_LEFT | SS_CENTERIMAGE;

const ExpectedControl kControls[26] = {
    {11, STATIC_, nullptr, L"", 0, 0, 185, 32, WS_GROUP | SS_BITMAP | SS_CENTERIMAGE},
    {12, STATIC_, nullptr, L"", 75, 4, 105, 10, LINE_STYLE},
    {13, STATIC_, nullptr, L"", 75, 12, 105, 10, LINE_STYLE},
    {14, STATIC_, nullptr, L"", 75, 20, 105, 10, LINE_STYLE},
    {0xFFFF, STATIC_, nullptr, L"", 0, 32, 187, 2, WS_GROUP | SS_ETCHEDHORZ},
    {0xFFFF, BUTTON_, nullptr, L"", 5, 35, 175, 43, BS_GROUPBOX},
    {21, BUTTON_, nullptr, L"Enable plugin Winamp Quindle", 12, 45, 162, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
    {0xFFFF, STATIC_, nullptr, L"Enable/disable plugin", 12, 62, 70, 10, LINE_STYLE},
    {22, 0, L"msctls_hotkey32", L"", 85, 60, 53, 12, WS_BORDER | WS_TABSTOP},
    {0xFFFF, BUTTON_, nullptr, L"", 5, 80, 175, 45, BS_GROUPBOX},
    {31, BUTTON_, nullptr, L"Play each track", 12, 90, 162, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
    {32, EDIT_, nullptr, L"", 12, 105, 35, 12, WS_BORDER | WS_TABSTOP | ES_CENTER | ES_NUMBER},
    {33, 0, L"msctls_updown32", L"", 105, 105, 12, 12, SPIN_STYLE},
    {0xFFFF, STATIC_, nullptr, L"seconds", 55, 106, 118, 10, LINE_STYLE},
    {0xFFFF, BUTTON_, nullptr, L"", 5, 127, 175, 63, BS_GROUPBOX},
    {0xFFFF, STATIC_, nullptr, L"Start pre playback", 12, 135, 162, 10, LINE_STYLE},
    {41, BUTTON_, nullptr, L"from position", 12, 148, 55, 10, WS_TABSTOP | BS_AUTORADIOBUTTON},
    {42, 0, L"msctls_trackbar32", L"", 70, 147, 70, 12, WS_TABSTOP | TBS_BOTH | TBS_NOTICKS},
    {43, EDIT_, nullptr, L"", 143, 147, 30, 12, WS_BORDER | WS_TABSTOP | ES_CENTER | ES_READONLY | ES_NUMBER},
    {44, BUTTON_, nullptr, L"from second", 12, 161, 55, 10, WS_TABSTOP | BS_AUTORADIOBUTTON},
    {45, EDIT_, nullptr, L"", 75, 160, 35, 12, WS_BORDER | WS_TABSTOP | ES_CENTER | ES_NUMBER},
    {46, 0, L"msctls_updown32", L"", 170, 160, 12, 12, SPIN_STYLE},
    {47, BUTTON_, nullptr, L"from random position", 12, 174, 162, 10, WS_TABSTOP | BS_AUTORADIOBUTTON},
    {0xFFFF, STATIC_, nullptr, L"", 0, 195, 187, 2, WS_GROUP | SS_ETCHEDHORZ},
    {1, BUTTON_, nullptr, L"OK", 75, 200, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON | BS_CENTER | BS_VCENTER},
    {2, BUTTON_, nullptr, L"\u041E\u0442\u043C\u0435\u043D\u0430", 130, 200, 50, 14,
     WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER},
};

TEST(PreferencesTemplate, ControlsInOrder) {
    DialogTemplate t = OwnTemplate();
    ASSERT_EQ(t.items.size(), 26u);
    for (size_t i = 0; i < 26; ++i) {
        const ExpectedControl& want = kControls[i];
        const DialogItem& got = t.items[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.helpId, 0u);
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.style, WS_CHILD | WS_VISIBLE | want.style);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        if (want.classOrdinal) {
            EXPECT_TRUE(got.windowClass.isOrdinal);
            EXPECT_EQ(got.windowClass.ordinal, want.classOrdinal);
        } else {
            // Class names are matched without regard to case; windres stores capitals.
            EXPECT_FALSE(got.windowClass.isOrdinal);
            EXPECT_EQ(Lower(got.windowClass.text), want.className);
        }
        EXPECT_FALSE(got.title.isOrdinal);
        EXPECT_EQ(got.title.text, want.text);
        EXPECT_EQ(got.extraLength, 0);
    }
}

TEST(PreferencesTemplate, FollowsTheRulesForTranslations) {
    DialogTemplate t = OwnTemplate();
    EXPECT_EQ(CheckTranslatedTemplate(t, t), std::vector<std::string>{});
}

// The dialog the platform builds from the template holds the controls the
// procedure reaches; it is created without a procedure of ours.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT msg, WPARAM, LPARAM) noexcept {
    return msg == WM_INITDIALOG;
}

TEST(PreferencesTemplate, PlatformBuildsTheDialog) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_HOTKEY_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    DataModule dll;
    HWND dialog = CreateDialogParamW(dll.Handle(), MAKEINTRESOURCEW(IDD_PREFERENCES), nullptr,
                                     QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    const std::pair<DWORD, const wchar_t*> classes_of[] = {
        {11, L"static"}, {12, L"static"}, {13, L"static"}, {14, L"static"},
        {21, L"button"}, {22, L"msctls_hotkey32"}, {31, L"button"}, {32, L"edit"},
        {33, L"msctls_updown32"}, {41, L"button"}, {42, L"msctls_trackbar32"}, {43, L"edit"},
        {44, L"button"}, {45, L"edit"}, {46, L"msctls_updown32"}, {47, L"button"},
        {1, L"button"}, {2, L"button"}};
    for (const auto& [id, name] : classes_of) {
        SCOPED_TRACE("control " + std::to_string(id));
        HWND control = GetDlgItem(dialog, static_cast<int>(id));
        ASSERT_NE(control, nullptr);
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        EXPECT_EQ(Lower(className), name);
    }
    // UDS_AUTOBUDDY took the edit before each up-down.
    EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, 33, UDM_GETBUDDY, 0, 0)),
              GetDlgItem(dialog, 32));
    EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, 46, UDM_GETBUDDY, 0, 0)),
              GetDlgItem(dialog, 45));
    wchar_t caption[64] = {};
    GetDlgItemTextW(dialog, 2, caption, 64);
    EXPECT_STREQ(caption, L"\u041E\u0442\u043C\u0435\u043D\u0430");
    DestroyWindow(dialog);
}

// --- The translation checker ------------------------------------------------

DialogItem* Item(DialogTemplate& t, DWORD id) {
    for (DialogItem& item : t.items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

void MoveAfter(DialogTemplate& t, DWORD moved, DWORD after) {
    auto it = std::find_if(t.items.begin(), t.items.end(), [&](const DialogItem& i) { return i.id == moved; });
    DialogItem item = *it;
    t.items.erase(it);
    auto at = std::find_if(t.items.begin(), t.items.end(), [&](const DialogItem& i) { return i.id == after; });
    t.items.insert(at + 1, item);
}

TEST(TemplateChecker, NamesEachBrokenRule) {
    struct Case {
        const char* what;
        void (*change)(DialogTemplate&);
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"texts, positions and font may differ",
         [](DialogTemplate& t) {
             Item(t, 21)->title.text = L"Plugin einschalten";
             Item(t, 45)->x = 90;
             t.face = L"Tahoma";
             t.items.erase(t.items.begin() + 13);  // the "seconds" label
         },
         {}},
        {"a missing control",
         [](DialogTemplate& t) { t.items.erase(t.items.begin() + 12); },  // 33
         {"control 33 is missing"}},
        {"a control twice",
         [](DialogTemplate& t) { t.items.push_back(*Item(t, 1)); },
         {"control 1 appears 2 times"}},
        {"another class",
         [](DialogTemplate& t) { Item(t, 43)->windowClass = TemplateName{true, 0x0082, {}}; },
         {"control 43 is of class Static, not Edit"}},
        {"a class by name is the same class",
         [](DialogTemplate& t) {
             Item(t, 43)->windowClass = TemplateName{false, 0, L"EDIT"};
             Item(t, 22)->windowClass.text = L"msctls_hotkey32";
         },
         {}},
        {"an up-down away from its buddy",
         [](DialogTemplate& t) { MoveAfter(t, 46, 47); },
         {"control 46 does not directly follow its buddy control 45"}},
        {"a radio button starting a group",
         [](DialogTemplate& t) { Item(t, 44)->style |= WS_GROUP; },
         {"control 44 must share a group with control 21",
          "control 45 must share a group with control 21",
          "control 46 must share a group with control 21",
          "control 47 must share a group with control 21"}},
        {"the etched line's group start moved onto the enable box",
         [](DialogTemplate& t) {
             t.items[4].style &= ~WS_GROUP;
             Item(t, 21)->style |= WS_GROUP;
         },
         {}},
        {"the lower etched line without WS_GROUP",
         [](DialogTemplate& t) { t.items[23].style &= ~WS_GROUP; },
         {"control 1 must not share a group with control 21"}},
        {"a fourth radio button in the group",
         [](DialogTemplate& t) {
             DialogItem extra = *Item(t, 47);
             extra.id = 48;
             t.items.insert(t.items.begin() + 23, extra);
         },
         {"control 24 is another radio button in the group of control 41"}},
        {"a header line outside the banner",
         [](DialogTemplate& t) { Item(t, 14)->y = 24; },
         {"control 14 reaches outside the banner control 11"}},
    };
    const DialogTemplate own = OwnTemplate();
    ASSERT_EQ(own.items.size(), 26u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogTemplate changed = own;
        c.change(changed);
        EXPECT_EQ(CheckTranslatedTemplate(own, changed), c.problems);
    }
}

// --- The reader -------------------------------------------------------------

// Little-endian template bytes, built field by field.
struct Bytes {
    std::string data;
    Bytes& W(WORD v) { data.append(reinterpret_cast<const char*>(&v), 2); return *this; }
    Bytes& D(DWORD v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& B(BYTE v) { data.push_back(static_cast<char>(v)); return *this; }
    Bytes& T(const wchar_t* text) {
        for (; *text; ++text) W(static_cast<WORD>(*text));
        return W(0);
    }
    Bytes& Align() { while (data.size() % 4) data.push_back('\0'); return *this; }
};

TEST(TemplateReader, ReadsAnExtendedTemplate) {
    Bytes b;
    b.W(1).W(0xFFFF).D(7).D(WS_EX_TOOLWINDOW).D(WS_POPUP | DS_SETFONT).W(2)
     .W(static_cast<WORD>(-3)).W(4).W(100).W(50)
     .T(L"Menu").W(0xFFFF).W(0x0020).T(L"Title")
     .W(9).W(700).B(1).B(204).T(L"Tahoma");
    b.Align().D(5).D(WS_EX_CLIENTEDGE).D(WS_CHILD | BS_PUSHBUTTON).W(1).W(2).W(30).W(14).D(0x12345)
     .W(0xFFFF).W(0x0080).W(0xFFFF).W(3).W(4).D(0xA1B2C3D4);
    b.Align().D(0).D(0).D(WS_CHILD).W(5).W(6).W(7).W(8).D(65535).T(L"MyClass").T(L"").W(0);
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(ReadDialogTemplate(b.data.data(), b.data.size(), t, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.helpId, 7u);
    EXPECT_EQ(t.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | DS_SETFONT));
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.x, -3);
    EXPECT_EQ(t.cy, 50);
    EXPECT_EQ(t.menu.text, L"Menu");
    EXPECT_TRUE(t.windowClass.isOrdinal);
    EXPECT_EQ(t.windowClass.ordinal, 0x0020);
    EXPECT_EQ(t.title.text, L"Title");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.italic, 1);
    EXPECT_EQ(t.charset, 204);
    EXPECT_EQ(t.face, L"Tahoma");
    ASSERT_EQ(t.items.size(), 2u);
    const DialogItem& first = t.items[0];
    EXPECT_EQ(first.helpId, 5u);
    EXPECT_EQ(first.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(first.style, static_cast<DWORD>(WS_CHILD | BS_PUSHBUTTON));
    EXPECT_EQ(first.cx, 30);
    EXPECT_EQ(first.id, 0x12345u);
    EXPECT_EQ(ClassNameOf(first.windowClass), L"Button");
    EXPECT_TRUE(first.title.isOrdinal);
    EXPECT_EQ(first.title.ordinal, 3);
    EXPECT_EQ(first.extraLength, 4);
    const DialogItem& second = t.items[1];
    EXPECT_EQ(second.id, 65535u);
    EXPECT_EQ(second.y, 6);
    EXPECT_EQ(second.windowClass.text, L"MyClass");
    EXPECT_FALSE(second.title.isOrdinal);
    EXPECT_EQ(second.title.text, L"");
}

TEST(TemplateReader, ReadsAPlainTemplate) {
    Bytes b;
    b.D(WS_POPUP | WS_CAPTION | DS_SETFONT).D(0).W(1).W(10).W(20).W(120).W(60)
     .W(0).W(0).T(L"Plain").W(8).T(L"MS Shell Dlg");
    b.Align().D(WS_CHILD | WS_VISIBLE | SS_LEFT).D(0).W(2).W(3).W(40).W(9).W(0xFFFF)
     .W(0xFFFF).W(0x0082).T(L"Label").W(0);
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(ReadDialogTemplate(b.data.data(), b.data.size(), t, error)) << error;
    EXPECT_FALSE(t.extended);
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.cx, 120);
    EXPECT_EQ(t.title.text, L"Plain");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 0);
    EXPECT_EQ(t.face, L"MS Shell Dlg");
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_LEFT));
    EXPECT_EQ(t.items[0].id, 0xFFFFu);
    EXPECT_EQ(t.items[0].cy, 9);
    EXPECT_EQ(ClassNameOf(t.items[0].windowClass), L"Static");
    EXPECT_EQ(t.items[0].title.text, L"Label");
}

TEST(TemplateReader, EveryTruncationIsAnError) {
    DataModule dll;
    const std::string bytes = dll.Resource(RT_DIALOG, IDD_PREFERENCES);
    ASSERT_GT(bytes.size(), 100u);
    // The last control's creation-data length is the last field; the
    // resource may carry padding after it.
    DialogTemplate whole;
    std::string error;
    ASSERT_TRUE(ReadDialogTemplate(bytes.data(), bytes.size(), whole, error));
    size_t needed = bytes.size();
    while (needed > 0) {
        DialogTemplate t;
        if (!ReadDialogTemplate(bytes.data(), needed - 1, t, error)) break;
        --needed;
    }
    EXPECT_GE(needed, bytes.size() - 3);
    GuardedBytes guarded;
    for (size_t length = 0; length < needed; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        DialogTemplate t;
        EXPECT_FALSE(ReadDialogTemplate(guarded.Place(bytes.substr(0, length)), length, t, error));
        // The field that does not fit starts at most 3 bytes before the end.
        const std::string tail = " of " + std::to_string(length);
        ASSERT_GT(error.size(), tail.size());
        EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
        const size_t at = error.find("ends early at offset ");
        ASSERT_NE(at, std::string::npos) << error;
        const size_t offset = std::stoul(error.substr(at + 21));
        EXPECT_LE(offset, length) << error;
        EXPECT_GE(offset + 3, length) << error;
    }
}

TEST(TemplateReader, RejectsMalformedTemplates) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    Bytes hugeCount;
    hugeCount.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP).W(0xFFFF).W(0).W(0).W(10).W(10).W(0).W(0).W(0);
    Bytes endless;  // a caption without its terminating zero
    endless.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W('A').W('B');
    Bytes oddTail = endless;
    oddTail.B('C');
    Bytes bigExtra;  // creation data longer than what is left
    bigExtra.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP).W(1).W(0).W(0).W(10).W(10).W(0).W(0).W(0)
        .Align().D(0).D(0).D(WS_CHILD).W(0).W(0).W(5).W(5).D(1).W(0xFFFF).W(0x0080).W(0).W(0xFFFF);
    Bytes noFont;  // DS_SETFONT but the font fields are missing
    noFont.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP | DS_SETFONT).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W(0);
    const Case cases[] = {
        {"nothing", "", "header ends early at offset 0 of 0"},
        {"one byte", std::string(1, '\x01'), "header ends early at offset 0 of 1"},
        {"65535 controls and none there", hugeCount.data, "control 1 help id ends early at offset 32 of 32"},
        {"a caption without its end", endless.data, "caption ends early at offset 34 of 34"},
        {"half a character at the end", oddTail.data, "caption ends early at offset 34 of 35"},
        {"creation data beyond the end", bigExtra.data, "control 1 creation data ends early at offset 64 of 64"},
        {"font fields missing", noFont.data, "font size ends early at offset 32 of 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBytes guarded;
        DialogTemplate t;
        std::string error;
        EXPECT_FALSE(ReadDialogTemplate(guarded.Place(c.bytes), c.bytes.size(), t, error));
        EXPECT_EQ(error, c.error);
    }
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(ReadDialogTemplate(nullptr, 100, t, error));
    EXPECT_EQ(error, "header ends early at offset 0 of 0");
}

}  // namespace
