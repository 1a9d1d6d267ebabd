// The texts of the translated dialog as the platform builds it, measured in
// the dialog's fonts on screens of 100 % to 200 %: what does not fit is cut
// off for the user.
#include "check_parts.h"

#include <commctrl.h>

#include <algorithm>

#include "prefs.h"
#include "resource.h"
#include "state.h"

namespace {

// The dots per inch of the screens a translation is judged on.
const int kPixelsPerInch[] = {96, 120, 144, 192};

// A screen of `pixelsPerInch`, measured on this one, of `own` dots per inch.
// The dialog's fonts and the platform's sizes (check boxes, the caption bar)
// are those of that screen; the rest follows from the fonts, as the dialog
// units do.
struct Screen {
    int pixelsPerInch;
    int own;
    // The platform's sizes there, asked for once.
    int checkBox, edge, smallIcon;
    bool hasCaption;
    NONCLIENTMETRICSW caption;
};

using MetricsForDpiProc = int(WINAPI*)(int, UINT);
using ParametersForDpiProc = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// The platform's own answer for that screen where it has one (Windows 10,
// Wine); before, this screen's scaled.
FARPROC User32Function(const char* name) { return GetProcAddress(GetModuleHandleW(L"user32.dll"), name); }

int Metric(int pixelsPerInch, int own, int index) {
    const auto forDpi = reinterpret_cast<MetricsForDpiProc>(
        reinterpret_cast<void*>(User32Function("GetSystemMetricsForDpi")));
    if (forDpi) return forDpi(index, static_cast<UINT>(pixelsPerInch));
    return MulDiv(GetSystemMetrics(index), pixelsPerInch, own);
}

bool CaptionMetrics(int pixelsPerInch, int own, NONCLIENTMETRICSW& metrics) {
    metrics = {};
    metrics.cbSize = sizeof metrics;
    const auto forDpi = reinterpret_cast<ParametersForDpiProc>(
        reinterpret_cast<void*>(User32Function("SystemParametersInfoForDpi")));
    if (forDpi) return forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(pixelsPerInch));
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
    metrics.lfCaptionFont.lfHeight = MulDiv(metrics.lfCaptionFont.lfHeight, pixelsPerInch, own);
    metrics.iCaptionWidth = MulDiv(metrics.iCaptionWidth, pixelsPerInch, own);
    return true;
}

Screen ScreenOf(int pixelsPerInch, int own) {
    Screen screen = {pixelsPerInch, own, Metric(pixelsPerInch, own, SM_CXMENUCHECK), Metric(pixelsPerInch, own, SM_CXEDGE),
                     Metric(pixelsPerInch, own, SM_CXSMICON), false, {}};
    screen.hasCaption = CaptionMetrics(pixelsPerInch, own, screen.caption);
    return screen;
}

// The point size that gives the template's font, on this screen, the pixels
// it has on that one: the platform sizes a dialog's font by its screen, in
// whole points, so that not every size is there (on a screen of 96 DPI, every
// size an 8-point font has on the four screens is). False without one.
bool PointsOnThisScreen(const TTemplateHeader& header, const Screen& screen, WORD& points) {
    if (screen.pixelsPerInch == screen.own) {
        points = header.pointSize;
        return true;
    }
    // A template without a font has the platform's, which follows no screen of ours.
    if (!header.hasFont) return false;
    const int wanted = MulDiv(header.pointSize, screen.pixelsPerInch, 72);
    const int first = MulDiv(header.pointSize, screen.pixelsPerInch, screen.own);
    for (int candidate : {first, first - 1, first + 1}) {
        if (candidate > 0 && candidate <= 0xFFFF && MulDiv(candidate, screen.own, 72) == wanted) {
            points = static_cast<WORD>(candidate);
            return true;
        }
    }
    return false;
}

// The translation's template, hidden, with its font of `points`.
std::string TemplateFor(const DialogRecords& translated, WORD points) {
    std::string bytes = translated.bytes;
    // The style is the first field of a plain template, and follows the
    // version, signature, help id and extended style of an extended one.
    const size_t styleAt = translated.header.extended ? 12 : 0;
    const DWORD style = translated.header.style & ~static_cast<DWORD>(WS_VISIBLE);
    bytes.replace(styleAt, sizeof style, reinterpret_cast<const char*>(&style), sizeof style);
    // The point size follows the caption's text and its zero.
    if (translated.header.hasFont) {
        const size_t pointsAt = translated.header.title.offset + 2 * (translated.header.title.length + 1);
        bytes.replace(pointsAt, sizeof points, reinterpret_cast<const char*>(&points), sizeof points);
    }
    return bytes;
}

// Room for a control's text in pixels, and how the control draws it.
struct TextRoom {
    int width = 0;
    int height = 0;
    bool singleLine = true;
    UINT format = 0;  // DrawTextW flags besides the line flags
};

