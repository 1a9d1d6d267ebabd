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
#include "dialog_rules.h"
#include "dlgtemplate.h"
#include "guarded_bytes.h"
#include "own_layout.h"
#include "resource.h"

namespace {

// Called back by EnumResourceNamesW once for a resource. A numeric name arrives as an integer in
// the pointer's low word with the rest zero, which is what IS_INTRESOURCE tests; the id is then
// appended to the vector whose address travels in the LONG_PTR. A resource named by a string adds
// nothing to the list.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) noexcept {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<WORD>*>(list)->push_back(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    }
    // TRUE asks for the next name. FALSE would end the enumeration at the first dialog and hide a
    // second one from the caller.
    return TRUE;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Gives the tests a fresh set of records of the built dialog. The DLL is let go on return, and the
// records stay readable because they carry their own copy of the template's bytes.
DialogRecords OwnTemplate() {
    DataModule dll;
    std::string bytes = dll.Resource(RT_DIALOG, IDD_PREFERENCES);
    DialogRecords t;
    // EXPECT, because a gtest ASSERT returns without a value and does not compile in a function
    // that returns one. A failed read is therefore reported, and the caller still gets the
    // incomplete records, so tests that index the controls check their number first.
    EXPECT_TRUE(ReadDialogRecords(bytes.data(), bytes.size(), t)) << DescribeEnd(t.end);
    return t;
}

// --- The dialog template ----------------------------------------------------

TEST(PreferencesTemplate, OneDialogInUsEnglish) {
    DataModule dll;
    ASSERT_NE(dll.Handle(), nullptr);
    // Comparing whole vectors demands exactly one language. With a second one in the module, the
    // template that gets loaded could depend on the user's language settings.
    EXPECT_EQ(LanguagesOf(dll.Handle(), RT_DIALOG, 1), std::vector<WORD>{kEnglishUs});
    std::vector<WORD> dialogs;
    EnumResourceNamesW(dll.Handle(), RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&dialogs));
    // The list must be the single id 1: a further numbered dialog fails here, and so does an
    // enumeration that finds nothing.
    EXPECT_EQ(dialogs, std::vector<WORD>{1});
}

TEST(PreferencesTemplate, Header) {
    const DialogRecords t = OwnTemplate();
    const TTemplateHeader& h = t.header;
    EXPECT_TRUE(h.extended);
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.signature, 0xFFFF);
    EXPECT_EQ(h.helpId, 0u);
    EXPECT_EQ(h.exStyle, 0u);
    EXPECT_EQ(h.style, 0x90C80848u);
    // DS_MODALFRAME is 0x80, a bit that the low byte 0x48 above does not hold. If the style
    // changes, this line names the bit where the comparison above shows two numbers.
    EXPECT_EQ(h.style & DS_MODALFRAME, 0u);
    // As its script writes it.
    EXPECT_EQ(h.style, kOwnDialog.style);
    EXPECT_EQ(h.count, kOwnControlCount);
    EXPECT_EQ(t.items.size(), static_cast<size_t>(kOwnControlCount));
    EXPECT_EQ(h.x, kOwnDialog.x);
    EXPECT_EQ(h.y, kOwnDialog.y);
    EXPECT_EQ(h.cx, kOwnDialog.cx);
    EXPECT_EQ(h.cy, kOwnDialog.cy);
    // No menu and no window class are stored as empty texts, not as ordinals, so both the kind and
    // the length are checked. An empty class makes the platform use its standard dialog class.
    EXPECT_FALSE(h.menu.isOrdinal);
    EXPECT_EQ(TextOf(t, h.menu), L"");
    EXPECT_FALSE(h.windowClass.isOrdinal);
    EXPECT_EQ(TextOf(t, h.windowClass), L"");
    EXPECT_EQ(TextOf(t, h.title), L"Winamp Quindle: Preferences");
    EXPECT_TRUE(h.hasFont);
    EXPECT_EQ(h.pointSize, 8);
    EXPECT_EQ(h.weight, 400);
    EXPECT_EQ(h.italic, 0);
    EXPECT_EQ(h.charset, 0);
    EXPECT_EQ(TextOf(t, h.face), L"MS Shell Dlg");
}

