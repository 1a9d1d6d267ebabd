#include "prefs.h"

#include <commctrl.h>
#include <cstdint>

#include "input_controls.h"
#include "modinfo.h"
#include "playback.h"
#include "plugin.h"
#include "resource.h"
#include "scoped.h"
#include "settings.h"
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

    TStringFileInfoW info;
    ReadVersionInfo(fileName, info);

    TText buildDate;
    FileBuildDateText(fileName, strings, buildDate);
    SetItemText(dialog, IDC_BUILD_DATE, buildDate);
    SetItemText(dialog, IDC_TITLE, TitleLineText(strings, info));
    SetItemText(dialog, IDC_MAKER, MakerLineText(strings, info));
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

void SetLimits(HWND dialog) noexcept {
    SendItem(dialog, IDC_TIMER_EDIT, EM_LIMITTEXT, kEditDigits, 0);
    SendItem(dialog, IDC_SECOND_EDIT, EM_LIMITTEXT, kEditDigits, 0);
    SendItem(dialog, IDC_TIMER_SPIN, UDM_SETRANGE32, 0, kNumberMax);
    SendItem(dialog, IDC_SECOND_SPIN, UDM_SETRANGE32, 0, kNumberMax);
    // The range three times over, as the dialog has always set it; each call redraws.
    SendItem(dialog, IDC_POSITION_TRACK, TBM_SETRANGE, TRUE, MAKELONG(0, kPercentMax));
    SendItem(dialog, IDC_POSITION_TRACK, TBM_SETRANGEMIN, TRUE, 0);
    SendItem(dialog, IDC_POSITION_TRACK, TBM_SETRANGEMAX, TRUE, kPercentMax);
}

int PlayTypeButton(int32_t playType) noexcept {
    switch (playType) {
    case ptFromPosition: return IDC_FROM_POSITION;
    case ptFromSecond: return IDC_FROM_SECOND;
    case ptFromRandom: return IDC_FROM_RANDOM;
    default: return 0;
    }
}

void ShowSettings(HWND dialog) noexcept {
    SendItem(dialog, IDC_ENABLE, BM_SETCHECK, CheckStateOf(Settings.EnableQuindle), 0);
    SendItem(dialog, IDC_TIMER_ENABLE, BM_SETCHECK, CheckStateOf(Settings.EnableTimer), 0);
    if (const int button = PlayTypeButton(Settings.PlayType)) SendItem(dialog, button, BM_SETCHECK, BST_CHECKED, 0);
    SendItem(dialog, IDC_HOTKEY, HKM_SETHOTKEY, static_cast<WPARAM>(Settings.HotKey), 0);
    // Only the low 16 bits reach the up-downs.
    SendItem(dialog, IDC_TIMER_SPIN, UDM_SETPOS32, 0, static_cast<uint16_t>(Settings.TimerValue));
    SendItem(dialog, IDC_SECOND_SPIN, UDM_SETPOS32, 0, static_cast<uint16_t>(Settings.PlaySec));
    SendItem(dialog, IDC_POSITION_TRACK, TBM_SETPOS, TRUE, Settings.PlayPos);
}

void ApplySettings(HWND dialog) noexcept {
    Settings.HotKey = static_cast<int32_t>(SendItem(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0));
    // The up-downs take the number shown in their buddy edits first.
    Settings.TimerValue = static_cast<int32_t>(SendItem(dialog, IDC_TIMER_SPIN, UDM_GETPOS32, 0, 0));
    Settings.PlaySec = static_cast<int32_t>(SendItem(dialog, IDC_SECOND_SPIN, UDM_GETPOS32, 0, 0));
    Settings.PlayPos = static_cast<int32_t>(SendItem(dialog, IDC_POSITION_TRACK, TBM_GETPOS, 0, 0));
    Settings.EnableQuindle = FlagOf(dialog, IDC_ENABLE);
    Settings.EnableTimer = FlagOf(dialog, IDC_TIMER_ENABLE);
    // With no rule selected the setting keeps its value.
    if (FlagOf(dialog, IDC_FROM_POSITION)) Settings.PlayType = ptFromPosition;
    if (FlagOf(dialog, IDC_FROM_SECOND)) Settings.PlayType = ptFromSecond;
    if (FlagOf(dialog, IDC_FROM_RANDOM)) Settings.PlayType = ptFromRandom;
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
    SetLimits(dialog);
    ShowSettings(dialog);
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
        ApplySettings(dialog);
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
