// The rules a translated preferences dialog keeps: one row per control that
// the dialog procedure reaches, keyed by its id from res/resource.h, and the
// check of a translation's template against the plug-in's own. A new control
// of the procedure's gets its row here; its class comes from the plug-in's
// own template.
#pragma once
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "dlgtemplate.h"
#include "resource.h"

// What the procedure uses a control for.
enum class ControlRole : uint8_t {
    banner,     // the picture the header lines are drawn on
    headerLine, // a line of text the procedure fills in
    checkBox,
    hotKey,
    numberEdit, // the buddy of an up-down
    upDown,
    startRule,  // a radio button that chooses the start rule
    trackBar,
    readOut,    // shows the track bar's value
    button,     // OK or Cancel
};

// The groups of the plug-in's own dialog (WS_GROUP): the arrow keys move
// inside a group, and auto radio buttons clear the others of theirs.
enum class ControlGroup : uint8_t { header, settings, buttons };

struct ControlRule {
    DWORD id;
    const char* symbol;    // "IDC_BANNER": how res/resource.h names it
    ControlRole role;
    ControlGroup group;
    DWORD buddy;           // an up-down's buddy, which it must directly follow; 0 none
    DWORD within;          // the control it must lie inside; 0 none
    const wchar_t* loss;   // what the user meets when the procedure cannot work it
};

// The id and how resource.h spells it.
#define CONTROL(id) id, #id

// In the order of the plug-in's own template; each group's first row names
// the group. The losses are what the user meets when the procedure cannot
// work the control: every message to a missing control does nothing, and
// every value read from it is 0.
inline constexpr ControlRule kControlRules[] = {
    {CONTROL(IDC_BANNER), ControlRole::banner, ControlGroup::header, 0, 0,
     L"the banner picture does not show"},
    {CONTROL(IDC_TITLE), ControlRole::headerLine, ControlGroup::header, 0, IDC_BANNER,
     L"the title line does not show"},
    {CONTROL(IDC_MAKER), ControlRole::headerLine, ControlGroup::header, 0, IDC_BANNER,
     L"the maker line does not show"},
    {CONTROL(IDC_BUILD_DATE), ControlRole::headerLine, ControlGroup::header, 0, IDC_BANNER,
     L"the build-date line does not show"},
    {CONTROL(IDC_ENABLE), ControlRole::checkBox, ControlGroup::settings, 0, 0,
     L"OK saves the plug-in switched off"},
    {CONTROL(IDC_HOTKEY), ControlRole::hotKey, ControlGroup::settings, 0, 0,
     L"OK saves no hot key"},
    {CONTROL(IDC_TIMER_ENABLE), ControlRole::checkBox, ControlGroup::settings, 0, 0,
     L"OK saves the timer switched off"},
    {CONTROL(IDC_TIMER_EDIT), ControlRole::numberEdit, ControlGroup::settings, 0, 0,
     L"the seconds to play cannot be typed"},
    {CONTROL(IDC_TIMER_SPIN), ControlRole::upDown, ControlGroup::settings, IDC_TIMER_EDIT, 0,
     L"OK saves 0 seconds to play"},
    {CONTROL(IDC_FROM_POSITION), ControlRole::startRule, ControlGroup::settings, 0, 0,
     L"the rule \"from position\" cannot be chosen"},
    {CONTROL(IDC_POSITION_TRACK), ControlRole::trackBar, ControlGroup::settings, 0, 0,
     L"OK saves 0 % as the start position"},
    {CONTROL(IDC_POSITION_LABEL), ControlRole::readOut, ControlGroup::settings, 0, 0,
     L"the chosen percentage does not show"},
    {CONTROL(IDC_FROM_SECOND), ControlRole::startRule, ControlGroup::settings, 0, 0,
     L"the rule \"from second\" cannot be chosen"},
    {CONTROL(IDC_SECOND_EDIT), ControlRole::numberEdit, ControlGroup::settings, 0, 0,
     L"the start second cannot be typed"},
    {CONTROL(IDC_SECOND_SPIN), ControlRole::upDown, ControlGroup::settings, IDC_SECOND_EDIT, 0,
     L"OK saves 0 as the start second"},
    {CONTROL(IDC_FROM_RANDOM), ControlRole::startRule, ControlGroup::settings, 0, 0,
     L"the rule \"from random position\" cannot be chosen"},
    {CONTROL(IDOK), ControlRole::button, ControlGroup::buttons, 0, 0,
     L"there is no OK button (Enter still saves)"},
    {CONTROL(IDCANCEL), ControlRole::button, ControlGroup::buttons, 0, 0,
     L"there is no Cancel button (Esc still closes the dialog)"},
};
#undef CONTROL

