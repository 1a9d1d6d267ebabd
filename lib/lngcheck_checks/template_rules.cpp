// The rules and the layout of a translated dialog
// (lib/dialog_template/dialog_rules.h) in a translator's words, and the
// texts of the template left in English.
#include "check_parts.h"

#include <commctrl.h>

#include <iterator>

#include "dialog_rules.h"
#include "layout_table.h"

namespace {

// The class as the platform documents its name (windres stores capitals).
std::wstring ClassLabel(const DialogRecords& dialog, const TTemplateName& windowClass) {
    const std::wstring name = ClassNameOf(dialog, windowClass);
    for (const wchar_t* documented : {HOTKEY_CLASSW, UPDOWN_CLASSW, TRACKBAR_CLASSW})
        if (SameClassName(name, documented)) return documented;
    return name;
}

// What a control without a text of its own is, as the script shows it.
std::wstring KindOf(const DialogRecords& dialog, const TTemplateItem& item) {
    const std::wstring className = ClassNameOf(dialog, item.windowClass);
    if (SameClassName(className, L"Static")) {
        if ((item.style & SS_TYPEMASK) == SS_ETCHEDHORZ) return L"etched line";
        if ((item.style & SS_TYPEMASK) == SS_BITMAP) return L"picture";
    }
    if (SameClassName(className, L"Button") && (item.style & BS_TYPEMASK) == BS_GROUPBOX) return L"group box";
    return ClassLabel(dialog, item.windowClass);
}

// The control with `id` by its name in the translation, or by its symbol
// alone when the translation lacks it.
std::wstring NameOf(const DialogRecords& translated, DWORD id) {
    const int theirs = FindItem(translated, id);
    if (theirs >= 0) return ControlName(translated, static_cast<size_t>(theirs));
    const TControlRow* rule = RuleOf(id);
    return rule ? Widen(rule->symbol) : L"control " + Number(id);
}

// "12, 174, 200, 10": as the script writes a control's place and size.
std::wstring Rectangle(const TTemplateItem& item) {
    return std::to_wstring(item.x) + L", " + std::to_wstring(item.y) + L", " + std::to_wstring(item.cx) + L", " +
           std::to_wstring(item.cy);
}

// "A", "A or B", "A, B or C".
std::wstring Either(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == names.size() ? L" or " : L", ") + names[i];
    return text;
}

// What a WS_GROUP too many at item `start` does: split the start rules, or
// only the arrow keys' way through the group.
std::wstring EffectOfAddedGroup(const DialogRecords& translated, int start, const std::wstring& leader) {
    const std::vector<int> groups = GroupsOf(translated);
    std::vector<std::wstring> cut, left;
    for (const TControlRow& rule : kControlRows) {
        const int at = FindItem(translated, rule.id);
        if (rule.role != crStartRule || at < 0) continue;
        (groups[static_cast<size_t>(at)] == groups[static_cast<size_t>(start)] ? cut : left)
            .push_back(ControlName(translated, static_cast<size_t>(at)));
    }
    if (cut.empty() || left.empty()) return L"the arrow keys no longer move between it and the group of " + leader;
    return L"choosing " + Either(cut) + L" no longer clears " + Either(left) +
           L", nor the other way round: two start rules at once";
}

// A problem of the template checks with what its words name: where it lies,
// what the user loses, the other control and the second place it speaks of.
struct ProblemWords {
    const DialogRecords& own;
    const DialogRecords& translated;
    const TemplateProblem& problem;
    const TControlRow* rule;      // the row of the control at fault, or null
    std::wstring where;           // "dialog control IDC_FROM_SECOND \"ab Sekunde\""
    std::wstring loss;
    std::wstring other;           // the other control the rule names
    const TTemplateItem* item;    // the control at fault in the translation, or null
    const TTemplateItem* second;  // the second control of a fault about two, or null
    std::wstring secondName;
};

