// Dialog templates as the tests and tools see them: the plug-in's own records
// (src/template_reader.h) kept with the bytes they point into, and the texts
// and class names of those records as the standard library holds them.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "template_reader.h"

// A template read by the plug-in's own reader. Every TTemplateName of the
// records is an offset into `bytes`, so a record goes with the bytes it was
// read from (a copy of the whole keeps them together).
struct DialogRecords {
    std::string bytes;
    TTemplateHeader header = {};
    std::vector<TTemplateItem> items;
    // Where reading stopped: on failure, the field that did not fit. Its
    // `data` is cleared, since `bytes` may move.
    TTemplateReader end = {};
};

// Reads `size` bytes at `data` (copied into `out.bytes`). False when a field
// does not fit; `out.end` then says which, and `out` holds what was read
// before it. Never reads outside the given bytes.
bool ReadDialogRecords(const void* data, size_t size, DialogRecords& out);

// Where a read ended early, in words: "control 1 help id ends early at
// offset 32 of 32".
std::string DescribeEnd(const TTemplateReader& end);

// The field as an error text names it: "font face", "creation data", ...
const char* TemplateFieldName(TTemplateField field);

// The units of a text field; an ordinal reads as the empty text.
std::wstring TextOf(const DialogRecords& dialog, const TTemplateName& name);

// The class name of a class field, with the predefined ordinals (0x0080 to
// 0x0085) given their names: "Button", "Edit", "Static", ...; another
// ordinal reads "#N".
std::wstring ClassNameOf(const DialogRecords& dialog, const TTemplateName& windowClass);
std::wstring ClassNameOfOrdinal(WORD ordinal);

// Whether two class names name the same window class: compared without
// regard to case, as the platform looks classes up.
bool SameClassName(const std::wstring& a, const std::wstring& b);
