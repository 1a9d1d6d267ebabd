/*
 * Builds, converts and trims the plug-in's texts, and looks up string entries and files. Each text
 * result is a new owned text, copied from a stack buffer or filled in place. A missing string or a
 * failed conversion comes back as the empty text, so callers test for that.
 */
#include "text.h"

TText FormatText(const TText& format, std::initializer_list<TFormatArg> args) noexcept {
    uintptr_t block[kFormatMaxArgs] = {};
    int slot = 0;
    for (const TFormatArg& arg : args) {
        if (slot == kFormatMaxArgs) break;
        block[slot++] = arg.word;
    }
    wchar_t buffer[kFormatBufferChars + 1];
    buffer[0] = 0;
    buffer[kFormatBufferChars] = 0;  // the result never exceeds 1024 characters
    // The 32-bit argument list is a packed run of words, which the array imitates; unused slots
    // are 0.
    wvsprintfW(buffer, format.Chars(), reinterpret_cast<va_list>(block));
    return TText(buffer);
}

TText IntToText(int32_t value) noexcept {
    // The longest value, -2147483648, fills all 12 units: a sign, ten digits and the null.
    wchar_t digits[12];
    int at = 12;
    digits[--at] = 0;
    // Work on the magnitude as unsigned, so the most negative value is written in full.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[--at] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--at] = L'-';
    return TText(digits + at);
}

bool FileExists(const TText& path) noexcept {
    const DWORD attributes = GetFileAttributesW(path.Chars());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TText StripTrailingBackslash(const TText& path) noexcept {
    TText result = path;
    if (!result.IsEmpty() && result[result.Length() - 1] == L'\\') result.Truncate(result.Length() - 1);
    return result;
}

TText LoadStringText(HMODULE module, UINT id) noexcept {
    wchar_t buffer[kStringBufferChars];
    const int copied = LoadStringW(module, id, buffer, kStringBufferChars);
    return copied > 0 ? TText(buffer, copied) : TText();
}

TText AnsiToWide(const TAnsiText& text, uint16_t codePage) noexcept {
    if (text.IsEmpty()) return TText();
    const int needed = MultiByteToWideChar(codePage, MB_PRECOMPOSED, text.Chars(), -1, nullptr, 0);
    // The -1 above makes the count include the null, so 1 means no characters; OfLength adds room
    // for the null itself.
    if (needed <= 1) return TText();
    TText result = TText::OfLength(needed - 1);
    if (result.IsEmpty()) return result;
    MultiByteToWideChar(codePage, MB_PRECOMPOSED, text.Chars(), -1, result.Buffer(), needed);
    return result;
}
