// The module as the plug-in takes it, then each job of the checker in turn.
#include "check.h"

#include "check_parts.h"
#include "modinfo.h"
#include "plugin.h"
#include "resource.h"

namespace {

// Dialog 1 of `module`, read from its bytes. False without one too; the
// records' `end` then says nothing failed.
bool ReadDialogOf(HMODULE module, DialogRecords& dialog) {
    dialog = DialogRecords{};
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_PREFERENCES), RT_DIALOG);
    const void* data = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (!data) return false;
    return ReadDialogRecords(data, SizeofResource(module, found), dialog);
}

// Whether the plug-in takes the file as its translation at all, and if so the
// module and its dialog 1: the plug-in's own routine reads and checks the
// file and loads it, so that the checker refuses exactly what the plug-in
// refuses.
ModuleUse OpenTranslation(const std::wstring& path, Translation& out, std::vector<Finding>& findings) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Error(findings, L"file", L"a folder", L"nothing can be checked");
        return ModuleUse::unreadable;
    }
    {
        const auto file = ScopedFileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                       OPEN_EXISTING, 0, nullptr));
        if (!file) {
            Error(findings, L"file", L"cannot be opened (" + SystemError(GetLastError()) + L")",
                  L"nothing can be checked");
            return ModuleUse::unreadable;
        }
    }

    TModuleFinding found[64];
    TModuleFindings list = {found, 64, 0};
    const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    out.module.reset(LoadCheckedModule(TText(path.c_str()), &list));
    const DWORD loadError = GetLastError();
    SetErrorMode(errorMode);
    if (list.count) {
        AddRefusals(list, path, findings);
        return ModuleUse::refused;
    }
    if (!out.module) {
        Error(findings, L"file", L"not a module the platform loads (" + SystemError(loadError) + L")",
              kOwnInstead);
        return ModuleUse::refused;
    }

    // The reader passed it: the platform's resource routines read inside it.
    if (!ReadDialogOf(out.module.get(), out.dialog)) {
        const TTemplateReader& end = out.dialog.end;
        Error(findings, L"dialog 1", L"unreadable" + (end.failed ? L": " + Widen(DescribeEnd(end)) : L""),
              kOwnInstead);
        return ModuleUse::refused;
    }
    return ModuleUse::used;
}

// The plug-in's own template, from the resources this program carries.
DialogRecords OwnTemplate() {
    DialogRecords own;
    ReadDialogOf(OwnModule(), own);
    return own;
}

}  // namespace

ModuleReport CheckModuleFile(const std::wstring& path) {
    ModuleReport report;
    Translation translation;
    report.use = OpenTranslation(path, translation, report.findings);
    if (report.use != ModuleUse::used) return report;
    std::vector<Finding> measured;
    if (!CheckBuiltDialog(translation, measured)) {
        report.findings = measured;
        report.use = ModuleUse::refused;
        return report;
    }
    const DialogRecords own = OwnTemplate();
    CheckReadEntries(translation.module.get(), report.entries, report.findings);
    CheckTemplateRules(own, translation.dialog, report.findings);
    report.findings.insert(report.findings.end(), measured.begin(), measured.end());
    CheckEnglishTexts(own, translation.dialog, report.findings);
    CheckUnreadEntries(translation.module.get(), report.findings);
    return report;
}
