// The words every job of the checker uses.
#include "check_parts.h"

#include "template_texts.h"

void Error(std::vector<Finding>& findings, std::wstring where, std::wstring what, std::wstring effect) {
    findings.push_back({Severity::error, std::move(where), std::move(what), std::move(effect)});
}

void Warning(std::vector<Finding>& findings, std::wstring where, std::wstring what, std::wstring effect) {
    findings.push_back({Severity::warning, std::move(where), std::move(what), std::move(effect)});
}

const wchar_t kOwnInstead[] = L"the plug-in shows its own dialog and texts instead";

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A line break or a tab as the strings file writes it, so that a finding
// stays on its line.
std::wstring Quoted(const std::wstring& text) {
    std::wstring quoted = L"\"";
    for (wchar_t c : text) quoted += c == L'\n' ? L"\\n" : c == L'\r' ? L"\\r" : c == L'\t' ? L"\\t" : std::wstring(1, c);
    return quoted + L"\"";
}
std::wstring Quoted(const TText& text) { return Quoted(TextOf(text)); }

std::wstring TextOf(const TText& text) { return std::wstring(text.Chars(), text.Length()); }

std::wstring Number(DWORD n) { return std::to_wstring(n); }

std::wstring Hex(DWORD n) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%lX", n);
    return text;
}

namespace {

// "0x0407": a language as the platform's documents write it.
std::wstring Hex4(DWORD n) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%04lX", n);
    return text;
}

}  // namespace

std::wstring SystemError(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    // Inserts are not filled in: the one a message may name is the file.
    for (size_t at = message.find(L"%1"); at != std::wstring::npos; at = message.find(L"%1"))
        message.replace(at, 2, L"the file");
    return L"error " + Number(error) + (message.empty() ? L"" : L": " + message);
}

const wchar_t kShowsUntranslated[] =
    L"shows untranslated (from a strings file: an entry left empty, marked fuzzy or matching nothing in the "
    L"template, which the build names)";

// It has a word of at least three Latin letters ("OK" reads the same in most
// languages, and "%s v%s" holds no word).
bool LeftInEnglish(const std::wstring& text, const std::wstring& own) {
    if (text != own) return false;
    int run = 0;
    for (wchar_t c : own) {
        run = ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

bool InTemplateEnglish(const std::wstring& text) {
    for (const TTemplateText& entry : kTemplateTexts)
        if (LeftInEnglish(text, entry.english)) return true;
    return false;
}

std::wstring LanguageName(LANGID language) {
    const std::wstring number = Hex4(language);
    if (PRIMARYLANGID(language) == LANG_NEUTRAL) return L"neutral, " + number;
    const LCID locale = MAKELCID(language, SORT_DEFAULT);
    wchar_t name[128] = {}, country[128] = {};
    if (!GetLocaleInfoW(locale, LOCALE_SENGLANGUAGE, name, 128)) return L"unknown to this system, " + number;
    if (!GetLocaleInfoW(locale, LOCALE_SENGCOUNTRY, country, 128) || !country[0]) return name + (L", " + number);
    return name + (L" (" + std::wstring(country) + L"), " + number);
}
