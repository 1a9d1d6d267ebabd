#include "dialog_rules.h"

#include <algorithm>
#include <string>

const TControlRow* RuleOf(DWORD id) {
    for (const TControlRow& rule : kControlRows)
        if (rule.id == id) return &rule;
    return nullptr;
}

int FindItem(const DialogRecords& t, DWORD id, int* copies) {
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

namespace {

bool IsRadioButton(const DialogRecords& t, const TTemplateItem& item) {
    const DWORD type = item.style & BS_TYPEMASK;
    return SameClassName(ClassNameOf(t, item.windowClass), L"Button") &&
           (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool Inside(const TTemplateItem& inner, const TTemplateItem& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.cx <= outer.x + outer.cx && inner.y + inner.cy <= outer.y + outer.cy;
}

// The first row of the rule's group.
const TControlRow& GroupLeader(const TControlRow& rule) {
    for (const TControlRow& other : kControlRows)
        if (other.group == rule.group) return other;
    return rule;
}

// The control that starts the group of item `index`: the last one up to it
// with WS_GROUP, or the first control.
int GroupStartOf(const DialogRecords& t, int index) {
    for (int i = index; i > 0; --i)
        if (t.items[static_cast<size_t>(i)].style & WS_GROUP) return i;
    return 0;
}

// Whether item `index` of the translation starts a group where its
// counterpart in the reference does too (the first control always does).
bool StartsOwnGroup(const DialogRecords& reference, const std::vector<int>& counterparts, int index) {
    const int mine = counterparts[static_cast<size_t>(index)];
    return mine == 0 || (mine > 0 && (reference.items[static_cast<size_t>(mine)].style & WS_GROUP));
}

bool Contains(const std::vector<int>& list, int value) {
    for (int v : list)
        if (v == value) return true;
    return false;
}

}  // namespace

std::vector<int> GroupsOf(const DialogRecords& t) {
    std::vector<int> groups;
    int group = 0;
    for (size_t i = 0; i < t.items.size(); ++i) {
        if (i > 0 && (t.items[i].style & WS_GROUP)) ++group;
        groups.push_back(group);
    }
    return groups;
}

std::vector<int> CounterpartsIn(const DialogRecords& reference, const DialogRecords& translated) {
    const size_t n = translated.items.size(), m = reference.items.size();
    std::vector<std::wstring> theirClasses, ownClasses;
    for (const TTemplateItem& item : translated.items) theirClasses.push_back(ClassNameOf(translated, item.windowClass));
    for (const TTemplateItem& item : reference.items) ownClasses.push_back(ClassNameOf(reference, item.windowClass));
    auto same = [&](size_t t, size_t r) {
        return translated.items[t].id == reference.items[r].id && SameClassName(theirClasses[t], ownClasses[r]);
    };
    // The longest common run of the two orders: longest[t][r] for the items
    // from t and from r on.
    std::vector<std::vector<int>> longest(n + 1, std::vector<int>(m + 1, 0));
    for (size_t t = n; t-- > 0;)
        for (size_t r = m; r-- > 0;)
            longest[t][r] = same(t, r) ? longest[t + 1][r + 1] + 1 : std::max(longest[t + 1][r], longest[t][r + 1]);
    std::vector<int> counterparts(n, -1);
    std::vector<bool> taken(m, false);
    for (size_t t = 0, r = 0; t < n && r < m;) {
        if (same(t, r) && longest[t][r] == longest[t + 1][r + 1] + 1) {
            counterparts[t] = static_cast<int>(r);
            taken[r] = true;
            ++t, ++r;
        } else if (longest[t + 1][r] >= longest[t][r + 1]) {
            ++t;
        } else {
            ++r;
        }
    }
    // A reached control moved out of the order still has its counterpart: its id names it.
    for (size_t t = 0; t < n; ++t) {
        if (counterparts[t] >= 0 || !RuleOf(translated.items[t].id)) continue;
        const int mine = FindItem(reference, translated.items[t].id);
        if (mine >= 0 && !taken[static_cast<size_t>(mine)] && same(t, static_cast<size_t>(mine))) {
            counterparts[t] = mine;
            taken[static_cast<size_t>(mine)] = true;
        }
    }
    return counterparts;
}

namespace {

// Every reached control present once, of the reference's class. False when
// one is missing: the groups cannot be told then.
bool CheckPresence(const DialogRecords& reference, const DialogRecords& translated,
                   std::vector<TemplateProblem>& problems) {
    bool allPresent = true;
    for (const TControlRow& rule : kControlRows) {
        int copies = 0;
        const int mine = FindItem(reference, rule.id);
        const int theirs = FindItem(translated, rule.id, &copies);
        if (theirs < 0) {
            problems.push_back({TemplateFault::missing, rule.id, 0, -1});
            allPresent = false;
            continue;
        }
        if (copies > 1) problems.push_back({TemplateFault::repeated, rule.id, 0, theirs});
        if (mine >= 0 && !SameClassName(ClassNameOf(reference, reference.items[mine].windowClass),
                                        ClassNameOf(translated, translated.items[theirs].windowClass)))
            problems.push_back({TemplateFault::otherClass, rule.id, 0, theirs});
    }
    return allPresent;
}

// UDS_AUTOBUDDY takes the control before the up-down as its buddy.
void CheckBuddies(const DialogRecords& translated, std::vector<TemplateProblem>& problems) {
    for (const TControlRow& rule : kControlRows) {
        if (!rule.buddy) continue;
        const int theirs = FindItem(translated, rule.id);
        if (theirs < 0) continue;
        if (theirs == 0 || translated.items[theirs - 1].id != rule.buddy)
            problems.push_back({TemplateFault::awayFromBuddy, rule.id, rule.buddy, theirs});
    }
}

// The groups of a translation beside those of the plug-in's own dialog, and
// the group starts already named, so that each is named once.
struct GroupCheck {
    const DialogRecords& reference;
    const DialogRecords& translated;
    std::vector<int> groups;        // the group of each control of the translation
    std::vector<int> counterparts;  // its counterpart in the reference
    std::vector<int> namedStarts;
    std::vector<TemplateProblem>& problems;
};

// Names the control at `start` once, with the problem `fault` its WS_GROUP or its lack of one makes.
void NameGroupStart(GroupCheck& check, int start, TemplateFault fault, DWORD other) {
    if (Contains(check.namedStarts, start)) return;
    check.namedStarts.push_back(start);
    check.problems.push_back({fault, check.translated.items[static_cast<size_t>(start)].id, other, start});
}

// The first row of a group, at `theirs`, in the group of an earlier group's
// first row: the control that starts its group in the plug-in's own dialog
// lacks WS_GROUP here, or, when there is none, the groups run together.
void CheckGroupLeader(GroupCheck& check, const TControlRow& rule, int theirs, const std::vector<DWORD>& leaders) {
    for (DWORD earlier : leaders) {
        const int before = FindItem(check.translated, earlier);
        if (check.groups[static_cast<size_t>(before)] != check.groups[static_cast<size_t>(theirs)]) continue;
        const int mine = FindItem(check.reference, rule.id);
        const int ownStart = mine >= 0 ? GroupStartOf(check.reference, mine) : -1;
        int start = -1;
        for (size_t i = 0; i < check.counterparts.size(); ++i)
            if (ownStart >= 0 && check.counterparts[i] == ownStart) start = static_cast<int>(i);
        const bool startLacksGroup = start > before && start <= theirs &&
                                     !(check.translated.items[static_cast<size_t>(start)].style & WS_GROUP);
        if (startLacksGroup)
            NameGroupStart(check, start, TemplateFault::missingGroupStart, rule.id);
        else
            check.problems.push_back({TemplateFault::insideOtherGroup, rule.id, earlier, theirs});
    }
}

// Any other row, at `theirs`, outside its leader's group: the control that
// starts its group there starts one in the plug-in's own dialog too, or it
// carries a WS_GROUP too many.
void CheckGroupMember(GroupCheck& check, const TControlRow& rule, int theirs, const TControlRow& leader) {
    if (check.groups[static_cast<size_t>(theirs)] ==
        check.groups[static_cast<size_t>(FindItem(check.translated, leader.id))])
        return;
    const int start = GroupStartOf(check.translated, theirs);
    if (StartsOwnGroup(check.reference, check.counterparts, start))
        check.problems.push_back({TemplateFault::outsideGroup, rule.id, leader.id, theirs, start});
    else
        NameGroupStart(check, start, TemplateFault::addedGroupStart, leader.id);
}

// A radio button the procedure does not know would clear its own.
void CheckExtraRadioButtons(const GroupCheck& check) {
    const DialogRecords& translated = check.translated;
    for (size_t i = 0; i < translated.items.size(); ++i) {
        const TTemplateItem& item = translated.items[i];
        if (!IsRadioButton(translated, item) || RuleOf(item.id)) continue;
        for (const TControlRow& rule : kControlRows) {
            const int ti = FindItem(translated, rule.id);
            if (IsRadioButton(translated, translated.items[static_cast<size_t>(ti)]) &&
                check.groups[static_cast<size_t>(ti)] == check.groups[i]) {
                check.problems.push_back({TemplateFault::extraRadioButton, item.id, rule.id, static_cast<int>(i)});
                break;
            }
        }
    }
}

// Groups decide the arrow-key moves and which radio buttons clear each
// other: the reached controls must fall into the groups of their rows. Where
// they do not, the control that starts or fails to start a group is named:
// one WS_GROUP too many cuts every control after it off.
void CheckGroups(const DialogRecords& reference, const DialogRecords& translated,
                 std::vector<TemplateProblem>& problems) {
    GroupCheck check = {reference, translated, GroupsOf(translated), CounterpartsIn(reference, translated), {},
                        problems};
    std::vector<DWORD> leaders;
    for (const TControlRow& rule : kControlRows) {
        const TControlRow& leader = GroupLeader(rule);
        const int theirs = FindItem(translated, rule.id);
        if (&leader == &rule) {
            CheckGroupLeader(check, rule, theirs, leaders);
            leaders.push_back(rule.id);
        } else {
            CheckGroupMember(check, rule, theirs, leader);
        }
    }
    CheckExtraRadioButtons(check);
}

// The header lines are drawn onto the banner picture.
void CheckAreas(const DialogRecords& translated, std::vector<TemplateProblem>& problems) {
    for (const TControlRow& rule : kControlRows) {
        if (!rule.within) continue;
        const int inner = FindItem(translated, rule.id), outer = FindItem(translated, rule.within);
        if (inner >= 0 && outer >= 0 && !Inside(translated.items[inner], translated.items[outer]))
            problems.push_back({TemplateFault::outsideArea, rule.id, rule.within, inner});
    }
}

}  // namespace

std::vector<TemplateProblem> CheckTranslatedTemplate(const DialogRecords& reference,
                                                     const DialogRecords& translated) {
    std::vector<TemplateProblem> problems;
    const bool allPresent = CheckPresence(reference, translated, problems);
    CheckBuddies(translated, problems);
    if (allPresent) CheckGroups(reference, translated, problems);
    CheckAreas(translated, problems);
    return problems;
}

namespace {

bool IsUpDown(const DialogRecords& t, const TTemplateItem& item) {
    return SameClassName(ClassNameOf(t, item.windowClass), L"msctls_updown32");
}

bool IsGroupBox(const DialogRecords& t, const TTemplateItem& item) {
    return SameClassName(ClassNameOf(t, item.windowClass), L"Button") && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool Overlap(const TTemplateItem& a, const TTemplateItem& b) {
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

bool InsideDialog(const DialogRecords& t, const TTemplateItem& item) {
    return item.x >= 0 && item.y >= 0 && item.x + item.cx <= t.header.cx && item.y + item.cy <= t.header.cy;
}

}  // namespace

std::vector<TemplateProblem> CheckTranslatedLayout(const DialogRecords& reference,
                                                   const DialogRecords& translated) {
    std::vector<TemplateProblem> problems;
    const std::vector<int> counterparts = CounterpartsIn(reference, translated);
    auto mineOf = [&](size_t i) -> const TTemplateItem* {
        const int mine = counterparts[i];
        return mine >= 0 ? &reference.items[static_cast<size_t>(mine)] : nullptr;
    };
    for (size_t i = 0; i < translated.items.size(); ++i) {
        const TTemplateItem& item = translated.items[i];
        if (IsUpDown(translated, item)) continue;
        const TTemplateItem* mine = mineOf(i);
        const int at = static_cast<int>(i);
        // The etched lines of the plug-in's own dialog run 2 units past its edge.
        if (!InsideDialog(translated, item) && !(mine && !InsideDialog(reference, *mine)))
            problems.push_back({TemplateFault::outsideDialog, item.id, 0, at});
        // Inside each group box its counterpart lies in, as that box's counterpart here.
        for (size_t j = 0; mine && j < translated.items.size(); ++j) {
            const TTemplateItem* box = mineOf(j);
            if (j == i || !box || !IsGroupBox(reference, *box) || !Inside(*mine, *box)) continue;
            if (!Inside(item, translated.items[j]))
                problems.push_back({TemplateFault::outsideGroupBox, item.id, translated.items[j].id, at,
                                    static_cast<int>(j)});
        }
        for (size_t j = i + 1; j < translated.items.size(); ++j) {
            const TTemplateItem& other = translated.items[j];
            if (IsUpDown(translated, other) || !Overlap(item, other)) continue;
            if ((IsGroupBox(translated, item) && Inside(other, item)) ||
                (IsGroupBox(translated, other) && Inside(item, other)))
                continue;
            const TTemplateItem* otherMine = mineOf(j);
            if (mine && otherMine && Overlap(*mine, *otherMine)) continue;
            problems.push_back({TemplateFault::overlaps, item.id, other.id, at, static_cast<int>(j)});
        }
    }
    return problems;
}

std::ostream& operator<<(std::ostream& out, const TemplateProblem& problem) {
    auto name = [](DWORD id) { return RuleOf(id) ? std::string(RuleOf(id)->symbol) : std::to_string(id); };
    return out << "{fault " << static_cast<int>(problem.fault) << ", " << name(problem.control) << ", "
               << name(problem.other) << ", item " << problem.item << ", other item " << problem.otherItem << "}";
}