// Each control as the script writes it: windres adds nothing, stores the
// predefined classes as ordinals and the unnumbered controls' id as 0xFFFF.
TEST(PreferencesTemplate, ControlsInOrder) {
    const DialogRecords t = OwnTemplate();
    // ASSERT, because the loop below indexes the read controls by the table's count, and a shorter
    // list would be read past its end.
    ASSERT_EQ(t.items.size(), static_cast<size_t>(kOwnControlCount));
    for (int i = 0; i < kOwnControlCount; ++i) {
        const TLayoutControl& want = kOwnControls[i];
        const TTemplateItem& got = t.items[static_cast<size_t>(i)];
        // The trace counts from one, so the control at index 0 is reported as "control #1" with
        // its name from the table.
        SCOPED_TRACE("control #" + std::to_string(i + 1) + " " + want.name);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.helpId, 0u);
        EXPECT_EQ(got.exStyle, 0u);
        // Tested apart from the full style: were the two bits absent from both the table and the
        // template, the equality below would still hold.
        EXPECT_EQ(got.style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        // In the table a class ordinal of 0 means that the control's class is given by name, so
        // exactly one of the two forms is checked for a control.
        if (want.classOrdinal) {
            EXPECT_TRUE(got.windowClass.isOrdinal);
            EXPECT_EQ(got.windowClass.ordinal, want.classOrdinal);
        } else {
            // Class names are matched without regard to case; windres stores capitals.
            EXPECT_FALSE(got.windowClass.isOrdinal);
            EXPECT_EQ(Lower(TextOf(t, got.windowClass)), Lower(want.className));
        }
        EXPECT_FALSE(got.title.isOrdinal);
        EXPECT_EQ(TextOf(t, got.title), want.text);
        EXPECT_EQ(got.extraLength, 0);
    }
    // The unnumbered controls hold 0xFFFF, not the 0xFFFFFFFF windres makes of -1.
    EXPECT_EQ(t.items[static_cast<size_t>(OwnIndex("IDC_LOWER_LINE"))].id, 0xFFFFu);
    // The caption is spelled in escapes so that the comparison does not depend on the encoding the
    // compiler assumes for the source.
    EXPECT_EQ(TextOf(t, t.items[static_cast<size_t>(OwnIndex("IDCANCEL"))].title),
              L"\u041E\u0442\u043C\u0435\u043D\u0430");
}

TEST(PreferencesTemplate, FollowsTheRulesForTranslations) {
    const DialogRecords t = OwnTemplate();
    // The template is checked as its own translation. This is the baseline of the change tables
    // below: a problem found here would turn up in their results too, on top of those a change
    // causes.
    EXPECT_EQ(CheckTranslatedTemplate(t, t), std::vector<TemplateProblem>{});
    EXPECT_EQ(CheckTranslatedLayout(t, t), std::vector<TemplateProblem>{});
}

// The dialog the platform builds from the template holds the controls the
// procedure reaches; it is created without a procedure of ours.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT msg, WPARAM, LPARAM) noexcept {
    // TRUE for WM_INITDIALOG lets the platform set the initial focus. FALSE for other messages
    // leaves them to the default dialog handling.
    return msg == WM_INITDIALOG;
}

TEST(PreferencesTemplate, PlatformBuildsTheDialog) {
    // The hot key, up-down and track bar classes must be registered before the dialog is created,
    // since creation fails on a control whose class is unknown.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_HOTKEY_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    DataModule dll;
    // The module serves merely as the source of the template; the dialog procedure lives in the
    // test program. The module object is declared before the dialog is made and outlives the
    // DestroyWindow call at the end.
    HWND dialog = CreateDialogParamW(dll.Handle(), MAKEINTRESOURCEW(IDD_PREFERENCES), nullptr,
                                     QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Every control the procedure reaches, of its class in the script.
    for (const TLayoutControl& want : kOwnControls) {
        if (!RuleOf(want.id)) continue;
        SCOPED_TRACE(want.name);
        HWND control = GetDlgItem(dialog, static_cast<int>(want.id));
        ASSERT_NE(control, nullptr);
        wchar_t className[64] = {};
        GetClassNameW(control, className, 64);
        // Two ordinals are told apart and any other non-zero one is taken for a static. A control
        // of a further predefined class, such as a list box with 0x0083, needs its own branch
        // here.
        const wchar_t* predefined = want.classOrdinal == 0x0080   ? L"button"
                                    : want.classOrdinal == 0x0081 ? L"edit"
                                                                  : L"static";
        EXPECT_EQ(Lower(className), want.classOrdinal ? predefined : Lower(want.className));
    }
    // UDS_AUTOBUDDY took the edit before each up-down.
    for (const TControlRow& row : kControlRows) {
        // A buddy of 0 marks a control that has none.
        if (!row.buddy) continue;
        SCOPED_TRACE(row.symbol);
        // The up-down answers with its buddy's window handle, which must be the very window that
        // the table's buddy id finds. The pairing comes from the order of creation, so reordering
        // the controls in the script breaks it.
        EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, static_cast<int>(row.id), UDM_GETBUDDY, 0, 0)),
                  GetDlgItem(dialog, static_cast<int>(row.buddy)));
    }
    wchar_t caption[64] = {};
    // 2 is IDCANCEL. The text is read from the live window, which shows that the Cyrillic caption
    // gets through the platform's own reading of the template.
    GetDlgItemTextW(dialog, 2, caption, 64);
    EXPECT_STREQ(caption, L"\u041E\u0442\u043C\u0435\u043D\u0430");
    DestroyWindow(dialog);
}

// --- The translation checker ------------------------------------------------

