// The rules a translated preferences dialog keeps, and the check of a
// translation's template against the plug-in's own: one row per control that
// the dialog procedure reaches (src/controls.h), keyed by its id from
// res/resource.h, with its role, group, buddy and what the user loses without
// it; its class comes from the plug-in's own template.
#pragma once
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "controls.h"
#include "dlgtemplate.h"
#include "resource.h"

// The row of control `id`, or null for a control the procedure never reaches.
const TControlRow* RuleOf(DWORD id);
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
