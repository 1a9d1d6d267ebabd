// Reads a dialog template, the extended DLGTEMPLATEEX form or the plain
// DLGTEMPLATE form, field by field from its bytes. Every read checks the
// bytes first: nothing is read outside them, and the first read that does
// not fit is kept with its field and offset. Plain code without the C++
// runtime: the DLL checks a language module's dialog with it, and the tests
// and tools read templates with it (tools/dialog_template wraps it).
#pragma once
#include <windows.h>

#include <cstdint>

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
    WORD ordinal;
    uint32_t offset;
    uint32_t length;
};

struct TTemplateHeader {
    bool extended;    // version 1 and signature 0xFFFF
    WORD version;     // extended templates only
    WORD signature;   // extended templates only
    DWORD helpId;     // extended templates only
    DWORD exStyle;
    DWORD style;
    WORD count;
    short x, y, cx, cy;
    TTemplateName menu;
    TTemplateName windowClass;
    TTemplateName title;  // always a text: the platform reads no ordinal here
    bool hasFont;         // DS_SETFONT: the font fields follow the title
    WORD pointSize;
    WORD weight;          // extended templates only
    BYTE italic;          // extended templates only
    BYTE charset;         // extended templates only
    TTemplateName face;
};

struct TTemplateItem {
    uint32_t offset;  // where the item starts, after its alignment
    DWORD helpId;     // extended templates only
    DWORD exStyle;
    DWORD style;
    short x, y, cx, cy;
    DWORD id;         // 16 bits in a plain template, 32 in an extended one
    TTemplateName windowClass;
    TTemplateName title;
    WORD extraLength;  // bytes of creation data after the length word
};

// The position in a template's bytes and, once a read did not fit, which.
struct TTemplateReader {
    const BYTE* data;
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