TTemplateItem* Item(DialogRecords& t, DWORD id) {
    // Finds the first control of an id, or null if there is none. Controls without a number share
    // one id, so the cases below reach those by their place through OwnIndex. The pointer goes
    // into the vector and is void once a control is inserted or removed.
    for (TTemplateItem& item : t.items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

// Moves one control to directly behind another. Both ids must be present and must differ, because
// the search results are used without a test for the end.
void MoveAfter(DialogRecords& t, DWORD moved, DWORD after) {
    auto it = std::find_if(t.items.begin(), t.items.end(), [&](const TTemplateItem& i) { return i.id == moved; });
    // Copied before the erase, which destroys the element that the iterator refers to.
    TTemplateItem item = *it;
    t.items.erase(it);
    // Searched after the erase, because the places have shifted. If the target stood at 20 behind
    // the moved control, it is at 19 now and the moved control lands at 20, the target's old
    // place.
    auto at = std::find_if(t.items.begin(), t.items.end(), [&](const TTemplateItem& i) { return i.id == after; });
    t.items.insert(at + 1, item);
}

// A text field for `text`, its units appended after the template's bytes,
// where no field of the template reaches.
TTemplateName AppendText(DialogRecords& t, const std::wstring& text) {
    // The offset is taken before anything is appended, so it is where the first unit will go. The
    // length counts UTF-16 units without the closing zero: "EDIT" has length 4 and adds 10 bytes.
    const TTemplateName name = {false, 0, static_cast<uint32_t>(t.bytes.size()),
                                static_cast<uint32_t>(text.size())};
    for (wchar_t unit : text + L'\0') {
        // Low byte first, the order in which a template stores its 16-bit units.
        t.bytes.push_back(static_cast<char>(unit & 0xFF));
        t.bytes.push_back(static_cast<char>(unit >> 8));
    }
    return name;
}

// The class as an ordinal, 0x0082 for a static. Offset and length belong to the text form and stay
// 0.
const TTemplateName kStaticClass = {true, 0x0082, 0, 0};

namespace {

// A change to the plug-in's own template, and what the check finds in it.
struct ChangeCase {
    // Shown in the trace when the case fails.
    const char* what;
    // A plain function pointer, so a lambda given here cannot capture: a change works on the
    // records passed in and on what is visible at namespace scope.
    void (*change)(DialogRecords&);
    // Compared as a whole vector, so number and order of the problems count as well. An empty list
    // means that the change is allowed.
    std::vector<TemplateProblem> problems;
};

}  // namespace

TEST(TemplateChecker, NamesEachBrokenRule) {
    using F = TemplateFault;
    // A problem is written as the fault, the id of the control at fault, the id of the other
    // control concerned or 0, and the place in the changed template. A missing control has no
    // place there and gives -1. For a control present twice the place is that of the first one,
    // not of the copy at the end.
    const ChangeCase cases[] = {
        {"texts, positions and font may differ",
         [](DialogRecords& t) {
             Item(t, IDC_ENABLE)->title = AppendText(t, L"Plugin einschalten");
             Item(t, IDC_SECOND_EDIT)->x = 90;
             t.header.face = AppendText(t, L"Tahoma");
             // OwnIndex gives places in the plug-in's own template. They hold in the copy only as
             // long as no control before them has been added, removed or moved.
             t.items.erase(t.items.begin() + OwnIndex("IDC_SECONDS_LABEL"));
         },
         {}},
        {"a missing control",
         [](DialogRecords& t) { t.items.erase(t.items.begin() + OwnIndex("IDC_TIMER_SPIN")); },
         {{F::missing, IDC_TIMER_SPIN, 0, -1}}},
        {"a control twice",
         [](DialogRecords& t) { t.items.push_back(*Item(t, IDOK)); },
         {{F::repeated, IDOK, 0, OwnIndex("IDOK")}}},
        {"another class",
         [](DialogRecords& t) { Item(t, IDC_POSITION_LABEL)->windowClass = kStaticClass; },
         {{F::otherClass, IDC_POSITION_LABEL, 0, OwnIndex("IDC_POSITION_LABEL")}}},
        {"a class by name is the same class",
         [](DialogRecords& t) {
             // The position label is an edit control here, so this name has to match the
             // predefined ordinal 0x0081. The hot key's name is written in small letters to show
             // that case does not count.
             Item(t, IDC_POSITION_LABEL)->windowClass = AppendText(t, L"EDIT");
             Item(t, IDC_HOTKEY)->windowClass = AppendText(t, L"msctls_hotkey32");
         },
         {}},
        {"an up-down away from its buddy",
         [](DialogRecords& t) { MoveAfter(t, IDC_SECOND_SPIN, IDC_FROM_RANDOM); },
         {{F::awayFromBuddy, IDC_SECOND_SPIN, IDC_SECOND_EDIT, OwnIndex("IDC_FROM_RANDOM")}}},
        // A WS_GROUP added or left out is one problem, of the control that
        // carries or lacks it, however many controls it moves.
        {"a radio button starting a group",
         [](DialogRecords& t) { Item(t, IDC_FROM_SECOND)->style |= WS_GROUP; },
         {{F::addedGroupStart, IDC_FROM_SECOND, IDC_ENABLE, OwnIndex("IDC_FROM_SECOND")}}},
        {"two radio buttons starting groups",
         [](DialogRecords& t) {
             // Both problems name IDC_ENABLE: the second button is measured against the group it
             // has in the own template, not against the one that the first button has just opened.
             Item(t, IDC_FROM_SECOND)->style |= WS_GROUP;
             Item(t, IDC_FROM_RANDOM)->style |= WS_GROUP;
         },
         {{F::addedGroupStart, IDC_FROM_SECOND, IDC_ENABLE, OwnIndex("IDC_FROM_SECOND")},
          {F::addedGroupStart, IDC_FROM_RANDOM, IDC_ENABLE, OwnIndex("IDC_FROM_RANDOM")}}},
        {"the label over the start rules starting a group",
         [](DialogRecords& t) { t.items[static_cast<size_t>(OwnIndex("IDC_START_LABEL"))].style |= WS_GROUP; },
         {{F::addedGroupStart, IDC_STATIC, IDC_ENABLE, OwnIndex("IDC_START_LABEL")}}},
        {"a control moved among the buttons",
         [](DialogRecords& t) { MoveAfter(t, IDC_HOTKEY, IDOK); },
         // In OK's place, in the group of the lower line, one place up now.
         {{F::outsideGroup, IDC_HOTKEY, IDC_ENABLE, OwnIndex("IDOK"), OwnIndex("IDC_LOWER_LINE") - 1}}},
        {"the etched line's group start moved onto the enable box",
         [](DialogRecords& t) {
             // Both steps belong together. The enable box and the controls behind it still form
             // one group, merely opened by a different control, so there is nothing to report.
             t.items[static_cast<size_t>(OwnIndex("IDC_UPPER_LINE"))].style &= ~WS_GROUP;
             Item(t, IDC_ENABLE)->style |= WS_GROUP;
         },
         {}},
        {"the lower etched line without WS_GROUP",
         [](DialogRecords& t) { t.items[static_cast<size_t>(OwnIndex("IDC_LOWER_LINE"))].style &= ~WS_GROUP; },
         {{F::missingGroupStart, IDC_STATIC, IDOK, OwnIndex("IDC_LOWER_LINE")}}},
        {"both etched lines without WS_GROUP",
         [](DialogRecords& t) {
             t.items[static_cast<size_t>(OwnIndex("IDC_UPPER_LINE"))].style &= ~WS_GROUP;
             t.items[static_cast<size_t>(OwnIndex("IDC_LOWER_LINE"))].style &= ~WS_GROUP;
         },
         {{F::missingGroupStart, IDC_STATIC, IDC_ENABLE, OwnIndex("IDC_UPPER_LINE")},
          {F::missingGroupStart, IDC_STATIC, IDOK, OwnIndex("IDC_LOWER_LINE")}}},
        // Nothing left to name: the buttons themselves join the group.
        {"the lower etched line removed",
         [](DialogRecords& t) { t.items.erase(t.items.begin() + OwnIndex("IDC_LOWER_LINE")); },
         {{F::insideOtherGroup, IDOK, IDC_ENABLE, OwnIndex("IDC_LOWER_LINE")}}},
        {"a fourth radio button in the group",
         [](DialogRecords& t) {
             // A copy and not a reference, since the insertion below moves the vector's elements.
             TTemplateItem extra = *Item(t, IDC_FROM_RANDOM);
             // The copy needs another id: with its old one it would be a control present twice,
             // which is a different fault.
             extra.id = 48;
             t.items.insert(t.items.begin() + OwnIndex("IDC_FROM_RANDOM") + 1, extra);
         },
         {{F::extraRadioButton, 48, IDC_FROM_POSITION, OwnIndex("IDC_FROM_RANDOM") + 1}}},
        // The plug-in's own template holds controls without id too, but no
        // radio button among them.
        {"a radio button without id in the group",
         [](DialogRecords& t) {
             TTemplateItem extra = *Item(t, IDC_FROM_RANDOM);
             extra.id = IDC_STATIC;
             // Placed in the middle of the radio buttons this time, right behind the first,
             // whereas the case above puts its button behind the last.
             t.items.insert(t.items.begin() + OwnIndex("IDC_FROM_POSITION") + 1, extra);
         },
         {{F::extraRadioButton, IDC_STATIC, IDC_FROM_POSITION, OwnIndex("IDC_FROM_POSITION") + 1}}},
        {"a header line outside the banner",
         [](DialogRecords& t) { Item(t, IDC_BUILD_DATE)->y = 24; },
         {{F::outsideArea, IDC_BUILD_DATE, IDC_BANNER, OwnIndex("IDC_BUILD_DATE")}}},
    };
    const DialogRecords own = OwnTemplate();
    // The expected places come from the table of own controls. They mean something only if the
    // template holds as many controls as that table.
    ASSERT_EQ(own.items.size(), static_cast<size_t>(kOwnControlCount));
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, its bytes included, so that neither moved controls nor
        // appended texts reach the next case.
        DialogRecords changed = own;
        c.change(changed);
        EXPECT_EQ(CheckTranslatedTemplate(own, changed), c.problems);
    }
}

// The unnumbered controls share one id: they are paired by their order.
TEST(TemplateChecker, PairsControlsWithTheOwnByOrder) {
    // The result has one entry for each control of the changed template, holding the place of its
    // counterpart in the own template, or -1 if it has none. Comparing the template with itself
    // must give 0, 1, 2 and so on.
    const DialogRecords own = OwnTemplate();
    std::vector<int> same(own.items.size());
    for (size_t i = 0; i < same.size(); ++i) same[i] = static_cast<int>(i);
    EXPECT_EQ(CounterpartsIn(own, own), same);

    DialogRecords changed = own;
    changed.items.erase(changed.items.begin() + OwnIndex("IDC_SECONDS_LABEL"));
    // Take the last start rule at place 20. The label's removal puts it at 19, taking out the
    // up-down puts it at 18, and the up-down comes in behind it at 19. The up-down therefore
    // stands one place above the button's old one, and controls further down are shifted by one in
    // all.
    MoveAfter(changed, IDC_SECOND_SPIN, IDC_FROM_RANDOM);
    // The label over the start rules, once more: one place up, the label before it gone.
    TTemplateItem extra = changed.items[static_cast<size_t>(OwnIndex("IDC_START_LABEL") - 1)];
    changed.items.push_back(extra);
    const std::vector<int> counterparts = CounterpartsIn(own, changed);
    // One control was removed and one added, so the count is the own one again. ASSERT guards the
    // indexing below.
    ASSERT_EQ(counterparts.size(), static_cast<size_t>(kOwnControlCount));
    // Looks up the counterpart at a control's own place plus a shift, the shift being how far the
    // changes above moved it.
    auto changedAt = [&](const char* name, int shift) {
        return counterparts[static_cast<size_t>(OwnIndex(name) + shift)];
    };
    EXPECT_EQ(changedAt("IDC_TIMER_SPIN", 0), OwnIndex("IDC_TIMER_SPIN"));
    // The controls after the label left out, one place up.
    EXPECT_EQ(changedAt("IDC_START_BOX", -1), OwnIndex("IDC_START_BOX"));
    EXPECT_EQ(changedAt("IDC_START_LABEL", -1), OwnIndex("IDC_START_LABEL"));
    // IDC_SECOND_SPIN, moved out of its place after the last start rule.
    EXPECT_EQ(changedAt("IDC_FROM_RANDOM", -1), OwnIndex("IDC_SECOND_SPIN"));
    EXPECT_EQ(changedAt("IDC_LOWER_LINE", -1), OwnIndex("IDC_LOWER_LINE"));
    // The copy shares the id of the unnumbered controls, but the label it was made from stands
    // earlier and has already taken the counterpart in the own template.
    EXPECT_EQ(counterparts.back(), -1);  // the added label
}

TEST(TemplateLayout, NamesWhatDiffersFromTheOwn) {
    using F = TemplateFault;
    const ChangeCase cases[] = {
        {"controls moved and widened inside their boxes, a label left out",
         [](DialogRecords& t) {
             // The wider hot key field still fits its box and meets no neighbour. Moves and sizes
             // alone are no problem; what counts is the overlap or the border crossed.
             Item(t, IDC_HOTKEY)->cx = 89;
             Item(t, IDC_SECOND_EDIT)->x = 90;
             t.items.erase(t.items.begin() + OwnIndex("IDC_SECONDS_LABEL"));
         },
         {}},
        // The platform puts it onto its buddy's right edge.
        {"an up-down far away",
         [](DialogRecords& t) { Item(t, IDC_TIMER_SPIN)->x = 300; },
         {}},
        {"a radio button widened over the track bar",
         [](DialogRecords& t) { Item(t, IDC_FROM_POSITION)->cx = 80; },
         {{F::overlaps, IDC_FROM_POSITION, IDC_POSITION_TRACK, OwnIndex("IDC_FROM_POSITION"),
           OwnIndex("IDC_POSITION_TRACK")}}},
        {"the track bar moved over the radio button before it",
         [](DialogRecords& t) { Item(t, IDC_POSITION_TRACK)->x = 60; },
         {{F::overlaps, IDC_FROM_POSITION, IDC_POSITION_TRACK, OwnIndex("IDC_FROM_POSITION"),
           OwnIndex("IDC_POSITION_TRACK")}}},
        {"a control wider than the dialog",
         [](DialogRecords& t) { Item(t, IDC_FROM_RANDOM)->cx = 200; },
         {{F::outsideDialog, IDC_FROM_RANDOM, 0, OwnIndex("IDC_FROM_RANDOM")},
          {F::outsideGroupBox, IDC_FROM_RANDOM, IDC_STATIC, OwnIndex("IDC_FROM_RANDOM"), OwnIndex("IDC_START_BOX")}}},
        {"a control past the dialog's left edge",
         [](DialogRecords& t) { Item(t, IDC_TIMER_EDIT)->x = -4; },
         {{F::outsideDialog, IDC_TIMER_EDIT, 0, OwnIndex("IDC_TIMER_EDIT")},
          {F::outsideGroupBox, IDC_TIMER_EDIT, IDC_STATIC, OwnIndex("IDC_TIMER_EDIT"), OwnIndex("IDC_TIMER_BOX")}}},
        {"a control below the dialog",
         // The dialog ends 4 units above the buttons' lower edge.
         [](DialogRecords& t) { t.header.cy = static_cast<short>(Own("IDOK").y + Own("IDOK").cy - 4); },
         {{F::outsideDialog, IDOK, 0, OwnIndex("IDOK")}, {F::outsideDialog, IDCANCEL, 0, OwnIndex("IDCANCEL")}}},
        {"a control moved into the next box",
         // Over the timer's check box and the "seconds" label.
         [](DialogRecords& t) { Item(t, IDC_HOTKEY)->y = static_cast<short>(Own("IDC_TIMER_ENABLE").y + 5); },
         {{F::outsideGroupBox, IDC_HOTKEY, IDC_STATIC, OwnIndex("IDC_HOTKEY"), OwnIndex("IDC_ENABLE_BOX")},
          {F::overlaps, IDC_HOTKEY, IDC_TIMER_ENABLE, OwnIndex("IDC_HOTKEY"), OwnIndex("IDC_TIMER_ENABLE")},
          {F::overlaps, IDC_HOTKEY, IDC_STATIC, OwnIndex("IDC_HOTKEY"), OwnIndex("IDC_SECONDS_LABEL")}}},
        {"a header line moved onto the etched line",
         [](DialogRecords& t) { Item(t, IDC_BUILD_DATE)->y = 24; },
         {{F::overlaps, IDC_BUILD_DATE, IDC_STATIC, OwnIndex("IDC_BUILD_DATE"), OwnIndex("IDC_UPPER_LINE")}}},
        // An added control has no counterpart: any overlap is new, but a box
        // may hold it.
        {"a label added inside a box",
         [](DialogRecords& t) {
             // In the right half of the "seconds" label, which keeps the left.
             const int seconds = OwnIndex("IDC_SECONDS_LABEL");
             TTemplateItem& left = t.items[static_cast<size_t>(seconds)];
             TTemplateItem label = left;
             // Worked out before the left label shrinks. With a width of 31 the half is 15: the
             // old label keeps 14 units, the new one starts 15 units in and ends at 30, so there
             // is a gap of one unit and the old right edge is not passed.
             const short half = static_cast<short>(left.cx / 2);
             left.cx = static_cast<short>(half - 1);
             label.x = static_cast<short>(left.x + half);
             label.cx = half;
             // The reference to the left label must not be used after this line, since the
             // insertion may move the elements.
             t.items.insert(t.items.begin() + seconds + 1, label);
         },
         {}},
        {"a label added over the seconds edit",
         [](DialogRecords& t) {
             TTemplateItem label = t.items[static_cast<size_t>(OwnIndex("IDC_SECONDS_LABEL"))];
             // Only x changes, so the copy keeps the row of the "seconds" label. It is wide enough
             // to cover the edit and still reach the label it was copied from, hence two overlaps.
             // Being appended, it has the place kOwnControlCount, one past the own last control.
             label.x = 20;
             t.items.push_back(label);
         },
         {{F::overlaps, IDC_TIMER_EDIT, IDC_STATIC, OwnIndex("IDC_TIMER_EDIT"), kOwnControlCount},
          {F::overlaps, IDC_STATIC, IDC_STATIC, OwnIndex("IDC_SECONDS_LABEL"), kOwnControlCount}}},
    };
    const DialogRecords own = OwnTemplate();
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRecords changed = own;
        c.change(changed);
        // Both templates are needed: the layout is judged by what differs from the own one.
        EXPECT_EQ(CheckTranslatedLayout(own, changed), c.problems);
    }
}

