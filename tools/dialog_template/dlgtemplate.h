// Dialog templates as the tests and tools see them: read by the plug-in's own
// reader (src/template_reader.h) into plain records, and a translation's
// template checked against the plug-in's own.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "template_reader.h"

// A menu, class or title field: an ordinal (0xFFFF then a number) or a text.
// A menu or class field of one zero word reads as the empty text.
struct TemplateName {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::wstring text;
};

struct DialogItem {
    DWORD helpId = 0;     // always 0 in a plain template
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;         // 16 bits in a plain template, 32 in an extended one
    TemplateName windowClass;
    TemplateName title;
    WORD extraLength = 0; // bytes of creation data after the length word
};

struct DialogTemplate {
    bool extended = false;
    WORD version = 0;     // 1 in an extended template
    WORD signature = 0;   // 0xFFFF in an extended template
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    WORD count = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    TemplateName title;   // always a text: the platform reads no ordinal here
    bool hasFont = false; // DS_SETFONT: the five font fields follow the title
    WORD pointSize = 0;
    WORD weight = 0;      // extended templates only
    BYTE italic = 0;      // extended templates only
    BYTE charset = 0;     // extended templates only
    std::wstring face;
    std::vector<DialogItem> items;
};

// Parses `size` bytes at `data`. On failure returns false and says in `error`
// what was cut short or malformed, and at which byte offset; `out` is then
// incomplete. Never reads outside the given bytes.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate& out, std::string& error);

// The field as an error text names it: "font face", "creation data", ...
const char* TemplateFieldName(TTemplateField field);

// The class name of a template's class field, with the predefined ordinals
// (0x0080 to 0x0085) given their names: "Button", "Edit", "Static", ...
std::wstring ClassNameOf(const TemplateName& windowClass);

// Whether two class fields name the same window class: class names are
// compared without regard to case, and an ordinal equals its class's name.
bool SameClass(const TemplateName& a, const TemplateName& b);

// The control ids the preferences dialog's procedure reaches.
extern const DWORD kReachedControlIds[18];

// Checks a translation's template against the plug-in's own (`reference`):
// every reached id present once, with the reference's class; each up-down
// directly after the same buddy; the reached controls split into groups
// (WS_GROUP) as in the reference, whichever control carries the flag, with no
// other radio button in a radio button's group; the header lines inside the
// banner. Returns one line per problem, none when the template follows the
// rules.
std::vector<std::string> CheckTranslatedTemplate(const DialogTemplate& reference,
                                                 const DialogTemplate& translated);
