// The module as the plug-in takes it, then each job of the checker in turn.
#include "check.h"

#include "check_parts.h"
#include "modinfo.h"
#include "resource.h"
#include "state.h"

TByteView ResourceBytes(HMODULE module, LPCWSTR type, WORD id) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    const void* data = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (!data) return TByteView{nullptr, 0};
    return TByteView{static_cast<const uint8_t*>(data), static_cast<uint32_t>(SizeofResource(module, found))};
}

namespace {

// Dialog 1 of `module`, read from its bytes. False without one too; the
// records' `end` then says nothing failed.
bool ReadDialogOf(HMODULE module, DialogRecords& dialog) {
    dialog = DialogRecords{};
    const TByteView bytes = ResourceBytes(module, RT_DIALOG, IDD_PREFERENCES);
    if (!bytes.data) return false;
    return ReadDialogRecords(bytes.data, bytes.size, dialog);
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

BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) noexcept {
    *reinterpret_cast<DWORD*>(found) = language;
    return FALSE;  // the plug-in's reader let one language through
}

// The language of a resource; false when the module lacks it.
bool LanguageOf(HMODULE module, LPCWSTR type, WORD id, LANGID& language) {
    DWORD found = 0x10000;  // no language has this number
    EnumResourceLanguagesW(module, type, MAKEINTRESOURCEW(id), TakeLanguage, reinterpret_cast<LONG_PTR>(&found));
    if (found > 0xFFFF) return false;
    language = static_cast<LANGID>(found);
    return true;
}

std::wstring OwnFileName() {
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(OwnModule(), name, MAX_PATH);
    return std::wstring(name, length < MAX_PATH ? length : 0);
}

// The header lines as the dialog fills them, with `strings` the translation;
// without a plug-in file, from this program's version resource (the
// plug-in's) and dated by the release.
void FillHeaderLines(HMODULE strings, const std::wstring& pluginFile, std::wstring (&lines)[3]) {
    TText texts[3];
    HeaderLinesText(TText((pluginFile.empty() ? OwnFileName() : pluginFile).c_str()), strings, texts);
    if (pluginFile.empty()) BuildDateText(ReleaseTime(), strings, texts[IDS_BUILD_DATE]);
    for (int entry = 0; entry < 3; ++entry) lines[entry] = TextOf(texts[entry]);
}

}  // namespace

const DialogRecords& OwnDialog() {
    static const DialogRecords own = [] {
        DialogRecords records;
        ReadDialogOf(OwnModule(), records);
        return records;
    }();
    return own;
}

std::wstring VersionLine() {
    TStringFileInfoW info;
    ReadVersionInfo(TText(OwnFileName().c_str()), info);
    return L"lngcheck " + TextOf(info.FileVersion) + L" (" + TextOf(info.ProductName) + L", " +
           TextOf(info.CompanyName) + L")";
}

FILETIME ReleaseTime() {
    const BYTE* image = reinterpret_cast<const BYTE*>(OwnModule());
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    constexpr ULONGLONG kSecondsFrom1601To1970 = 11644473600ULL;
    const ULONGLONG ticks = (headers->FileHeader.TimeDateStamp / 2 * 2 + kSecondsFrom1601To1970) * 10000000ULL;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

ModuleReport CheckModuleFile(const std::wstring& path, const std::wstring& pluginFile) {
    ModuleReport report;
    Translation translation;
    report.use = OpenTranslation(path, translation, report.findings);
    if (report.use != ModuleUse::used) return report;
    FillHeaderLines(translation.module.get(), pluginFile, report.lines);
    LanguageOf(translation.module.get(), RT_DIALOG, IDD_PREFERENCES, report.dialogLanguage);
    // Without the entries' block, the dialog's language is the module's.
    if (!LanguageOf(translation.module.get(), RT_STRING, IDS_TITLE_VERSION / 16 + 1, report.stringLanguage))
        report.stringLanguage = report.dialogLanguage;
    std::vector<Finding> measured;
    if (!CheckBuiltDialog(translation, report.lines, measured)) {
        report.findings = measured;
        report.use = ModuleUse::refused;
        return report;
    }
    const DialogRecords& own = OwnDialog();
    CheckReadEntries(translation.module.get(), report.entries, report.findings);
    CheckTemplateRules(own, translation.dialog, report.findings);
    CheckLayout(own, translation.dialog, report.findings);
    report.findings.insert(report.findings.end(), measured.begin(), measured.end());
    CheckEnglishTexts(own, translation.dialog, report.findings);
    CheckTextMarks(translation.dialog, report.lines, report.findings);
    CheckReaderNames(translation.module.get(), report.findings);
    CheckUnreadEntries(translation.module.get(), report.findings);
    return report;
}
