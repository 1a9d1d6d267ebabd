/*
 * Checks a translated dialog template against the rows of kControlRules and returns its faults as
 * TemplateProblem records. CheckTranslatedTemplate first looks up the control of each row, then
 * tests buddy order, grouping and containment, using the item indexes that FindItem returns. The
 * reference template serves just to compare window classes; the rules for buddies, groups and
 * areas come from the table. The group pass needs every row's control to be present, while the
 * other passes skip the rows they cannot test.
 */
#include "dialog_rules.h"

#include <string>

// Returns a pointer into kControlRules, or nullptr for an id without a row; the radio button pass
// uses that nullptr to recognise controls the table does not know.
const ControlRule* RuleOf(DWORD id) {
    for (const ControlRule& rule : kControlRules)
        if (rule.id == id) return &rule;
    return nullptr;
}

namespace {

// Index of the item with `id`, -1 when absent; `copies` counts them.
int FindItem(const DialogRecords& t, DWORD id, int* copies = nullptr) {
    // The first match wins, so when an id is repeated the later checks judge its first copy.
    int found = -1, n = 0;
    for (size_t i = 0; i < t.items.size(); ++i) {
        if (t.items[i].id == id) {
            if (found < 0) found = static_cast<int>(i);
            ++n;
        }
    }
    if (copies) *copies = n;
    return found;
}

// The group number of each item: a new group starts at each WS_GROUP item
// (and at the first item).
std::vector<int> GroupsOf(const DialogRecords& t) {
    // Numbers are comparable only within one template. With WS_GROUP on items 0 and 3 of five, the
    // result is 0, 0, 0, 1, 1; the flag on item 0 opens no extra group.
    std::vector<int> groups;
    int group = 0;
    for (size_t i = 0; i < t.items.size(); ++i) {
        if (i > 0 && (t.items[i].style & WS_GROUP)) ++group;
        groups.push_back(group);
    }
    return groups;
}

bool IsRadioButton(const DialogRecords& t, const TTemplateItem& item) {
    const DWORD type = item.style & BS_TYPEMASK;
    // The class must be tested too, because the low style bits mean a button type only for
    // buttons.
    return SameClassName(ClassNameOf(t, item.windowClass), L"Button") &&
           (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool Inside(const TTemplateItem& inner, const TTemplateItem& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.cx <= outer.x + outer.cx && inner.y + inner.cy <= outer.y + outer.cy;
}

// The first row of the rule's group.
const ControlRule& GroupLeader(const ControlRule& rule) {
    // For a row of the table the search ends at that row at the latest. The result refers to the
    // table element itself, which lets the caller recognise a leader by comparing addresses.
    for (const ControlRule& other : kControlRules)
        if (other.group == rule.group) return other;
    return rule;
}

}  // namespace

std::vector<TemplateProblem> CheckTranslatedTemplate(const DialogRecords& reference,
                                                     const DialogRecords& translated) {
    std::vector<TemplateProblem> problems;
    // Stays true only if each row's control was found; the group pass then indexes with FindItem
    // results without testing for -1.
    bool allPresent = true;
    for (const ControlRule& rule : kControlRules) {
        int copies = 0;
        const int mine = FindItem(reference, rule.id);
        const int theirs = FindItem(translated, rule.id, &copies);
        if (theirs < 0) {
            problems.push_back({TemplateFault::missing, rule.id, 0, -1});
            allPresent = false;
            continue;
        }
        if (copies > 1) problems.push_back({TemplateFault::repeated, rule.id, 0, theirs});
        // A control absent from the reference has no class to compare with, so this test is
        // skipped for it.
        if (mine >= 0 && !SameClassName(ClassNameOf(reference, reference.items[mine].windowClass),
                                        ClassNameOf(translated, translated.items[theirs].windowClass)))
            problems.push_back({TemplateFault::otherClass, rule.id, 0, theirs});
    }

    // UDS_AUTOBUDDY takes the control before the up-down as its buddy.
    for (const ControlRule& rule : kControlRules) {
        if (!rule.buddy) continue;
        const int theirs = FindItem(translated, rule.id);
        if (theirs < 0) continue;
        // Index 0 is tested first, since there is no item before it to read.
        if (theirs == 0 || translated.items[theirs - 1].id != rule.buddy)
            problems.push_back({TemplateFault::awayFromBuddy, rule.id, rule.buddy, theirs});
    }

    // Groups decide the arrow-key moves and which radio buttons clear each
    // other: the reached controls must fall into the groups of their rows.
    if (allPresent) {
        const std::vector<int> groups = GroupsOf(translated);
        std::vector<DWORD> leaders;
        for (const ControlRule& rule : kControlRules) {
            const ControlRule& leader = GroupLeader(rule);
            const int theirs = FindItem(translated, rule.id);
            if (&leader == &rule) {
                // Comparing leaders is enough to keep groups apart, because the other rows are
                // tied to their own leader below. Each pair is tested once, when the later leader
                // comes up.
                for (DWORD earlier : leaders) {
                    if (groups[FindItem(translated, earlier)] == groups[theirs])
                        problems.push_back({TemplateFault::insideOtherGroup, rule.id, earlier, theirs});
                }
                leaders.push_back(rule.id);
            } else if (groups[theirs] != groups[FindItem(translated, leader.id)]) {
                problems.push_back({TemplateFault::outsideGroup, rule.id, leader.id, theirs});
            }
        }
        // A radio button the procedure does not know would clear its own.
        for (size_t i = 0; i < translated.items.size(); ++i) {
            const TTemplateItem& item = translated.items[i];
            if (!IsRadioButton(translated, item) || RuleOf(item.id)) continue;
            for (const ControlRule& rule : kControlRules) {
                const int ti = FindItem(translated, rule.id);
                if (IsRadioButton(translated, translated.items[ti]) && groups[ti] == groups[i]) {
                    problems.push_back({TemplateFault::extraRadioButton, item.id, rule.id, static_cast<int>(i)});
                    // One problem per extra button is enough, even if it shares the group with
                    // several known radio buttons.
                    break;
                }
            }
        }
    }

    // The header lines are drawn onto the banner picture.
    for (const ControlRule& rule : kControlRules) {
        // Zero in `within` means the row has no enclosing control.
        if (!rule.within) continue;
        const int inner = FindItem(translated, rule.id), outer = FindItem(translated, rule.within);
        if (inner >= 0 && outer >= 0 && !Inside(translated.items[inner], translated.items[outer]))
            problems.push_back({TemplateFault::outsideArea, rule.id, rule.within, inner});
    }
    return problems;
}

std::ostream& operator<<(std::ostream& out, const TemplateProblem& problem) {
    // An id without a row prints as its number. The item printed last is a zero-based index, or -1
    // for a missing control.
    auto name = [](DWORD id) { return RuleOf(id) ? std::string(RuleOf(id)->symbol) : std::to_string(id); };
    return out << "{fault " << static_cast<int>(problem.fault) << ", " << name(problem.control) << ", "
               << name(problem.other) << ", item " << problem.item << "}";
}