ProblemWords WordsOf(const DialogRecords& own, const DialogRecords& translated, const TemplateProblem& problem) {
    const TControlRow* rule = RuleOf(problem.control);
    const auto at = [&](int index) { return static_cast<size_t>(index); };
    return {own,
            translated,
            problem,
            rule,
            problem.item >= 0 ? ControlLabel(translated, at(problem.item))
            : rule            ? L"dialog control " + Widen(rule->symbol)
                              : L"dialog 1",
            rule ? rule->loss : L"the dialog misbehaves",
            NameOf(translated, problem.other),
            problem.item >= 0 ? &translated.items[at(problem.item)] : nullptr,
            problem.otherItem >= 0 ? &translated.items[at(problem.otherItem)] : nullptr,
            problem.otherItem >= 0 ? ControlName(translated, at(problem.otherItem)) : L""};
}

// A reached control missing, repeated, of another class or away from its
// buddy; false for a problem of another kind.
bool AddControlProblem(const ProblemWords& w, std::vector<Finding>& findings) {
    switch (w.problem.fault) {
    case TemplateFault::missing:
        Error(findings, w.where, L"missing", w.loss);
        return true;
    case TemplateFault::repeated: {
        int copies = 0;
        FindItem(w.translated, w.problem.control, &copies);
        Error(findings, w.where, L"present " + Number(static_cast<DWORD>(copies)) + L" times",
              w.rule && w.rule->role == crButton
                  ? L"the button shows more than once"
                  : L"the plug-in works only the first; the others show no setting, and what is set in them "
                    L"is not saved");
        return true;
    }
    case TemplateFault::otherClass: {
        const int mine = FindItem(w.own, w.problem.control);
        Error(findings, w.where,
              L"of class " + ClassLabel(w.translated, w.item->windowClass) + L", not " +
                  ClassLabel(w.own, w.own.items[static_cast<size_t>(mine)].windowClass) +
                  L" as in the plug-in's own dialog",
              w.loss);
        return true;
    }
    case TemplateFault::awayFromBuddy: {
        const std::wstring before = w.problem.item > 0
                                        ? ControlName(w.translated, static_cast<size_t>(w.problem.item - 1))
                                        : L"nothing";
        Error(findings, w.where, L"not right after its buddy, " + w.other,
              L"it takes " + before + L" as its buddy and writes its number there, and the number typed into " +
                  w.other + L" is not saved");
        return true;
    }
    default:
        return false;
    }
}

// A group broken, or a radio button among the start rules; false for a
// problem of another kind.
bool AddGroupProblem(const ProblemWords& w, std::vector<Finding>& findings) {
    switch (w.problem.fault) {
    case TemplateFault::outsideGroup:
        Error(findings, w.where, L"in the group that " + w.secondName + L" starts, not in that of " + w.other,
              w.rule && w.rule->role == crStartRule
                  ? L"choosing it leaves a start rule of the other group chosen: two at once"
                  : L"the arrow keys do not move between it and that group");
        return true;
    case TemplateFault::insideOtherGroup:
        Error(findings, w.where, L"in the group of " + w.other + L", which the plug-in's own dialog keeps apart",
              L"the arrow keys move between them");
        return true;
    case TemplateFault::addedGroupStart:
        Error(findings, w.where, L"starts a group (WS_GROUP) where the plug-in's own dialog has none",
              EffectOfAddedGroup(w.translated, w.problem.item, w.other));
        return true;
    case TemplateFault::missingGroupStart:
        Error(findings, w.where,
              L"without the WS_GROUP that starts the group of " + w.other + L" in the plug-in's own dialog",
              L"that group runs into the one before, and the arrow keys move between them");
        return true;
    case TemplateFault::extraRadioButton:
        Error(findings, w.where, L"a radio button beside the start rules",
              L"choosing it clears them, and OK keeps the rule saved before");
        return true;
    default:
        return false;
    }
}

// A control outside where it belongs, or over another.
void AddPlaceProblem(const ProblemWords& w, std::vector<Finding>& findings) {
    switch (w.problem.fault) {
    case TemplateFault::outsideArea:
        // Only the header lines have an area to keep to: the banner they are drawn on.
        Error(findings, w.where, L"reaches outside the banner",
              L"the line has no background of its own there and is drawn over whatever lies beneath");
        return;
    case TemplateFault::overlaps:
        Warning(findings, w.where,
                L"overlaps " + w.secondName + L", which the plug-in's own dialog keeps apart from it (at " +
                    Rectangle(*w.item) + L" and " + Rectangle(*w.second) + L")",
                L"one covers part of the other");
        return;
    case TemplateFault::outsideDialog:
        Warning(findings, w.where,
                L"reaches past the dialog's edge (at " + Rectangle(*w.item) + L" in a dialog " +
                    std::to_wstring(w.translated.header.cx) + L" wide and " +
                    std::to_wstring(w.translated.header.cy) + L" high)",
                L"the part outside is cut off");
        return;
    case TemplateFault::outsideGroupBox:
        Warning(findings, w.where,
                L"reaches outside " + w.secondName + L", which holds it in the plug-in's own dialog (at " +
                    Rectangle(*w.item) + L" and " + Rectangle(*w.second) + L")",
                L"it runs over the box's frame");
        return;
    default:
        return;
    }
}

