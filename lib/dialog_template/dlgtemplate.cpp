/*
 * Turns a raw dialog template into records that keep their own copy of the bytes, and turns fields
 * of those records into text. ReadDialogRecords must come first: TextOf and ClassNameOf look names
 * up in the bytes it stored. After a failed read, DescribeEnd words the stopping place from the
 * reader left in the result. Class names come out as text whether stored as ordinal or string, so
 * SameClassName can match ordinal 0x0080 with "BUTTON".
 */
#include "dlgtemplate.h"

#include <cwctype>

const char* TemplateFieldName(TTemplateField field) {
    switch (field) {
    case tfHeader: return "header";
    case tfHelpId: case tfItemHelpId: return "help id";
    case tfExStyle: case tfItemExStyle: return "extended style";
    case tfStyle: case tfItemStyle: return "style";
    case tfCount: return "control count";
    case tfPosition: case tfItemPosition: return "position";
    case tfSize: case tfItemSize: return "size";
    case tfMenu: return "menu";
    case tfClass: case tfItemClass: return "class";
    case tfCaption: return "caption";
    case tfFontSize: return "font size";
    case tfFontWeight: return "font weight";
    case tfFontItalic: return "font italic";
    case tfFontCharset: return "font character set";
    case tfFontFace: return "font face";
    case tfItemAlignment: return "alignment";
    case tfItemId: return "id";
    case tfItemTitle: return "title";
    case tfItemCreationData: return "creation data";
    }
    return "field";
}

std::string DescribeEnd(const TTemplateReader& end) {
    std::string what = TemplateFieldName(end.failedField);
    // Items count from 0 but are shown from 1; a negative item means the header, which gets no
    // prefix.
    if (end.item >= 0) what = "control " + std::to_string(end.item + 1) + " " + what;
    return what + " ends early at offset " + std::to_string(end.failedAt) + " of " + std::to_string(end.size);
}

bool ReadDialogRecords(const void* data, size_t size, DialogRecords& out) {
    out = DialogRecords{};
    // With null data the size is ignored and the reader gets an empty range.
    if (data) out.bytes.assign(static_cast<const char*>(data), size);
    TTemplateReader& in = out.end;
    BeginTemplate(in, data ? out.bytes.data() : nullptr, static_cast<uint32_t>(out.bytes.size()));
    bool read = ReadTemplateHeader(in, out.header);
    for (WORD i = 0; read && i < out.header.count; ++i) {
        TTemplateItem item;
        read = ReadTemplateItem(in, out.header, item);
        // An item that fails partway is dropped, so the list holds complete items only.
        if (read) out.items.push_back(item);
    }
    in.data = nullptr;
    return read;
}

std::wstring TextOf(const DialogRecords& dialog, const TTemplateName& name) {
    std::wstring text;
    if (name.isOrdinal) return text;
    // The stored reader has lost its data pointer, so a fresh one is set over the same bytes.
    TTemplateReader in;
    BeginTemplate(in, dialog.bytes.data(), static_cast<uint32_t>(dialog.bytes.size()));
    for (uint32_t i = 0; i < name.length; ++i) text.push_back(TemplateTextUnit(in, name, i));
    return text;
}

std::wstring ClassNameOfOrdinal(WORD ordinal) {
    switch (ordinal) {
    case 0x0080: return L"Button";
    case 0x0081: return L"Edit";
    case 0x0082: return L"Static";
    case 0x0083: return L"ListBox";
    case 0x0084: return L"ScrollBar";
    case 0x0085: return L"ComboBox";
    // The number is decimal: 0x0086 gives "#134".
    default: return L"#" + std::to_wstring(ordinal);
    }
}

std::wstring ClassNameOf(const DialogRecords& dialog, const TTemplateName& windowClass) {
    return windowClass.isOrdinal ? ClassNameOfOrdinal(windowClass.ordinal) : TextOf(dialog, windowClass);
}

bool SameClassName(const std::wstring& a, const std::wstring& b) {
    // Equal lengths keep the index valid in both strings below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Case folding follows the current C locale.
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}
