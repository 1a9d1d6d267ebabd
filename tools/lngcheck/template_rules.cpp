// The rules of a translated dialog (tools/dialog_template/dialog_rules.h) in a
// translator's words, and the texts of the template left in English.
#include "check_parts.h"

#include <commctrl.h>

#include "dialog_rules.h"

namespace {

// The class as the platform documents its name (windres stores capitals).
std::wstring ClassLabel(const DialogRecords& dialog, const TTemplateName& windowClass) {
    // The documented spelling is used for display only; a class that matches none of the three
    // constants below keeps the name ClassNameOf gives it.
    const std::wstring name = ClassNameOf(dialog, windowClass);
    for (const wchar_t* documented : {HOTKEY_CLASSW, UPDOWN_CLASSW, TRACKBAR_CLASSW})
        if (SameClassName(name, documented)) return documented;
    return name;
}

// "control 21 (Button)", or by its place for a control without an id.
std::wstring ControlName(const DialogRecords& dialog, size_t index) {
    const TTemplateItem& item = dialog.items[index];
    // The label goes through ClassLabel, so a class stored in capitals still reads as the platform
    // writes it.
    const std::wstring label = ClassLabel(dialog, item.windowClass);
    if (RuleOf(item.id)) return L"control " + Number(item.id) + L" (" + label + L")";
    // Items count from 0 in the code but from 1 in the report: index 4 reads "control #5". RuleOf
    // decides which form is used, so an item whose id has no rule is also named by its place.
    return L"control #" + Number(static_cast<DWORD>(index + 1)) + L" (" + label + L" without id)";
}

int IndexOf(const DialogRecords& dialog, DWORD id) {
    // The first match in template order wins when an id is repeated. Without a match the result is
    // -1, so a caller has to test it before using it as an index.
    for (size_t i = 0; i < dialog.items.size(); ++i)
        if (dialog.items[i].id == id) return static_cast<int>(i);
    return -1;
}

DWORD CopiesOf(const DialogRecords& dialog, DWORD id) {
    DWORD copies = 0;
    // The comparison adds 1 for a match and 0 otherwise, so an absent id gives 0.
    for (const TTemplateItem& item : dialog.items) copies += item.id == id;
    return copies;
}

// One problem of the template check as a finding, with what the user meets
// because of it. Every rule the check knows is put into words here.
void AddRuleProblem(const DialogRecords& own, const DialogRecords& translated, const TemplateProblem& problem,
                    std::vector<Finding>& findings) {
    // Null when the problem's control has no rule, so the cases below test it before reading its
    // role.
    const ControlRule* rule = RuleOf(problem.control);
    const int mine = IndexOf(own, problem.control);
    // A negative item means that the translation has no control to point at, as for a missing one.
    // The label then comes from the plug-in's own template, and from the whole dialog when that
    // lacks the id too.
    const std::wstring where = problem.item >= 0 ? ControlLabel(translated, static_cast<size_t>(problem.item))
                               : mine >= 0       ? ControlLabel(own, static_cast<size_t>(mine))
                                                 : L"dialog 1";
    const std::wstring loss = rule ? rule->loss : L"the dialog misbehaves";
    const std::wstring other = L"control " + Number(problem.other);
    // Every case returns and there is no default, so a compiler that warns about unhandled enum
    // values points here when a fault is added.
    switch (problem.fault) {
    case TemplateFault::missing:
        Error(findings, where, L"missing", loss);
        return;
    case TemplateFault::repeated:
        // The copies are counted afresh in the translation. A repeated button gets its own
        // wording, because it holds no setting that could go unsaved.
        Error(findings, where, L"present " + Number(CopiesOf(translated, problem.control)) + L" times",
              rule && rule->role == ControlRole::button
                  ? L"the button shows more than once"
                  : L"the plug-in works only the first; the others show no setting, and what is set in them "
                    L"is not saved");
        return;
    case TemplateFault::otherClass:
        // Here mine is used as an index without a test for -1: this fault presupposes that the
        // plug-in's own template holds the control.
        Error(findings, where,
              L"not of class " + ClassLabel(own, own.items[static_cast<size_t>(mine)].windowClass) +
                  L" as in the plug-in's own dialog",
              loss);
        return;
    case TemplateFault::awayFromBuddy: {
        // The control just before in the template is the one the up-down attaches to, so the text
        // names it. Item 0 has none before it, hence "nothing".
        const std::wstring before =
            problem.item > 0 ? ControlName(translated, static_cast<size_t>(problem.item - 1)) : L"nothing";
        Error(findings, where, L"not right after its buddy, " + other,
              L"it takes " + before + L" as its buddy and writes its number there, and the number typed into " +
                  other + L" is not saved");
        return;
    }
    case TemplateFault::outsideGroup:
        // Radio buttons clear one another only within their group, so a start rule outside it can
        // stay chosen beside another. For other controls the loss is in keyboard movement.
        Error(findings, where, L"not in the group of " + other,
              rule && rule->role == ControlRole::startRule
                  ? L"choosing it leaves a start rule of the other group chosen: two at once"
                  : L"the arrow keys do not move between it and that group");
        return;
    case TemplateFault::insideOtherGroup:
        Error(findings, where, L"in the group of " + other + L", which the plug-in's own dialog keeps apart",
              L"the arrow keys move between them");
        return;
    case TemplateFault::extraRadioButton:
        Error(findings, where, L"a radio button beside the start rules",
              L"choosing it clears them, and OK keeps the rule saved before");
        return;
    case TemplateFault::outsideArea:
        // Only the header lines have an area to keep to: the banner they are drawn on.
        Error(findings, where, L"reaches outside the banner",
              L"the line has no background of its own there and is drawn over whatever lies beneath");
        return;
    }
}

}  // namespace

// Declared outside the unnamed namespace, so other sources of the checker can name a control the
// same way. It adds only the word "dialog", which keeps these labels apart from those of string
// entries.
std::wstring ControlLabel(const DialogRecords& dialog, size_t index) {
    return L"dialog " + ControlName(dialog, index);
}

void CheckTemplateRules(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings) {
    // Findings keep the order in which the check returns its problems, one finding for one
    // problem.
    for (const TemplateProblem& problem : CheckTranslatedTemplate(own, translated))
        AddRuleProblem(own, translated, problem, findings);
}

void CheckEnglishTexts(const DialogRecords& own, const DialogRecords& translated, std::vector<Finding>& findings) {
    // The caption is compared only with the plug-in's own caption, while a control's text below is
    // compared with those of all its controls.
    const std::wstring caption = TextOf(translated, translated.header.title);
    if (LeftInEnglish(caption, TextOf(own, own.header.title)))
        Warning(findings, L"dialog caption", Quoted(caption) + L" is left in English",
                L"the caption shows untranslated");
    for (size_t i = 0; i < translated.items.size(); ++i) {
        const TTemplateName& title = translated.items[i].title;
        // An ordinal title names a resource and holds no text to translate.
        if (title.isOrdinal) continue;
        const std::wstring text = TextOf(translated, title);
        // The search covers the whole own template instead of the same index, so the result does
        // not depend on the translation keeping the order of controls.
        for (const TTemplateItem& ownItem : own.items) {
            if (!ownItem.title.isOrdinal && LeftInEnglish(text, TextOf(own, ownItem.title))) {
                Warning(findings, ControlLabel(translated, i), Quoted(text) + L" is left in English",
                        L"it shows untranslated");
                // One match is enough: without the break, a text that two of the plug-in's
                // controls share would be reported twice for the same control.
                break;
            }
        }
    }
}