// One problem of the template checks as a finding, with what the user meets
// because of it. Every fault the checks know is put into words by one of the
// three routines above.
void AddProblem(const DialogRecords& own, const DialogRecords& translated, const TemplateProblem& problem,
                std::vector<Finding>& findings) {
    const ProblemWords words = WordsOf(own, translated, problem);
    if (!AddControlProblem(words, findings) && !AddGroupProblem(words, findings)) AddPlaceProblem(words, findings);
}

}  // namespace

namespace {

// The name the plug-in's own layout gives the counterpart of item `index`,
// which the module's id may not tell (IDC_HOTKEY_LABEL is IDC_STATIC); null
// for a control without one.
const char* OwnName(const DialogRecords& dialog, size_t index) {
    const DialogRecords& own = OwnDialog();
    const int counterpart = CounterpartsIn(own, dialog)[index];
    if (counterpart < 0 || static_cast<size_t>(counterpart) >= std::size(kOwnControls)) return nullptr;
    const TLayoutControl& control = kOwnControls[counterpart];
    // The table and the template are the same script's: a control of both.
    return control.id == own.items[static_cast<size_t>(counterpart)].id ? control.name : nullptr;
}

}  // namespace

std::wstring ControlName(const DialogRecords& dialog, size_t index) {
    const TTemplateItem& item = dialog.items[index];
    const TControlRow* rule = RuleOf(item.id);
    const char* own = rule ? rule->symbol : OwnName(dialog, index);
    std::wstring name;
    if (own) {
        name = Widen(own);
        UINT entry = 0;
        std::wstring entryName;
        if (EntryFilling(item.id, entry, entryName)) name += L" (" + entryName + L")";
    } else {
        name = L"#" + Number(static_cast<DWORD>(index + 1)) + L" " +
               (item.id == IDC_STATIC ? std::wstring(L"IDC_STATIC") : L"id " + Number(item.id));
    }
    const std::wstring text = TextOf(dialog, item.title);
    if (!text.empty()) return name + L" " + Quoted(text);
    return own ? name : name + L" (" + KindOf(dialog, item) + L")";
}

std::wstring ControlLabel(const DialogRecords& dialog, size_t index) {
    return L"dialog control " + ControlName(dialog, index);
}

void CheckTemplateRules(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings) {
    for (const TemplateProblem& problem : CheckTranslatedTemplate(own, translated))
        AddProblem(own, translated, problem, findings);
}

void CheckLayout(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings) {
    for (const TemplateProblem& problem : CheckTranslatedLayout(own, translated))
        AddProblem(own, translated, problem, findings);
}

// Against the plug-in's own texts and the template's, which a strings
// file's untranslated texts show.
void CheckEnglishTexts(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings) {
    const std::wstring caption = TextOf(translated, translated.header.title);
    if (LeftInEnglish(caption, TextOf(own, own.header.title)) || InTemplateEnglish(caption))
        Warning(findings, L"dialog caption", Quoted(caption) + L" is left in English",
                std::wstring(L"the caption ") + kShowsUntranslated);
    for (size_t i = 0; i < translated.items.size(); ++i) {
        const TTemplateName& title = translated.items[i].title;
        if (title.isOrdinal) continue;
        const std::wstring text = TextOf(translated, title);
        bool english = InTemplateEnglish(text);
        for (const TTemplateItem& ownItem : own.items)
            english = english || (!ownItem.title.isOrdinal && LeftInEnglish(text, TextOf(own, ownItem.title)));
        if (english)
            Warning(findings, ControlLabel(translated, i), L"left in English",
                    std::wstring(L"it ") + kShowsUntranslated);
    }
}
