#include "modinfo.h"

#include "plugin.h"

namespace {

const wchar_t kLanguageModuleName[] = L"gen_quindle.lng";

TText LanguageDirectory() noexcept {
    const LRESULT answer = SendMessageW(Plugin.hwndParent, WM_WA_IPC, LANGUAGEPACK_QUERY_DIRECTORY,
                                        IPC_GET_LANGUAGEPACKINSTANCE);
    return TText(reinterpret_cast<const wchar_t*>(answer));
}

}  // namespace

void LoadLanguageModule() noexcept {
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
            State.StringModule = LoadLibraryExW(path.Chars(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            SetErrorMode(0);
        }
    }
    State.OwnsStringModule = State.StringModule != nullptr;
    if (!State.OwnsStringModule) State.StringModule = Plugin.hDllInstance;
}

void FreeLanguageModule() noexcept {
    if (State.OwnsStringModule) FreeLibrary(State.StringModule);
}

TText LoadModuleString(UINT id) noexcept { return LoadStringText(State.StringModule, id); }

void ReadVersionInfo(const TText&, TStringFileInfoW&) noexcept {}

void FileBuildDateText(const TText&, TText& text) noexcept { text = TText(); }