// The part of the control inside the dialog: the dialog cuts off the rest.
RECT VisiblePart(HWND dialog, HWND control) {
    RECT rect, client, visible;
    GetClientRect(control, &rect);
    MapWindowPoints(control, dialog, reinterpret_cast<POINT*>(&rect), 2);
    GetClientRect(dialog, &client);
    if (!IntersectRect(&visible, &rect, &client)) SetRectEmpty(&visible);
    return visible;
}

// Where a static or button control draws its text; false for controls that
// show no text of the template's.
bool RoomFor(HWND dialog, HWND control, const DialogRecords& translated, const TTemplateItem& item, HDC dc,
             const Screen& screen, TextRoom& room) {
    const RECT visible = VisiblePart(dialog, control);
    room.width = visible.right - visible.left;
    room.height = visible.bottom - visible.top;
    const std::wstring className = ClassNameOf(translated, item.windowClass);
    if (SameClassName(className, L"Static")) {
        const DWORD type = item.style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
            return false;
        // SS_CENTERIMAGE draws a text as one line, centred in the height.
        room.singleLine = (item.style & SS_CENTERIMAGE) || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
        if (item.style & SS_NOPREFIX) room.format |= DT_NOPREFIX;
        return true;
    }
    if (!SameClassName(className, L"Button")) return false;
    room.singleLine = (item.style & BS_MULTILINE) == 0;
    switch (item.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        // The box, then a gap of half a digit's width, then the text.
        INT digit = 0;
        GetCharWidth32W(dc, L'0', L'0', &digit);
        room.width -= screen.checkBox + digit / 2;
        return true;
    }
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // The raised edge and the focus rectangle inside it.
        room.width -= 2 * (screen.edge + 1);
        return true;
    case BS_GROUPBOX: {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        room.width -= 2 * metrics.tmAveCharWidth;
        room.singleLine = true;
        return true;
    }
    default:
        return false;
    }
}

// `pixels` of the built dialog in its dialog units, across or down: the unit
// of a script's places and sizes and of the strings file's comments.
int DialogUnits(HWND dialog, int pixels, bool across) {
    RECT scale = {0, 0, 400, 800};  // 100 base units each way
    MapDialogRect(dialog, &scale);
    const int per = across ? scale.right : scale.bottom;
    return per > 0 ? MulDiv(pixels, across ? 400 : 800, per) : 0;
}

// "319 px wide (182 dialog units)", "26 px in height (16 dialog units)".
std::wstring Length(HWND dialog, int pixels, bool across) {
    return std::to_wstring(pixels) + (across ? L" px wide (" : L" px in height (") +
           std::to_wstring(DialogUnits(dialog, pixels, across)) + L" dialog units)";
}

