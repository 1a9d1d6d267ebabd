// Reads a dialog template, the extended DLGTEMPLATEEX form or the plain
// DLGTEMPLATE form, field by field from its bytes. Every read checks the
// bytes first: nothing is read outside them, and the first read that does
// not fit is kept with its field and offset. Plain code without the C++
// runtime and no platform header (module_bytes.h): the DLL checks a language
// module's dialog with it, and the tests, the tools and the fuzzers read
// templates with it (lib/dialog_template wraps it).
#pragma once
#include <cstdint>

#include "module_bytes.h"

// The field a read was for, so that a caller can say where a template ends.
enum TTemplateField : uint8_t {
    tfHeader,
    tfHelpId,
    tfExStyle,
    tfStyle,
    tfCount,
    tfPosition,
    tfSize,
    tfMenu,
    tfClass,
    tfCaption,
    tfFontSize,
    tfFontWeight,
    tfFontItalic,
    tfFontCharset,
    tfFontFace,
    tfItemAlignment,
    tfItemHelpId,
    tfItemExStyle,
    tfItemStyle,
    tfItemPosition,
    tfItemSize,
    tfItemId,
    tfItemClass,
    tfItemTitle,
    tfItemCreationData,
};

// A menu, class or title field: an ordinal (0xFFFF, then a number) or a text
// of `length` UTF-16 units from `offset` on, followed by its zero. A menu or
// class field of one zero word is the empty text.
struct TTemplateName {
    bool isOrdinal;
    uint16_t ordinal;
    uint32_t offset;
    uint32_t length;
};

struct TTemplateHeader {
    bool extended;    // version 1 and signature 0xFFFF
    uint16_t version;     // extended templates only
    uint16_t signature;   // extended templates only
    uint32_t helpId;     // extended templates only
    uint32_t exStyle;
    uint32_t style;
    uint32_t countOffset;  // where the count of controls lies
    uint16_t count;
    int16_t x, y, cx, cy;
    TTemplateName menu;
    TTemplateName windowClass;
    TTemplateName title;  // always a text: the platform reads no ordinal here
    bool hasFont;         // DS_SETFONT: the font fields follow the title
    uint16_t pointSize;
    uint16_t weight;          // extended templates only
    uint8_t italic;           // extended templates only
    uint8_t charset;          // extended templates only
    TTemplateName face;
};

struct TTemplateItem {
    uint32_t offset;  // where the item starts, after its alignment
    uint32_t helpId;     // extended templates only
    uint32_t exStyle;
    uint32_t style;
    int16_t x, y, cx, cy;
    uint32_t id;         // 16 bits in a plain template, 32 in an extended one
    TTemplateName windowClass;
    TTemplateName title;
    uint16_t extraLength;  // bytes of creation data after the length word
};

// The position in a template's bytes and, once a read did not fit, which.
struct TTemplateReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t offset;
    int item;  // the item being read, from 0; -1 in the header
    bool failed;
    TTemplateField failedField;
    uint32_t failedAt;  // where the read that did not fit began
};

void BeginTemplate(TTemplateReader& reader, const void* data, uint32_t size) noexcept;
bool ReadTemplateHeader(TTemplateReader& reader, TTemplateHeader& header) noexcept;
// The next item; there are `header.count` of them.
bool ReadTemplateItem(TTemplateReader& reader, const TTemplateHeader& header, TTemplateItem& item) noexcept;
// Unit `index` of a text that was read (index < length).
wchar_t TemplateTextUnit(const TTemplateReader& reader, const TTemplateName& name, uint32_t index) noexcept;
