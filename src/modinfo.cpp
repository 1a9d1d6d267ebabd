#include "modinfo.h"

#include "module_reader.h"
#include "resource.h"
#include "scoped.h"
#include "state.h"

namespace {

const wchar_t kLanguageModuleName[] = L"gen_quindle.lng";

TText LanguageDirectory() noexcept {
    const LRESULT answer = SendMessageW(Plugin.hwndParent, WM_WA_IPC, LANGUAGEPACK_QUERY_DIRECTORY,
                                        IPC_GET_LANGUAGEPACKINSTANCE);
    return TText(reinterpret_cast<const wchar_t*>(answer));
}

// --- Format directives ------------------------------------------------------

// What a directive takes from the argument block: a text address, or one
// 32-bit value. A formatter that reads a value as an address crashes.
enum TDirectiveKind { dkNone, dkText, dkValue, dkUnknown };

bool IsDigit(wchar_t c) noexcept { return c >= L'0' && c <= L'9'; }

// The next directive of `format` from `at` on, in wvsprintfW's syntax:
// %[-][#][0][width][.precision][l|h]type. `%%` is a percent sign, not a
// directive. Anything the formatter does not document reads as unknown.
TDirectiveKind NextDirective(const wchar_t*& at) noexcept {
    for (;;) {
        while (*at && *at != L'%') ++at;
        if (!*at) return dkNone;
        ++at;
        if (*at == L'%') {
            ++at;
            continue;
        }
        if (*at == L'-') ++at;
        if (*at == L'#') ++at;
        if (*at == L'0') ++at;
        while (IsDigit(*at)) ++at;
        if (*at == L'.') {
            ++at;
            while (IsDigit(*at)) ++at;
        }
        if (*at == L'l' || *at == L'h') ++at;
        switch (*at) {
        case L's':
        case L'S':
            ++at;
            return dkText;
        case L'c':
        case L'C':
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
            ++at;
            return dkValue;
        default:
            return dkUnknown;
        }
    }
}

}  // namespace

// --- Language module --------------------------------------------------------

