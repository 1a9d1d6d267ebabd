// The translators' checker run as a translator runs it, and the translations
// the build made, for the tests that compare its words with what they see.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct CheckerRun {
    DWORD exitCode = 99;
    std::vector<std::string> lines;  // UTF-8
};

// Runs lngcheck.exe (beside this program, or `program`) with `arguments`,
// each quoted, and collects what it prints.
CheckerRun RunChecker(const std::vector<std::wstring>& arguments, const std::wstring& program = L"");

std::string Utf8(const std::wstring& text);

// The codes of the translations the release packs ("de", "fr", ...).
std::vector<std::wstring> ShippedCodes();
// The module of the translation CODE (lang/CODE.po or lang/CODE.rc, lang/CMakeLists.txt), as
// ./build.sh lang ships it.
std::wstring ShippedModule(const std::wstring& code);
