#include "prefs.h"

#include <commctrl.h>
#include <cstdint>

#include "controls.h"
#include "input_controls.h"
#include "modinfo.h"
#include "playback.h"
#include "resource.h"
#include "scoped.h"
#include "settings.h"
#include "state.h"
#include "text.h"

namespace {

constexpr int kModuleFileNameChars = 260;
constexpr int kEditDigits = 3;
constexpr int kNumberMax = 999;
constexpr int kPercentMax = 100;

// The objects an opening creates stay with the dialog, as window properties,
// until it closes. Closing releases exactly these: a control may be missing
// from a translated template, or hold the dialog's own font, which is not ours.
const wchar_t kIconProp[] = L"QuindlePrefsIcon";
const wchar_t kBannerProp[] = L"QuindlePrefsBanner";
const wchar_t kRegularFontProp[] = L"QuindlePrefsRegularFont";
const wchar_t kTitleFontProp[] = L"QuindlePrefsTitleFont";
const wchar_t kEnableFontProp[] = L"QuindlePrefsEnableFont";

// Removing the property hands the object over once: a second WM_CLOSE finds nothing.
HANDLE TakeObject(HWND dialog, const wchar_t* prop) noexcept { return RemovePropW(dialog, prop); }

LRESULT SendItem(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    return SendDlgItemMessageW(dialog, id, msg, wParam, lParam);
}

void SetItemText(HWND dialog, int id, const TText& text) noexcept {
    SendItem(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.Chars()));
}

// 0 in the low seven bits shows clear, 1 checked. Other numbers only come from
// a hand-edited file; they count as on everywhere else, so they show checked.
WPARAM CheckStateOf(int32_t flag) noexcept { return (flag & 0x7F) != 0 ? BST_CHECKED : BST_UNCHECKED; }

