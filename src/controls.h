// The controls of the preferences dialog that the dialog procedure reaches,
// one row each, with the setting each one shows. The dialog's showing and
// taking back of the settings, the settings file's keys and their order, and
// the rules that the translators' checker holds a translated dialog to all
// come from this one table.
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "resource.h"
#include "state.h"

// What the procedure uses a control for; for a control that shows a setting,
// also how it shows it.
enum TControlRole : uint8_t {
    crBanner,      // the picture the header lines are drawn on
    crHeaderLine,  // a line of text the procedure fills in
    crCheckBox,    // a flag: checked is 1
    crHotKey,      // the hot key's value
    crNumberEdit,  // the buddy of an up-down
    crUpDown,      // a number, 0 to 999, shown in its buddy
    crStartRule,   // a radio button that stands for one value of its setting
    crTrackBar,    // a percentage, 0 to 100
    crReadOut,     // shows the track bar's value
    crButton,      // OK or Cancel
};

// The groups of the plug-in's own dialog (WS_GROUP): the arrow keys move
// inside a group, and auto radio buttons clear the others of theirs.
enum TControlGroup : uint8_t { cgHeader, cgSettings, cgButtons };

struct TControlRow {
    DWORD id;
    const char* symbol;                  // "IDC_BANNER": how res/resource.h names it
    TControlRole role;
    TControlGroup group;
    DWORD buddy;                         // an up-down's buddy, which it must directly follow; 0 none
    DWORD within;                        // the control it must lie inside; 0 none
    int32_t TPluginSettings::*setting;   // what it shows and OK takes back; null none
    const wchar_t* key;                  // that setting's key in the settings file, on the
                                         // first row of the setting; null on the others
    int32_t choice;                      // a start rule: the value it stands for
    const wchar_t* loss;                 // what the user meets when the procedure cannot work it
};

// The id and how resource.h spells it; a setting and its key, which is the
// field's name; a setting whose key an earlier row gives; none.
#define CONTROL(id) id, #id
#define WIDE(text) L##text
#define SETTING(field) &TPluginSettings::field, WIDE(#field)
#define SAME_SETTING(field) &TPluginSettings::field, nullptr
#define NO_SETTING nullptr, nullptr

// In the order of the plug-in's own template, which is also the settings
// file's order of the keys; each group's first row names the group. The
// losses are what the user meets when the procedure cannot work the control:
// every message to a missing control does nothing, and every value read from
// it is 0.
inline constexpr TControlRow kControlRows[] = {
    {CONTROL(IDC_BANNER), crBanner, cgHeader, 0, 0, NO_SETTING, 0,
     L"the banner picture does not show"},
    {CONTROL(IDC_TITLE), crHeaderLine, cgHeader, 0, IDC_BANNER, NO_SETTING, 0,
     L"the title line does not show"},
    {CONTROL(IDC_MAKER), crHeaderLine, cgHeader, 0, IDC_BANNER, NO_SETTING, 0,
     L"the maker line does not show"},
    {CONTROL(IDC_BUILD_DATE), crHeaderLine, cgHeader, 0, IDC_BANNER, NO_SETTING, 0,
     L"the build-date line does not show"},
    {CONTROL(IDC_ENABLE), crCheckBox, cgSettings, 0, 0, SETTING(EnableQuindle), 0,
     L"OK saves the plug-in switched off"},
    {CONTROL(IDC_HOTKEY), crHotKey, cgSettings, 0, 0, SETTING(HotKey), 0,
     L"OK saves no hot key"},
    {CONTROL(IDC_TIMER_ENABLE), crCheckBox, cgSettings, 0, 0, SETTING(EnableTimer), 0,
     L"OK saves the timer switched off"},
    {CONTROL(IDC_TIMER_EDIT), crNumberEdit, cgSettings, 0, 0, NO_SETTING, 0,
     L"the seconds to play cannot be typed"},
    {CONTROL(IDC_TIMER_SPIN), crUpDown, cgSettings, IDC_TIMER_EDIT, 0, SETTING(TimerValue), 0,
     L"OK saves 0 seconds to play"},
    {CONTROL(IDC_FROM_POSITION), crStartRule, cgSettings, 0, 0, SETTING(PlayType), ptFromPosition,
     L"the rule \"from position\" cannot be chosen"},
    {CONTROL(IDC_POSITION_TRACK), crTrackBar, cgSettings, 0, 0, SETTING(PlayPos), 0,
     L"OK saves 0 % as the start position"},
    {CONTROL(IDC_POSITION_LABEL), crReadOut, cgSettings, 0, 0, NO_SETTING, 0,
     L"the chosen percentage does not show"},
    {CONTROL(IDC_FROM_SECOND), crStartRule, cgSettings, 0, 0, SAME_SETTING(PlayType), ptFromSecond,
     L"the rule \"from second\" cannot be chosen"},
    {CONTROL(IDC_SECOND_EDIT), crNumberEdit, cgSettings, 0, 0, NO_SETTING, 0,
     L"the start second cannot be typed"},
    {CONTROL(IDC_SECOND_SPIN), crUpDown, cgSettings, IDC_SECOND_EDIT, 0, SETTING(PlaySec), 0,
     L"OK saves 0 as the start second"},
    {CONTROL(IDC_FROM_RANDOM), crStartRule, cgSettings, 0, 0, SAME_SETTING(PlayType), ptFromRandom,
     L"the rule \"from random position\" cannot be chosen"},
    {CONTROL(IDOK), crButton, cgButtons, 0, 0, NO_SETTING, 0,
     L"there is no OK button (Enter still saves)"},
    {CONTROL(IDCANCEL), crButton, cgButtons, 0, 0, NO_SETTING, 0,
     L"there is no Cancel button (Esc still closes the dialog)"},
};
#undef CONTROL
#undef WIDE
#undef SETTING
#undef SAME_SETTING
#undef NO_SETTING

// The rows that `keep` takes, each made into a `T` by `make`, in the table's
// order. Done while compiling, so that a module carries only what it reads of
// the table: the plug-in none of the checker's names and words.
template <typename Keep>
constexpr size_t CountRows(Keep keep) {
    size_t count = 0;
    for (const TControlRow& row : kControlRows) count += keep(row) ? 1 : 0;
    return count;
}

template <typename T, size_t N, typename Keep, typename Make>
constexpr std::array<T, N> SelectRows(Keep keep, Make make) {
    std::array<T, N> selected{};
    size_t at = 0;
    for (const TControlRow& row : kControlRows)
        if (keep(row)) selected[at++] = make(row);
    return selected;
}

// The settings file's keys in their order, beside the fields they hold.
struct TSettingKey {
    const wchar_t* name;
    int32_t TPluginSettings::*field;
};

constexpr bool HasKey(const TControlRow& row) { return row.key != nullptr; }
constexpr TSettingKey KeyOf(const TControlRow& row) { return {row.key, row.setting}; }

inline constexpr auto kSettingKeys = SelectRows<TSettingKey, CountRows(HasKey)>(HasKey, KeyOf);
