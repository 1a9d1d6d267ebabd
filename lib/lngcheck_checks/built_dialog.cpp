// The texts of the translated dialog as the platform builds it, measured in
// the dialog's fonts: what does not fit is cut off for the user.
#include "check_parts.h"

#include <commctrl.h>

#include <algorithm>

#include "prefs.h"
#include "resource.h"
#include "state.h"

namespace {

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
             TextRoom& room) {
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
        room.width -= GetSystemMetrics(SM_CXMENUCHECK) + digit / 2;
        return true;
    }
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // The raised edge and the focus rectangle inside it.
        room.width -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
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
void CheckControlText(HWND dialog, HWND control, const std::wstring& where, const DialogRecords& translated,
                      const TTemplateItem& item, std::vector<Finding>& findings) {
    const std::wstring text = WindowText(control);
    if (text.empty()) return;
    const WindowDC context(control);
    if (!context.dc) return;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(context.dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TextRoom room;
    if (RoomFor(dialog, control, translated, item, context.dc, room)) {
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
        CheckGlyphs(context.dc, text, where, what, findings);
    }
    SelectObject(context.dc, previous);
}

// The caption bar without the frame, the small icon and the close box.
void CheckCaption(HWND dialog, const DialogRecords& translated, std::vector<Finding>& findings) {
    const std::wstring caption = TextOf(translated, translated.header.title);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (caption.empty() || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    const ScopedFont font(CreateFontIndirectW(&metrics.lfCaptionFont));
    const WindowDC context(dialog);
    if (!font || !context.dc) return;
    RECT window;
    GetWindowRect(dialog, &window);
    const int room = window.right - window.left - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) -
                     GetSystemMetrics(SM_CXSMICON) - metrics.iCaptionWidth - 4 * GetSystemMetrics(SM_CXEDGE);
    const HGDIOBJ previous = SelectObject(context.dc, font.get());
    RECT needed = {0, 0, 0, 0};
    DrawTextW(context.dc, caption.c_str(), static_cast<int>(caption.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    CheckGlyphs(context.dc, caption, L"dialog caption", Quoted(caption), findings);
    SelectObject(context.dc, previous);
    if (needed.right > room)
        Warning(findings, L"dialog caption",
                Quoted(caption) + L" is " + Length(dialog, needed.right, true) + L", the caption bar has room for " +
                    std::to_wstring(std::max(room, 0)) + L" px (" +
                    std::to_wstring(DialogUnits(dialog, std::max(room, 0), true)) + L" of the dialog's " +
                    std::to_wstring(translated.header.cx) + L" dialog units)",
                L"its end is cut off");
}

}  // namespace

// As the player's configure command builds it, from the translation's
// template with the plug-in's own dialog procedure, which fills the header
// lines from the translation's entries; but hidden.
bool CheckBuiltDialog(const Translation& translation, const std::wstring (&lines)[3], std::vector<Finding>& findings) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_HOTKEY_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    const DialogRecords& translated = translation.dialog;
    std::string hidden = translated.bytes;
    // The style is the first field of a plain template, and follows the
    // version, signature, help id and extended style of an extended one.
    const size_t styleAt = translated.header.extended ? 12 : 0;
    const DWORD style = translated.header.style & ~static_cast<DWORD>(WS_VISIBLE);
    hidden.replace(styleAt, sizeof style, reinterpret_cast<const char*>(&style), sizeof style);

    const HWND dialog =
        CreateDialogIndirectParamW(OwnModule(), reinterpret_cast<LPCDLGTEMPLATEW>(hidden.data()), nullptr,
                                   PrefsDlgProc, reinterpret_cast<LPARAM>(translation.module.get()));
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
    CheckCaption(dialog, translated, findings);
    // The controls are the dialog's children in template order.
    size_t index = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control && index < translated.items.size();
         control = GetWindow(control, GW_HWNDNEXT), ++index) {
        const TTemplateItem& item = translated.items[index];
        if (static_cast<DWORD>(GetDlgCtrlID(control)) != (item.id & 0xFFFF)) break;
        CheckControlText(dialog, control, ControlLabel(translated, index), translated, item, findings);
    }
    SendMessageW(dialog, WM_CLOSE, 0, 0);  // releases what the procedure made
    DestroyWindow(dialog);
    return true;
}
