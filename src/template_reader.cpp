/*
 * Walks a dialog template's bytes from front to back and turns them into a header record and item
 * records. BeginTemplate sets the cursor, ReadTemplateHeader comes next, and ReadTemplateItem
 * follows once per control, since each one starts where the last stopped. The cursor moves only
 * after Have has checked the bytes; its first failure stays in the reader, so later reads give 0
 * and the record readers can report it at their end. Texts are not copied: the records keep
 * offsets into the template.
 */
#include "template_reader.h"

namespace {

TByteView View(const TTemplateReader& in) noexcept { return TByteView{in.data, in.size}; }

// `length` more bytes from the current offset, or the failure noted.
bool Have(TTemplateReader& in, uint32_t length, TTemplateField field) noexcept {
    if (in.failed) return false;
    // Subtracting cannot wrap, as offset never passes size, whereas offset + length could overflow
    // 32 bits. With size 10 and offset 8, a length of 2 fits and 3 does not.
    if (length <= in.size - in.offset) return true;
    in.failed = true;
    in.failedField = field;
    in.failedAt = in.offset;
    return false;
}

// A little-endian field of 1, 2 or 4 bytes.
uint32_t Take(TTemplateReader& in, uint32_t length, TTemplateField field) noexcept {
    if (!Have(in, length, field)) return 0;
    const uint32_t value = ReadBytes(View(in), in.offset, length);
    in.offset += length;
    return value;
}

uint16_t Word(TTemplateReader& in, TTemplateField field) noexcept {
    return static_cast<uint16_t>(Take(in, 2, field));
}
uint32_t Dword(TTemplateReader& in, TTemplateField field) noexcept { return Take(in, 4, field); }
int16_t Short(TTemplateReader& in, TTemplateField field) noexcept {
    return static_cast<int16_t>(Take(in, 2, field));
}

// UTF-16 units up to a zero unit, which must be there.
TTemplateName Text(TTemplateReader& in, TTemplateField field) noexcept {
    // The offset is taken before any unit is consumed, so it names the first one. A failed read
    // gives 0 and ends the loop too.
    TTemplateName name = {false, 0, in.offset, 0};
    while (Word(in, field) != 0 && !in.failed) ++name.length;
    return name;
}

// 0xFFFF and an ordinal, or a text: only the whole unit 0xFFFF makes a
// number, so a title that starts with U+00FF or U+04FF is a text.
TTemplateName Name(TTemplateReader& in, TTemplateField field) noexcept {
    // Only peeks, so that an ordinary first unit is still there for Text to count.
    if (Have(in, 2, field) && Read16(View(in), in.offset) == 0xFFFF) {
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
    reader.data = static_cast<const uint8_t*>(data);
    // Null data counts as no bytes, so the first read fails without touching memory.
    reader.size = data ? size : 0;
    // ReadTemplateItem adds one before it reads, which makes the first item 0.
    reader.item = -1;
}

bool ReadTemplateHeader(TTemplateReader& in, TTemplateHeader& header) noexcept {
    header = TTemplateHeader{};
    const uint16_t first = Word(in, tfHeader);
    const uint16_t second = Word(in, tfHeader);
    if (in.failed) return false;
    header.extended = first == 1 && second == 0xFFFF;
    if (header.extended) {
        header.version = first;
        header.signature = second;
        header.helpId = Dword(in, tfHelpId);
        header.exStyle = Dword(in, tfExStyle);
        header.style = Dword(in, tfStyle);
    } else {
        // The two words already consumed are the halves of the plain form's style, low one first:
        // 0x0040 and 0x80C8 make 0x80C80040.
        header.style = first | uint32_t(second) << 16;
        header.exStyle = Dword(in, tfExStyle);
    }
    header.countOffset = in.offset;
    header.count = Word(in, tfCount);
    header.x = Short(in, tfPosition);
    header.y = Short(in, tfPosition);
    header.cx = Short(in, tfSize);
    header.cy = Short(in, tfSize);
    header.menu = Name(in, tfMenu);
    header.windowClass = Name(in, tfClass);
    header.title = Text(in, tfCaption);
    header.hasFont = (header.style & kDialogSetFont) != 0;
    if (header.hasFont) {
        header.pointSize = Word(in, tfFontSize);
        if (header.extended) {
            header.weight = Word(in, tfFontWeight);
            header.italic = static_cast<uint8_t>(Take(in, 1, tfFontItalic));
            header.charset = static_cast<uint8_t>(Take(in, 1, tfFontCharset));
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
    // From offset 30 the padding is 2, from 32 it is 0.
    if (!Have(in, padding, tfItemAlignment)) return false;
    in.offset += padding;
    item.offset = in.offset;
    if (header.extended) {
        item.helpId = Dword(in, tfItemHelpId);
        item.exStyle = Dword(in, tfItemExStyle);
        item.style = Dword(in, tfItemStyle);
    } else {
        // The plain form stores the two styles in the opposite order.
        item.style = Dword(in, tfItemStyle);
        item.exStyle = Dword(in, tfItemExStyle);
    }
    item.x = Short(in, tfItemPosition);
    item.y = Short(in, tfItemPosition);
    item.cx = Short(in, tfItemSize);
    item.cy = Short(in, tfItemSize);
    item.id = header.extended ? Dword(in, tfItemId) : Word(in, tfItemId);
    item.windowClass = Name(in, tfItemClass);
    item.title = Name(in, tfItemTitle);
    item.extraLength = Word(in, tfItemCreationData);
    if (Have(in, item.extraLength, tfItemCreationData)) in.offset += item.extraLength;
    return !in.failed;
}

wchar_t TemplateTextUnit(const TTemplateReader& reader, const TTemplateName& name, uint32_t index) noexcept {
    // Unit 3 of a text at offset 40 is read at 46.
    return static_cast<wchar_t>(Read16(View(reader), name.offset + 2 * index));
}
