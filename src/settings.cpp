#include "settings.h"

#include "controls.h"
#include "state.h"
#include "text.h"

namespace {

const wchar_t kSection[] = L"gen_quindle_config";

constexpr int kSectionListStep = 260;

TAnsiText PlayerSettingsDirectory() noexcept {
    const LRESULT answer = SendMessageA(Plugin.hwndParent, WM_WA_IPC, 0, IPC_GETINIDIRECTORY);
    return TAnsiText(reinterpret_cast<const char*>(answer));
}

// <settings directory>\Plugins\gen_quindle.ini; empty when the player names no directory.
TText SettingsFilePath() noexcept {
    const TText directory = StripTrailingBackslash(AnsiToWide(PlayerSettingsDirectory(), CP_ACP));
    // Without a directory the path would be relative, and the platform would
    // read and write the file somewhere else entirely.
    if (directory.IsEmpty()) return TText();
    return FormatText(L"%s\\Plugins\\%s", {directory, TText(L"gen_quindle.ini")});
}

bool IniSectionExists(const TText& file, const TText& section) noexcept {
    DWORD size = kSectionListStep;
    TText names;
    DWORD count = 0;
    for (;;) {
        names = TText::OfLength(static_cast<int>(size));
        if (names.IsEmpty()) return false;
        count = GetPrivateProfileSectionNamesW(names.Buffer(), size, file.Chars());
        if (count != size - 2) break;  // the platform's sign that the list did not fit
        size += kSectionListStep;
    }
    // Names, each closed by a null, then the null that closes the list.
    const wchar_t* name = names.Chars();
    const wchar_t* end = name + count;
    while (name < end && *name) {
        if (lstrcmpiW(section.Chars(), name) == 0) return true;
        name += lstrlenW(name) + 1;
    }
    return false;
}

int32_t IniReadInt(const TText& file, const TText& section, const TText& key) noexcept {
    return static_cast<int32_t>(GetPrivateProfileIntW(section.Chars(), key.Chars(), 0, file.Chars()));
}

bool IniWriteInt(const TText& file, const TText& section, const TText& key, int32_t value) noexcept {
    return WritePrivateProfileStringW(section.Chars(), key.Chars(), IntToText(value).Chars(),
                                      file.Chars()) != 0;
}

}  // namespace

void LoadSettings() noexcept {
    const TText path = SettingsFilePath();
    if (path.IsEmpty() || !FileExists(path)) {
        Settings = TPluginSettings{};
        Settings.PlayType = ptFromPosition;
        return;
    }
    if (!IniSectionExists(path, kSection)) return;
    for (const TSettingKey& key : kSettingKeys) Settings.*key.field = IniReadInt(path, kSection, key.name);
}

void SaveSettings() noexcept {
    const TText path = SettingsFilePath();
    if (path.IsEmpty()) return;
    for (const TSettingKey& key : kSettingKeys) IniWriteInt(path, kSection, key.name, Settings.*key.field);
}