// "267 px (153 of its 162 dialog units)", or "(its 80 dialog units)" when the
// text has the whole control, `units` long.
std::wstring RoomLength(HWND dialog, int pixels, int units, bool across) {
    pixels = std::max(pixels, 0);
    const int room = DialogUnits(dialog, pixels, across);
    return std::to_wstring(pixels) + L" px (" + (room == units ? L"its " : std::to_wstring(room) + L" of its ") +
           std::to_wstring(units) + L" dialog units)";
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

// The text in the control's own font, the header lines' and the enable box's
// among them as the dialog procedure set them.
// A text cut off is told for `screen` (`at` names it); the glyphs, which no
// screen changes, only when `glyphs` is set.
void CheckControlText(HWND dialog, HWND control, const std::wstring& label, const std::wstring& at,
                      const DialogRecords& translated, const TTemplateItem& item, const Screen& screen, bool glyphs,
                      std::vector<Finding>& findings) {
    const std::wstring where = label + at;
    const std::wstring text = WindowText(control);
    if (text.empty()) return;
    const WindowDC context(control);
    if (!context.dc) return;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(context.dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TextRoom room;
    if (RoomFor(dialog, control, translated, item, context.dc, screen, room)) {
        RECT needed = {0, 0, room.singleLine ? 0 : std::max(room.width, 1), 0};
        DrawTextW(context.dc, text.c_str(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | room.format | (room.singleLine ? DT_SINGLELINE : DT_WORDBREAK));
        // The control's name quotes its template's text; a text the procedure
        // set is quoted here.
        const std::wstring what = text == TextOf(translated, item.title) ? L"its text" : Quoted(text);
        if (needed.right > room.width) {
            Warning(findings, where,
                    what + L" is " + Length(dialog, needed.right, true) + L", the control has room for " +
                        RoomLength(dialog, room.width, item.cx, true),
                    L"its end is cut off");
        } else if (!room.singleLine && needed.bottom > room.height) {
            Warning(findings, where,
                    what + L" takes " + Length(dialog, needed.bottom, false) + L", the control has " +
                        RoomLength(dialog, room.height, item.cy, false),
                    L"its last lines are cut off");
        }
        if (glyphs) CheckGlyphs(context.dc, text, label, what, findings);
    }
    SelectObject(context.dc, previous);
}

// The caption bar, as wide as the dialog's client area between its frames,
// without the small icon and the close box; the dialog is `units` wide.
void CheckCaption(HWND dialog, const std::wstring& caption, int units, const Screen& screen, const std::wstring& at,
                  bool glyphs, std::vector<Finding>& findings) {
    if (caption.empty() || !screen.hasCaption) return;
    const ScopedFont font(CreateFontIndirectW(&screen.caption.lfCaptionFont));
    const WindowDC context(dialog);
    if (!font || !context.dc) return;
    RECT client;
    GetClientRect(dialog, &client);
    const int room = client.right - client.left - screen.smallIcon - screen.caption.iCaptionWidth - 4 * screen.edge;
    const HGDIOBJ previous = SelectObject(context.dc, font.get());
    RECT needed = {0, 0, 0, 0};
    DrawTextW(context.dc, caption.c_str(), static_cast<int>(caption.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (glyphs) CheckGlyphs(context.dc, caption, L"dialog caption", Quoted(caption), findings);
    SelectObject(context.dc, previous);
    if (needed.right > room)
        Warning(findings, L"dialog caption" + at,
                Quoted(caption) + L" is " + Length(dialog, needed.right, true) + L", the caption bar has room for " +
                    std::to_wstring(std::max(room, 0)) + L" px (" +
                    std::to_wstring(DialogUnits(dialog, std::max(room, 0), true)) + L" of the dialog's " +
                    std::to_wstring(units) + L" dialog units)",
                L"its end is cut off");
}

std::wstring AtScreen(const Screen& screen) {
    return L" at " + Number(static_cast<DWORD>(screen.pixelsPerInch)) + L" DPI";
}

// As the player's configure command builds it, from the translation's
// template with the plug-in's own dialog procedure, which fills the header
// lines from the translation's entries; but hidden, and with its font of
// `points` here. False when the platform cannot build it.
bool MeasureOn(const Translation& translation, const std::wstring (&lines)[3], const Screen& screen, WORD points,
               bool glyphs, std::vector<Finding>& findings) {
    const DialogRecords& translated = translation.dialog;
    const std::wstring at = AtScreen(screen);
    const std::string bytes = TemplateFor(translated, points);
    TPrefsOpening opening = {translation.module.get(), screen.pixelsPerInch};
    const HWND dialog = CreateDialogIndirectParamW(OwnModule(), reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                   nullptr, PrefsDlgProc, reinterpret_cast<LPARAM>(&opening));
    if (!dialog) {
        Error(findings, L"dialog 1", L"cannot be built by the platform (" + SystemError(GetLastError()) + L")",
              kOwnInstead);
        return false;
    }
    // The procedure dates its lines by this program's file: they are set
    // again as the plug-in's file fills them.
    SetDlgItemTextW(dialog, IDC_TITLE, lines[IDS_TITLE_VERSION].c_str());
    SetDlgItemTextW(dialog, IDC_MAKER, lines[IDS_MAKER_LINE].c_str());
    SetDlgItemTextW(dialog, IDC_BUILD_DATE, lines[IDS_BUILD_DATE].c_str());
    CheckCaption(dialog, TextOf(translated, translated.header.title), translated.header.cx, screen, at, glyphs,
                 findings);
    // The controls are the dialog's children in template order.
    size_t index = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control && index < translated.items.size();
         control = GetWindow(control, GW_HWNDNEXT), ++index) {
        const TTemplateItem& item = translated.items[index];
        if (static_cast<DWORD>(GetDlgCtrlID(control)) != (item.id & 0xFFFF)) break;
        CheckControlText(dialog, control, ControlLabel(translated, index), at, translated, item, screen, glyphs,
                         findings);
    }
    SendMessageW(dialog, WM_CLOSE, 0, 0);  // releases what the procedure made
    DestroyWindow(dialog);
    return true;
}

}  // namespace

bool CheckBuiltDialog(const Translation& translation, const std::wstring (&lines)[3], std::vector<Finding>& findings) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_HOTKEY_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    const WindowDC screenContext(nullptr);
    const int own = screenContext.dc ? GetDeviceCaps(screenContext.dc, LOGPIXELSY) : 96;
    bool glyphs = true;  // on the first screen measured
    for (int pixelsPerInch : kPixelsPerInch) {
        const Screen screen = ScreenOf(pixelsPerInch, own);
        WORD points = 0;
        if (!PointsOnThisScreen(translation.dialog.header, screen, points)) {
            Warning(findings, L"dialog 1" + AtScreen(screen),
                    L"not measured: on this screen of " + Number(static_cast<DWORD>(own)) +
                        L" DPI no font size gives the dialog's font the pixels it has there",
                    L"what is cut off there is not told: on a screen of 96 DPI the checker measures all four");
            continue;
        }
        if (!MeasureOn(translation, lines, screen, points, glyphs, findings)) return false;
        glyphs = false;
    }
    return true;
}
