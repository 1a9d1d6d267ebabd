#include "template_reader.h"

namespace {

// `length` more bytes from the current offset, or the failure noted.
bool Have(TTemplateReader& in, uint32_t length, TTemplateField field) noexcept {
    if (in.failed) return false;
    if (length <= in.size - in.offset) return true;
    in.failed = true;
    in.failedField = field;
    in.failedAt = in.offset;
    return false;
}

// A little-endian field of 1, 2 or 4 bytes.
uint32_t Take(TTemplateReader& in, uint32_t length, TTemplateField field) noexcept {
    uint32_t value = 0;
    if (!Have(in, length, field)) return 0;
    __builtin_memcpy(&value, in.data + in.offset, length);
    in.offset += length;
    return value;
}

WORD Word(TTemplateReader& in, TTemplateField field) noexcept {
    return static_cast<WORD>(Take(in, 2, field));
}
DWORD Dword(TTemplateReader& in, TTemplateField field) noexcept { return Take(in, 4, field); }
short Short(TTemplateReader& in, TTemplateField field) noexcept {
    return static_cast<short>(Take(in, 2, field));
}

// UTF-16 units up to a zero unit, which must be there.
TTemplateName Text(TTemplateReader& in, TTemplateField field) noexcept {
    TTemplateName name = {false, 0, in.offset, 0};
    while (Word(in, field) != 0 && !in.failed) ++name.length;
    return name;
}

// 0xFFFF and an ordinal, or a text.
TTemplateName Name(TTemplateReader& in, TTemplateField field) noexcept {
    if (Have(in, 2, field) && in.data[in.offset] == 0xFF && in.data[in.offset + 1] == 0xFF) {
        in.offset += 2;
        TTemplateName name = {true, 0, in.offset, 0};
        name.ordinal = Word(in, field);
        return name;
    }
    return Text(in, field);
}

}  // namespace

void BeginTemplate(TTemplateReader& reader, const void* data, uint32_t size) noexcept {
    reader = TTemplateReader{};
    reader.data = static_cast<const BYTE*>(data);
    reader.size = data ? size : 0;
    reader.item = -1;
}

bool ReadTemplateHeader(TTemplateReader& in, TTemplateHeader& header) noexcept {
    header = TTemplateHeader{};
    const WORD first = Word(in, tfHeader);
    const WORD second = Word(in, tfHeader);
    if (in.failed) return false;
    header.extended = first == 1 && second == 0xFFFF;
    if (header.extended) {
        header.version = first;
        header.signature = second;
        header.helpId = Dword(in, tfHelpId);
        header.exStyle = Dword(in, tfExStyle);
        header.style = Dword(in, tfStyle);
    } else {
        header.style = MAKELONG(first, second);
        header.exStyle = Dword(in, tfExStyle);
    }
    header.count = Word(in, tfCount);
    header.x = Short(in, tfPosition);
    header.y = Short(in, tfPosition);
    header.cx = Short(in, tfSize);
    header.cy = Short(in, tfSize);
    header.menu = Name(in, tfMenu);
    header.windowClass = Name(in, tfClass);
    header.title = Text(in, tfCaption);
    header.hasFont = (header.style & DS_SETFONT) != 0;
    if (header.hasFont) {
        header.pointSize = Word(in, tfFontSize);
        if (header.extended) {
            header.weight = Word(in, tfFontWeight);
            header.italic = static_cast<BYTE>(Take(in, 1, tfFontItalic));
            header.charset = static_cast<BYTE>(Take(in, 1, tfFontCharset));
        }
        header.face = Text(in, tfFontFace);
    }
    return !in.failed;
}

bool ReadTemplateItem(TTemplateReader& in, const TTemplateHeader& header, TTemplateItem& item) noexcept {
    item = TTemplateItem{};
    ++in.item;
    // Items start on a 32-bit boundary from the template's start.
    const uint32_t padding = (4 - in.offset % 4) % 4;
    if (!Have(in, padding, tfItemAlignment)) return false;
    in.offset += padding;
    item.offset = in.offset;
    if (header.extended) {
        item.helpId = Dword(in, tfItemHelpId);
        item.exStyle = Dword(in, tfItemExStyle);
        item.style = Dword(in, tfItemStyle);
    } else {
        item.style = Dword(in, tfItemStyle);
        item.exStyle = Dword(in, tfItemExStyle);
    }
    item.x = Short(in, tfItemPosition);
    item.y = Short(in, tfItemPosition);
    item.cx = Short(in, tfItemPosition);
    item.cy = Short(in, tfItemPosition);
    item.id = header.extended ? Dword(in, tfItemId) : Word(in, tfItemId);
    item.windowClass = Name(in, tfItemClass);
    item.title = Name(in, tfItemTitle);
    item.extraLength = Word(in, tfItemCreationData);
    if (Have(in, item.extraLength, tfItemCreationData)) in.offset += item.extraLength;
    return !in.failed;
}

wchar_t TemplateTextUnit(const TTemplateReader& reader, const TTemplateName& name, uint32_t index) noexcept {
    const BYTE* at = reader.data + name.offset + 2 * index;
    return static_cast<wchar_t>(at[0] | (at[1] << 8));
}