int32_t FlagOf(HWND dialog, int id) noexcept {
    return SendItem(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

int PointsToHeight(int pixelsPerInch, int points) noexcept { return -MulDiv(points, pixelsPerInch, 72); }

// Creates a font from `font`, hands it to the controls and keeps it on the
// dialog. Without it the controls keep the dialog's font.
void GiveFont(HWND dialog, const LOGFONTW& font, const wchar_t* prop, std::initializer_list<int> ids) noexcept {
    ScopedFont created(CreateFontIndirectW(&font));
    if (!created || !SetPropW(dialog, prop, created.get())) return;
    for (int id : ids) SendItem(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(created.get()), TRUE);
    created.release();  // the dialog owns it now
}

void ShowIcon(HWND dialog) noexcept {
    ScopedIcon icon(static_cast<HICON>(
        LoadImageW(OwnModule(), MAKEINTRESOURCEW(IDI_PLUGIN), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    if (!icon || !SetPropW(dialog, kIconProp, icon.get())) return;
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.release()));
}

void ShowBanner(HWND dialog) noexcept {
    ScopedBitmap banner(static_cast<HBITMAP>(
        LoadImageW(OwnModule(), MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
    if (!banner || !SetPropW(dialog, kBannerProp, banner.get())) return;
    SendItem(dialog, IDC_BANNER, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner.release()));
}

void ShowHeaderLines(HWND dialog, HMODULE strings) noexcept {
    wchar_t buffer[kModuleFileNameChars];
    const DWORD length = GetModuleFileNameW(OwnModule(), buffer, kModuleFileNameChars);
    const TText fileName(buffer, length < kModuleFileNameChars ? static_cast<int>(length) : 0);
    TText lines[3];
    HeaderLinesText(fileName, strings, lines);
    SetItemText(dialog, IDC_BUILD_DATE, lines[IDS_BUILD_DATE]);
    SetItemText(dialog, IDC_TITLE, lines[IDS_TITLE_VERSION]);
    SetItemText(dialog, IDC_MAKER, lines[IDS_MAKER_LINE]);
}

// The header lines 7 pt (title bold), the enable box 8 pt bold, otherwise
// the dialog's font; sized for the dialog's screen unless `pixelsPerInch`
// names another.
void GiveFonts(HWND dialog, int pixelsPerInch) noexcept {
    const HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!dialogFont) return;
    LOGFONTW font = {};
    if (GetObjectW(dialogFont, sizeof(font), &font) == 0) return;
    const WindowDC context(dialog);
    if (!context.dc) return;
    if (pixelsPerInch == 0) pixelsPerInch = GetDeviceCaps(context.dc, LOGPIXELSY);
    font.lfHeight = PointsToHeight(pixelsPerInch, 7);
    font.lfWeight = FW_NORMAL;
    GiveFont(dialog, font, kRegularFontProp, {IDC_MAKER, IDC_BUILD_DATE});
    font.lfWeight = FW_BOLD;
    GiveFont(dialog, font, kTitleFontProp, {IDC_TITLE});
    font.lfHeight = PointsToHeight(pixelsPerInch, 8);
    GiveFont(dialog, font, kEnableFontProp, {IDC_ENABLE});
}

// The controls the procedure sets up, shows the settings in and takes them
// back from, as it works them.
struct TWorkedControl {
    int id;
    TControlRole role;
    int32_t TPluginSettings::*setting;
    int32_t choice;
};

constexpr bool IsWorked(const TControlRow& row) { return row.setting || row.role == crNumberEdit; }
constexpr TWorkedControl WorkedOf(const TControlRow& row) {
    return {static_cast<int>(row.id), row.role, row.setting, row.choice};
}

constexpr auto kWorked = SelectRows<TWorkedControl, CountRows(IsWorked)>(IsWorked, WorkedOf);

// The dialog has always shown the check boxes first and taken the hot key
// back first: by role, and in the table's order within each role.
constexpr TControlRole kLimitOrder[] = {crNumberEdit, crUpDown, crTrackBar};
constexpr TControlRole kShowOrder[] = {crCheckBox, crStartRule, crHotKey, crUpDown, crTrackBar};
constexpr TControlRole kApplyOrder[] = {crHotKey, crUpDown, crTrackBar, crCheckBox, crStartRule};

void SetLimit(HWND dialog, const TWorkedControl& control) noexcept {
    switch (control.role) {
    case crNumberEdit:
        SendItem(dialog, control.id, EM_LIMITTEXT, kEditDigits, 0);
        break;
    case crUpDown:
        SendItem(dialog, control.id, UDM_SETRANGE32, 0, kNumberMax);
        break;
    case crTrackBar:
        // The range three times over, as the dialog has always set it; each call redraws.
        SendItem(dialog, control.id, TBM_SETRANGE, TRUE, MAKELONG(0, kPercentMax));
        SendItem(dialog, control.id, TBM_SETRANGEMIN, TRUE, 0);
        SendItem(dialog, control.id, TBM_SETRANGEMAX, TRUE, kPercentMax);
        break;
    default:
        break;
    }
}

void ShowSetting(HWND dialog, const TWorkedControl& control) noexcept {
    if (!control.setting) return;
    const int32_t value = Settings.*control.setting;
    switch (control.role) {
    case crCheckBox:
        SendItem(dialog, control.id, BM_SETCHECK, CheckStateOf(value), 0);
        break;
    case crStartRule:
        // A value no button stands for selects none.
        if (value == control.choice) SendItem(dialog, control.id, BM_SETCHECK, BST_CHECKED, 0);
        break;
    case crHotKey:
        SendItem(dialog, control.id, HKM_SETHOTKEY, static_cast<WPARAM>(value), 0);
        break;
    case crUpDown:
        // Only the low 16 bits reach the up-downs.
        SendItem(dialog, control.id, UDM_SETPOS32, 0, static_cast<uint16_t>(value));
        break;
    case crTrackBar:
        SendItem(dialog, control.id, TBM_SETPOS, TRUE, value);
        break;
    default:
        break;
    }
}

void ApplySetting(HWND dialog, const TWorkedControl& control) noexcept {
    if (!control.setting) return;
    int32_t& value = Settings.*control.setting;
    switch (control.role) {
    case crCheckBox:
        value = FlagOf(dialog, control.id);
        break;
    case crStartRule:
        // The last one selected wins; with none selected the setting keeps its value.
        if (FlagOf(dialog, control.id)) value = control.choice;
        break;
    case crHotKey:
        value = static_cast<int32_t>(SendItem(dialog, control.id, HKM_GETHOTKEY, 0, 0));
        break;
    case crUpDown:
        // The up-downs take the number shown in their buddy edits first.
        value = static_cast<int32_t>(SendItem(dialog, control.id, UDM_GETPOS32, 0, 0));
        break;
    case crTrackBar:
        value = static_cast<int32_t>(SendItem(dialog, control.id, TBM_GETPOS, 0, 0));
        break;
    default:
        break;
    }
}

// Each control of each role in `order`, handed to `work`.
template <size_t N>
void ForEachWorked(HWND dialog, const TControlRole (&order)[N], void (*work)(HWND, const TWorkedControl&)) noexcept {
    for (TControlRole role : order)
        for (const TWorkedControl& control : kWorked)
            if (control.role == role) work(dialog, control);
}

// The creation parameter: 0 from the player's configure command, a
// TPrefsOpening from the translators' checker.
INT_PTR PrefsInitDialog(HWND dialog, UINT, WPARAM, LPARAM lParam) noexcept {
    const auto* opening = reinterpret_cast<const TPrefsOpening*>(lParam);
    const HMODULE strings = opening ? opening->strings : State.StringModule;
    ShowIcon(dialog);
    ShowBanner(dialog);
    ShowHeaderLines(dialog, strings);
    GiveFonts(dialog, opening ? opening->pixelsPerInch : 0);
    ForEachWorked(dialog, kLimitOrder, SetLimit);
    ForEachWorked(dialog, kShowOrder, ShowSetting);
    PrepareInputControls(dialog, strings);
    // Posted: the read-out is filled once the dialog's own loop runs.
    PostMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_POSITION_TRACK)));
    return TRUE;
}

INT_PTR PrefsCommand(HWND dialog, UINT, WPARAM wParam, LPARAM) noexcept {
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    switch (LOWORD(wParam)) {
    case IDOK:
        ForEachWorked(dialog, kApplyOrder, ApplySetting);
        ReregisterToggleHotKey();
        SaveSettings();
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        break;
    case IDCANCEL:
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        break;
    }
    return 0;
}

INT_PTR PrefsHScroll(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) noexcept {
    // Track-bar codes TB_LINEUP to TB_ENDTRACK; a null lParam is a window scroll bar.
    const HWND track = GetDlgItem(dialog, IDC_POSITION_TRACK);
    if (LOWORD(wParam) > TB_ENDTRACK || !track || reinterpret_cast<HWND>(lParam) != track) return 0;
    const int32_t position = static_cast<int32_t>(SendMessageW(track, TBM_GETPOS, 0, 0));
    SetItemText(dialog, IDC_POSITION_LABEL, FormatText(L"%d%%", {position}));
    return 0;
}

INT_PTR PrefsCtlColorStatic(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) {
    case IDC_TITLE:
    case IDC_MAKER:
    case IDC_BUILD_DATE:
        // Drawn straight onto the banner.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    default:
        // DefWindowProcW, not FALSE, though this is a dialog: its brush, as this dialog has always had.
        return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

INT_PTR PrefsClose(HWND dialog, UINT, WPARAM wParam, LPARAM) noexcept {
    if (HANDLE icon = TakeObject(dialog, kIconProp)) {
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, 0);
        DestroyIcon(static_cast<HICON>(icon));
    }
    if (HANDLE banner = TakeObject(dialog, kBannerProp)) {
        SendItem(dialog, IDC_BANNER, STM_SETIMAGE, IMAGE_BITMAP, 0);
        DeleteObject(banner);
    }
    for (const wchar_t* prop : {kRegularFontProp, kTitleFontProp, kEnableFontProp})
        if (HANDLE font = TakeObject(dialog, prop)) DeleteObject(font);
    // WM_CLOSE carries no parameters: the result is 0 on every path, and nobody reads it.
    EndDialog(dialog, LOWORD(wParam));
    return 0;
}

// The last message, however the dialog ends: its controls are gone by now.
INT_PTR PrefsNcDestroy(HWND dialog, UINT, WPARAM, LPARAM) noexcept {
    EndInputControls(dialog);
    return 0;
}

}  // namespace

INT_PTR CALLBACK PrefsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
    case WM_INITDIALOG: return PrefsInitDialog(dialog, msg, wParam, lParam);
    case WM_COMMAND: return PrefsCommand(dialog, msg, wParam, lParam);
    case WM_HSCROLL: return PrefsHScroll(dialog, msg, wParam, lParam);
    case WM_CTLCOLORSTATIC: return PrefsCtlColorStatic(dialog, msg, wParam, lParam);
    case WM_CLOSE: return PrefsClose(dialog, msg, wParam, lParam);
    case WM_NCDESTROY: return PrefsNcDestroy(dialog, msg, wParam, lParam);
    default: return 0;
    }
}