namespace {

// The module file as read from disk, and the handle that keeps writers and
// deleters out until the platform has mapped the very bytes that were checked.
struct TModuleFile {
    ScopedHandle handle;
    ScopedHeapBlock bytes;
    DWORD size = 0;
};

bool ReadModuleFile(const TText& path, TModuleFile& file) noexcept {
    file.handle = ScopedFileHandle(
        CreateFileW(path.Chars(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.handle) return false;
    DWORD high = 0;
    file.size = GetFileSize(file.handle.get(), &high);
    // Too large a file (or one whose size cannot be told) is not read: the
    // reader refuses it by its size alone.
    if (high != 0) file.size = MAXDWORD;
    if (file.size > kMaxLanguageModuleSize) return true;
    file.bytes.reset(HeapAlloc(GetProcessHeap(), 0, file.size ? file.size : 1));
    if (!file.bytes) return false;
    BYTE* bytes = static_cast<BYTE*>(file.bytes.get());
    DWORD read = 0;
    for (DWORD done = 0; done < file.size; done += read) {
        if (!ReadFile(file.handle.get(), bytes + done, file.size - done, &read, nullptr) || read == 0)
            return false;
    }
    return true;
}

}  // namespace

namespace {

// The handle that keeps writers and deleters out of the translation in use,
// from its check until it is freed: the platform reads the mapped module
// again at every config and for the header lines, and a writer could
// otherwise change those bytes after the check.
HANDLE HeldModuleFile = nullptr;

// Checked as read from disk, not as mapped: the exact size tells a cut file,
// and a copy of our own cannot change or vanish under the reader. `held`
// (may be null) gets the handle that denies writing, once the module loaded.
HMODULE LoadChecked(const TText& path, TModuleFindings* findings, HANDLE* held) noexcept {
    TModuleFile file;
    if (!ReadModuleFile(path, file) ||
        !CheckLanguageModule(static_cast<const BYTE*>(file.bytes.get()), file.size, findings, nullptr))
        return nullptr;
    HMODULE module = LoadLibraryExW(path.Chars(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A module already loaded to run comes back as that image, laid out by
    // addresses rather than as the file that was checked.
    if (module && (reinterpret_cast<ULONG_PTR>(module) & 1) == 0) {
        FreeLibrary(module);
        return nullptr;
    }
    if (module && held) *held = file.handle.release();
    return module;
}

void ReleaseModuleFile() noexcept {
    if (HeldModuleFile) CloseHandle(HeldModuleFile);
    HeldModuleFile = nullptr;
}

}  // namespace

HMODULE LoadCheckedModule(const TText& path, TModuleFindings* findings) noexcept {
    return LoadChecked(path, findings, nullptr);
}

void LoadLanguageModule() noexcept {
    // Decided afresh: a handle left from an earlier start must never be taken
    // for a translation, or quit would free the plug-in's own module.
    HMODULE translation = nullptr;
    if (SendMessageW(Plugin.hwndParent, WM_WA_IPC, LANGUAGEPACK_QUERY_OWN,
                     IPC_GET_LANGUAGEPACKINSTANCE) == 0) {
        const TText directory = StripTrailingBackslash(LanguageDirectory());
        // No directory would make the path relative: the module would then be
        // looked for wherever the process happens to be. Use our own instead.
        const TText path = directory.IsEmpty()
                               ? TText()
                               : FormatText(L"%s\\%s", {directory, TText(kLanguageModuleName)});
        if (!path.IsEmpty() && FileExists(path)) {
            SetErrorMode(SEM_FAILCRITICALERRORS);
            ReleaseModuleFile();
            translation = LoadChecked(path, nullptr, &HeldModuleFile);
            // 0, not the mode before: the player's critical-error boxes show again, as always after us.
            SetErrorMode(0);
        }
    }
    State.OwnsStringModule = translation != nullptr;
    State.StringModule = translation ? translation : Plugin.hDllInstance;
}

void FreeLanguageModule() noexcept {
    if (State.OwnsStringModule) FreeLibrary(State.StringModule);
    // Unmapped first, then open to writers again.
    ReleaseModuleFile();
}

void UseOwnResources() noexcept {
    FreeLanguageModule();
    State.OwnsStringModule = FALSE;
    State.StringModule = Plugin.hDllInstance;
}

bool SameDirectives(const TText& format, const TText& reference) noexcept {
    const wchar_t* formatAt = format.Chars();
    const wchar_t* referenceAt = reference.Chars();
    for (;;) {
        const TDirectiveKind kind = NextDirective(formatAt);
        if (kind == dkUnknown || kind != NextDirective(referenceAt)) return false;
        if (kind == dkNone) return true;
    }
}

TText LoadModuleString(HMODULE strings, UINT id) noexcept {
    TText entry = LoadStringText(strings, id);
    if (strings == OwnModule() || entry.IsEmpty()) return entry;
    // A language module is anyone's file: its entry is used as a format only
    // when it takes the same values, in the same order, as our own.
    TText own = LoadStringText(OwnModule(), id);
    return SameDirectives(entry, own) ? entry : own;
}

// --- Version information -----------------------------------------------------

namespace {

struct TVersionKey {
    const wchar_t* name;
    TText TStringFileInfoW::*field;
};

const TVersionKey kVersionKeys[] = {
    {L"CompanyName", &TStringFileInfoW::CompanyName},
    {L"FileDescription", &TStringFileInfoW::FileDescription},
    {L"FileVersion", &TStringFileInfoW::FileVersion},
    {L"InternalName", &TStringFileInfoW::InternalName},
    {L"LegalCopyright", &TStringFileInfoW::LegalCopyright},
    {L"LegalTrademarks", &TStringFileInfoW::LegalTrademarks},
    {L"OriginalFileName", &TStringFileInfoW::OriginalFileName},
    {L"ProductName", &TStringFileInfoW::ProductName},
    {L"ProductVersion", &TStringFileInfoW::ProductVersion},
    {L"Comments", &TStringFileInfoW::Comments},
    {L"PrivateBuild", &TStringFileInfoW::PrivateBuild},
    {L"SpecialBuild", &TStringFileInfoW::SpecialBuild},
    {L"LanguageName", &TStringFileInfoW::LanguageName},
    {L"LanguageID", &TStringFileInfoW::LanguageID},
};

// One read of a file's version information: the buffer and the block of the
// first translation.
struct TVersionBuffer {
    void* data;
    DWORD size;
    TText translation;
};

// The value's text inside the buffer, or null.
const wchar_t* QueryVersionString(const TVersionBuffer& version, const wchar_t* key) noexcept {
    const TText path = FormatText(L"\\StringFileInfo\\%s\\%s", {version.translation, TText(key)});
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(version.data, path.Chars(), &value, &length) || length == 0) return nullptr;
    return static_cast<const wchar_t*>(value);
}

// The text up to its null, but never past the end of the buffer: a damaged
// resource may lack the null.
TText CopyVersionText(const TVersionBuffer& version, const wchar_t* value) noexcept {
    if (!value) return TText();
    const wchar_t* end = reinterpret_cast<const wchar_t*>(static_cast<const BYTE*>(version.data) +
                                                          version.size);
    const wchar_t* at = value;
    while (at < end && *at) ++at;
    return TText(value, static_cast<int>(at - value));
}

}  // namespace

void ReadVersionInfo(const TText& fileName, TStringFileInfoW& info) noexcept {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName.Chars(), &handle);
    if (size == 0) return;
    ScopedHeapBlock buffer(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    if (!buffer) return;
    if (!GetFileVersionInfoW(fileName.Chars(), 0, size, buffer.get())) return;
    void* pairs = nullptr;
    UINT length = 0;
    // A pair is two 16-bit words; a shorter table holds none.
    if (!VerQueryValueW(buffer.get(), L"\\VarFileInfo\\Translation", &pairs, &length) ||
        length < 2 * sizeof(WORD))
        return;
    const WORD* pair = static_cast<const WORD*>(pairs);
    const TVersionBuffer version = {
        buffer.get(), size,
        FormatText(L"%.4x%.4x", {static_cast<uint32_t>(pair[0]), static_cast<uint32_t>(pair[1])})};
    for (const TVersionKey& key : kVersionKeys)
        info.*key.field = CopyVersionText(version, QueryVersionString(version, key.name));
}

void HeaderLinesText(const TText& fileName, HMODULE strings, TText (&lines)[3]) noexcept {
    TStringFileInfoW info;
    ReadVersionInfo(fileName, info);
    FileBuildDateText(fileName, strings, lines[IDS_BUILD_DATE]);
    lines[IDS_TITLE_VERSION] =
        FormatText(LoadModuleString(strings, IDS_TITLE_VERSION), {info.ProductName, info.FileVersion});
    lines[IDS_MAKER_LINE] = FormatText(LoadModuleString(strings, IDS_MAKER_LINE), {info.CompanyName});
}

// --- Build date ----------------------------------------------------------------

void FileBuildDateText(const TText& fileName, HMODULE strings, TText& text) noexcept {
    text = TText();
    const auto file = ScopedFileHandle(CreateFileW(fileName.Chars(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return;
    FILETIME lastWrite;
    if (!GetFileTime(file.get(), nullptr, nullptr, &lastWrite)) return;
    BuildDateText(lastWrite, strings, text);
}

void BuildDateText(const FILETIME& lastWrite, HMODULE strings, TText& text) noexcept {
    text = TText();
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(&lastWrite, &utc)) return;
    // The bias of the period the clock is in now is dropped, so a time is
    // shown as the clock showed it when written in the other period. Without
    // zone information there is nothing to convert by: the line stays empty.
    TIME_ZONE_INFORMATION zone;
    switch (GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_UNKNOWN:
    case TIME_ZONE_ID_DAYLIGHT:
        zone.DaylightBias = 0;
        break;
    case TIME_ZONE_ID_STANDARD:
        zone.StandardBias = 0;
        break;
    default:
        return;
    }
    SYSTEMTIME local;
    if (!SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) return;
    text = FormatText(LoadModuleString(strings, IDS_BUILD_DATE),
                      {static_cast<uint32_t>(local.wHour), static_cast<uint32_t>(local.wMinute),
                       static_cast<uint32_t>(local.wSecond), static_cast<uint32_t>(local.wDay),
                       static_cast<uint32_t>(local.wMonth), static_cast<uint32_t>(local.wYear)});
}