// --- The reader -------------------------------------------------------------

// Little-endian template bytes, built field by field.
struct Bytes {
    std::string data;
    // Copies the value's bytes as they lie in memory, which is little-endian on Windows. Like the
    // other writers it returns the object, so that fields can be chained in the order of the
    // format.
    Bytes& W(WORD v) { data.append(reinterpret_cast<const char*>(&v), 2); return *this; }
    Bytes& D(DWORD v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& B(BYTE v) { data.push_back(static_cast<char>(v)); return *this; }
    // Writes the text's units and a closing zero. An empty text is thus a single zero word, which
    // is also how a template says that there is no menu, class or caption.
    Bytes& T(const wchar_t* text) {
        for (; *text; ++text) W(static_cast<WORD>(*text));
        return W(0);
    }
    // Pads to a multiple of 4 counted from the start of the template, where a control record has
    // to begin. Call it before each control: 62 bytes become 64, and 64 stay as they are.
    Bytes& Align() { while (data.size() % 4) data.push_back('\0'); return *this; }
};

TEST(TemplateReader, ReadsAnExtendedTemplate) {
    Bytes b;
    // The extended form opens with version 1 and the signature 0xFFFF, then help id, extended
    // style and style. Menu, class and caption use different forms here: a text, an ordinal
    // introduced by 0xFFFF, and a text again.
    b.W(1).W(0xFFFF).D(7).D(WS_EX_TOOLWINDOW).D(WS_POPUP | DS_SETFONT).W(2)
     .W(static_cast<WORD>(-3)).W(4).W(100).W(50)
     .T(L"Menu").W(0xFFFF).W(0x0020).T(L"Title")
     .W(9).W(700).B(1).B(204).T(L"Tahoma");
    // The font ends at byte 72, so no padding is added here. This control ends at 110 with its
    // four bytes of creation data, and the Align before the next one has to add two.
    b.Align().D(5).D(WS_EX_CLIENTEDGE).D(WS_CHILD | BS_PUSHBUTTON).W(1).W(2).W(30).W(14).D(0x12345)
     .W(0xFFFF).W(0x0080).W(0xFFFF).W(3).W(4).D(0xA1B2C3D4);
    b.Align().D(0).D(0).D(WS_CHILD).W(5).W(6).W(7).W(8).D(65535).T(L"MyClass").T(L"").W(0);
    DialogRecords t;
    ASSERT_TRUE(ReadDialogRecords(b.data.data(), b.data.size(), t)) << DescribeEnd(t.end);
    EXPECT_FALSE(t.end.failed);
    // The reader must stop exactly at the end, byte 156. Had it missed the creation data or the
    // padding, the second control would be read from the wrong place.
    EXPECT_EQ(t.end.offset, b.data.size());
    const TTemplateHeader& h = t.header;
    EXPECT_TRUE(h.extended);
    EXPECT_EQ(h.helpId, 7u);
    EXPECT_EQ(h.exStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(h.style, static_cast<DWORD>(WS_POPUP | DS_SETFONT));
    EXPECT_EQ(h.count, 2);
    // Coordinates are signed 16-bit values: the word 0xFFFD has to come back as -3, not as 65533.
    EXPECT_EQ(h.x, -3);
    EXPECT_EQ(h.cy, 50);
    EXPECT_EQ(TextOf(t, h.menu), L"Menu");
    EXPECT_TRUE(h.windowClass.isOrdinal);
    EXPECT_EQ(h.windowClass.ordinal, 0x0020);
    EXPECT_EQ(TextOf(t, h.title), L"Title");
    EXPECT_EQ(h.pointSize, 9);
    EXPECT_EQ(h.weight, 700);
    EXPECT_EQ(h.italic, 1);
    EXPECT_EQ(h.charset, 204);
    EXPECT_EQ(TextOf(t, h.face), L"Tahoma");
    ASSERT_EQ(t.items.size(), 2u);
    const TTemplateItem& first = t.items[0];
    EXPECT_EQ(first.helpId, 5u);
    EXPECT_EQ(first.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(first.style, static_cast<DWORD>(WS_CHILD | BS_PUSHBUTTON));
    EXPECT_EQ(first.cx, 30);
    // An extended template has 32-bit control ids; a reader that kept 16 bits would give 0x2345.
    EXPECT_EQ(first.id, 0x12345u);
    EXPECT_EQ(ClassNameOf(t, first.windowClass), L"Button");
    EXPECT_TRUE(first.title.isOrdinal);
    EXPECT_EQ(first.title.ordinal, 3);
    // A caption given as an ordinal has no text to show and reads as empty. The two are told apart
    // by isOrdinal.
    EXPECT_EQ(TextOf(t, first.title), L"");
    EXPECT_EQ(first.extraLength, 4);
    const TTemplateItem& second = t.items[1];
    EXPECT_EQ(second.id, 65535u);
    EXPECT_EQ(second.y, 6);
    EXPECT_EQ(ClassNameOf(t, second.windowClass), L"MyClass");
    EXPECT_FALSE(second.title.isOrdinal);
    EXPECT_EQ(TextOf(t, second.title), L"");
    // The records go with their bytes: a copy reads the same texts.
    const DialogRecords copy = t;
    EXPECT_EQ(TextOf(copy, copy.header.face), L"Tahoma");
}

TEST(TemplateReader, ReadsAPlainTemplate) {
    Bytes b;
    // The plain form has no version, signature or help id. The style comes first and the extended
    // style after it, the reverse of the extended form, and the font is just a size and a name.
    b.D(WS_POPUP | WS_CAPTION | DS_SETFONT).D(0).W(1).W(10).W(20).W(120).W(60)
     .W(0).W(0).T(L"Plain").W(8).T(L"MS Shell Dlg");
    // The header ends at byte 62, so two bytes of padding come first. The control's id is a single
    // word here.
    b.Align().D(WS_CHILD | WS_VISIBLE | SS_LEFT).D(0).W(2).W(3).W(40).W(9).W(0xFFFF)
     .W(0xFFFF).W(0x0082).T(L"Label").W(0);
    DialogRecords t;
    ASSERT_TRUE(ReadDialogRecords(b.data.data(), b.data.size(), t)) << DescribeEnd(t.end);
    const TTemplateHeader& h = t.header;
    EXPECT_FALSE(h.extended);
    EXPECT_EQ(h.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.x, 10);
    EXPECT_EQ(h.cx, 120);
    EXPECT_EQ(TextOf(t, h.title), L"Plain");
    EXPECT_EQ(h.pointSize, 8);
    // The plain form stores no weight, so the field reads as 0.
    EXPECT_EQ(h.weight, 0);
    EXPECT_EQ(TextOf(t, h.face), L"MS Shell Dlg");
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_LEFT));
    // The 16-bit id is widened without its sign and stays 0xFFFF, the value that unnumbered
    // controls have in the extended template of the plug-in too.
    EXPECT_EQ(t.items[0].id, 0xFFFFu);
    EXPECT_EQ(t.items[0].cy, 9);
    EXPECT_EQ(ClassNameOf(t, t.items[0].windowClass), L"Static");
    EXPECT_EQ(TextOf(t, t.items[0].title), L"Label");
}

TEST(TemplateReader, EveryTruncationIsAnError) {
    DataModule dll;
    const std::string bytes = dll.Resource(RT_DIALOG, IDD_PREFERENCES);
    ASSERT_GT(bytes.size(), 100u);
    // The last control's creation-data length is the last field; the
    // resource may carry padding after it.
    DialogRecords whole;
    ASSERT_TRUE(ReadDialogRecords(bytes.data(), bytes.size(), whole));
    size_t needed = bytes.size();
    // Finds the shortest prefix that still reads, by leaving off one byte at a time until the
    // reader fails. The full length is known to work from the check above.
    while (needed > 0) {
        DialogRecords t;
        if (!ReadDialogRecords(bytes.data(), needed - 1, t)) break;
        --needed;
    }
    // Padding up to a multiple of 4 is at most 3 bytes. If more could be left off, the reader
    // would be accepting a template that lacks real fields.
    EXPECT_GE(needed, bytes.size() - 3);
    GuardedBytes guarded;
    for (size_t length = 0; length < needed; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        DialogRecords t;
        EXPECT_FALSE(ReadDialogRecords(guarded.Place(bytes.substr(0, length)), length, t));
        EXPECT_TRUE(t.end.failed);
        EXPECT_EQ(t.end.size, length);
        // The field that does not fit starts at most 3 bytes before the end.
        EXPECT_LE(t.end.failedAt, length) << DescribeEnd(t.end);
        // A field has at most 4 bytes, so up to 3 of them may be there when it fails. With 7 bytes
        // given and a four-byte field at offset 4, the failure is at 4, and 4 + 3 just reaches 7.
        EXPECT_GE(t.end.failedAt + 3, length) << DescribeEnd(t.end);
    }
}

TEST(TemplateReader, RejectsMalformedTemplates) {
    struct Case {
        const char* what;
        std::string bytes;
        // The field that the reader was at when the bytes ran out.
        TTemplateField field;
        int item;         // -1 for the header
        // The offset at which the read failed. For a text it is the unit that is missing, not the
        // start of the text.
        uint32_t at;
        std::string words;
    };
    Bytes hugeCount;
    // The fixed part takes 26 bytes, and the empty menu, class and caption bring it to 32. The
    // count promises 65535 controls, and the reader has to stop at the first one's first field.
    // Index 0 is worded as "control 1".
    hugeCount.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP).W(0xFFFF).W(0).W(0).W(10).W(10).W(0).W(0).W(0);
    Bytes endless;  // a caption without its terminating zero
    // The caption starts at 30 and its two letters end at 34. The failure is at 34, where the
    // closing zero would be looked for.
    endless.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W('A').W('B');
    Bytes oddTail = endless;
    // One more byte is half a unit. The offset stays 34, as that unit cannot be read whole, while
    // the size becomes 35.
    oddTail.B('C');
    Bytes bigExtra;  // creation data longer than what is left
    // The control starts at 32 and its length word ends at 64, where the data ends as well. The
    // length of 65535 is itself readable; it is the creation data at 64 that does not fit.
    bigExtra.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP).W(1).W(0).W(0).W(10).W(10).W(0).W(0).W(0)
        .Align().D(0).D(0).D(WS_CHILD).W(0).W(0).W(5).W(5).D(1).W(0xFFFF).W(0x0080).W(0).W(0xFFFF);
    Bytes noFont;  // DS_SETFONT but the font fields are missing
    // The style promises a font, so the reader looks for its size at 32, right after the caption,
    // and finds the end. The count of 0 controls does not excuse the missing fields.
    noFont.W(1).W(0xFFFF).D(0).D(0).D(WS_POPUP | DS_SETFONT).W(0).W(0).W(0).W(10).W(10).W(0).W(0).W(0);
    const Case cases[] = {
        {"nothing", "", tfHeader, -1, 0, "header ends early at offset 0 of 0"},
        {"one byte", std::string(1, '\x01'), tfHeader, -1, 0, "header ends early at offset 0 of 1"},
        {"65535 controls and none there", hugeCount.data, tfItemHelpId, 0, 32,
         "control 1 help id ends early at offset 32 of 32"},
        {"a caption without its end", endless.data, tfCaption, -1, 34, "caption ends early at offset 34 of 34"},
        {"half a character at the end", oddTail.data, tfCaption, -1, 34, "caption ends early at offset 34 of 35"},
        {"creation data beyond the end", bigExtra.data, tfItemCreationData, 0, 64,
         "control 1 creation data ends early at offset 64 of 64"},
        {"font fields missing", noFont.data, tfFontSize, -1, 32, "font size ends early at offset 32 of 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBytes guarded;
        DialogRecords t;
        EXPECT_FALSE(ReadDialogRecords(guarded.Place(c.bytes), c.bytes.size(), t));
        EXPECT_TRUE(t.end.failed);
        EXPECT_EQ(t.end.failedField, c.field);
        EXPECT_EQ(t.end.item, c.item);
        EXPECT_EQ(t.end.failedAt, c.at);
        EXPECT_EQ(t.end.size, c.bytes.size());
        EXPECT_EQ(DescribeEnd(t.end), c.words);
    }
    DialogRecords t;
    // Without a pointer the given length of 100 must not be believed: the reader reports a size of
    // 0, the same words as for an empty template.
    EXPECT_FALSE(ReadDialogRecords(nullptr, 100, t));
    EXPECT_EQ(DescribeEnd(t.end), "header ends early at offset 0 of 0");
}

}  // namespace