// The row of control `id`, or null for a control the procedure never reaches.
const ControlRule* RuleOf(DWORD id);
// Index of the first item with `id`, -1 when absent; `copies` (may be null)
// counts the items with it.
int FindItem(const DialogRecords& t, DWORD id, int* copies = nullptr);

// A rule a translated template breaks.
enum class TemplateFault : uint8_t {
    missing,          // the control is not there
    repeated,         // the control is there more than once
    otherClass,       // of another class than in the plug-in's own template
    awayFromBuddy,    // an up-down not right after `other`, its buddy
    outsideGroup,     // not in the group of `other`, its group's first control: it lies in the
                      // group that `otherItem` starts, as the plug-in's own dialog starts one there
    insideOtherGroup, // in the group of `other`, which its own group is kept apart from
    extraRadioButton, // a radio button the procedure does not know, in the group of start rule `other`
    outsideArea,      // reaches outside `other`, the control it must lie inside
    addedGroupStart,  // carries WS_GROUP where the plug-in's own dialog has none, and so cuts
                      // reached controls off the group of `other`
    missingGroupStart,// lacks the WS_GROUP of its counterpart in the plug-in's own dialog, and so
                      // lets the group of `other` run into the one before
    // The layout (CheckTranslatedLayout), where it differs from the plug-in's own:
    overlaps,         // overlaps `otherItem`, where their counterparts do not overlap
    outsideDialog,    // reaches past an edge of the dialog
    outsideGroupBox,  // not wholly inside `otherItem`, the group box its counterpart lies in
};

struct TemplateProblem {
    TemplateFault fault;
    DWORD control;  // the id of the control at fault
    DWORD other;    // the control the rule names besides, 0 when none
    int item;       // the control at fault in the translation, from 0; -1 when it is missing
    // A second control in the translation, from 0, for the faults about two
    // controls' places (outsideGroup, overlaps, outsideGroupBox); -1 otherwise.
    int otherItem = -1;

    bool operator==(const TemplateProblem& o) const {
        return fault == o.fault && control == o.control && other == o.other && item == o.item &&
               otherItem == o.otherItem;
    }
};

// Checks a translation's template against the plug-in's own (`reference`):
// every reached control present once, of the reference's class; each up-down
// directly after its buddy; the reached controls in the groups of their rows,
// whichever control carries WS_GROUP, with no other radio button among the
// start rules; each control inside the one it must lie in. A group broken by
// a WS_GROUP added or left out is one problem, of the control that carries or
// lacks it. One problem per broken rule, in that order; none when the
// template follows the rules.
std::vector<TemplateProblem> CheckTranslatedTemplate(const DialogRecords& reference,
                                                     const DialogRecords& translated);

// The layout against the plug-in's own, in dialog units: controls that
// overlap where their counterparts do not (a group box holds its members by
// design, and the header lines lie on the banner), controls that reach past
// the dialog's edges where their counterparts do not, and controls not inside
// the group box their counterparts lie in. Up-downs are left out: the
// platform moves each onto its buddy's right edge. In the order of the
// controls at fault; none for a layout like the plug-in's own.
std::vector<TemplateProblem> CheckTranslatedLayout(const DialogRecords& reference,
                                                   const DialogRecords& translated);

// The counterpart of each control of `translated` in `reference`, by index
// (-1 for none): controls of the same id and class, paired in their order.
// The controls the procedure never reaches share one id; the order tells
// them apart.
std::vector<int> CounterpartsIn(const DialogRecords& reference, const DialogRecords& translated);

// The group of each control, numbered from 0: a new one starts at each
// control with WS_GROUP after the first.
std::vector<int> GroupsOf(const DialogRecords& dialog);

// For a failed test: the fault's number and the controls by their names in
// resource.h, where they have rows.
std::ostream& operator<<(std::ostream& out, const TemplateProblem& problem);
