// Counted texts and the small text, path and file routines the plug-in shares.
#pragma once
#include <windows.h>
#include <cstdint>
#include <initializer_list>

// A counted text with value semantics. The length counts code units; a null
// follows the last one in storage; the empty text owns no storage. Storage
// comes from the process heap, so the module needs no C++ runtime.
template <typename Char>
struct TCountedText {
    TCountedText() noexcept = default;
    TCountedText(const Char* chars) noexcept { Assign(chars, Measure(chars)); }  // NOLINT: literals convert
    TCountedText(const Char* chars, int length) noexcept { Assign(chars, length); }
    TCountedText(const TCountedText& other) noexcept { Assign(other.chars_, other.length_); }
    TCountedText(TCountedText&& other) noexcept : chars_(other.chars_), length_(other.length_) {
        other.chars_ = nullptr;
        other.length_ = 0;
    }
    TCountedText& operator=(TCountedText other) noexcept {
        Swap(other);
        return *this;
    }
    ~TCountedText() { Release(); }

    // A text of `length` null characters, to be filled through Buffer().
    static TCountedText OfLength(int length) noexcept {
        TCountedText text;
        text.Assign(nullptr, length);
        return text;
    }

    int Length() const noexcept { return length_; }
    bool IsEmpty() const noexcept { return length_ == 0; }
    // For platform calls: never null.
    const Char* Chars() const noexcept { return chars_ ? chars_ : EmptyChars(); }
    // Null for the empty text.
    const Char* Data() const noexcept { return chars_; }
    Char* Buffer() noexcept { return chars_; }
    Char operator[](int index) const noexcept { return chars_[index]; }

    // Keeps the first `length` characters (length ≤ Length()).
    void Truncate(int length) noexcept {
        if (length <= 0) {
            Release();
        } else if (length < length_) {
            length_ = length;
            chars_[length] = 0;
        }
    }

    bool operator==(const TCountedText& other) const noexcept {
        if (length_ != other.length_) return false;
        for (int i = 0; i < length_; ++i)
            if (chars_[i] != other.chars_[i]) return false;
        return true;
    }
    bool operator!=(const TCountedText& other) const noexcept { return !(*this == other); }

private:
    static const Char* EmptyChars() noexcept {
        static const Char empty[1] = {0};
        return empty;
    }
    static int Measure(const Char* chars) noexcept {
        int length = 0;
        if (chars)
            while (chars[length]) ++length;
        return length;
    }
    void Assign(const Char* chars, int length) noexcept {
        chars_ = nullptr;
        length_ = 0;
        if (length <= 0) return;
        void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T(length) + 1) * sizeof(Char));
        if (!block) return;  // out of memory: the empty text
        chars_ = static_cast<Char*>(block);
        length_ = length;
        if (chars)
            for (int i = 0; i < length; ++i) chars_[i] = chars[i];
    }
    void Release() noexcept {
        if (chars_) HeapFree(GetProcessHeap(), 0, chars_);
        chars_ = nullptr;
        length_ = 0;
    }
    void Swap(TCountedText& other) noexcept {
        Char* chars = chars_;
        int length = length_;
        chars_ = other.chars_;
        length_ = other.length_;
        other.chars_ = chars;
        other.length_ = length;
    }

    Char* chars_ = nullptr;
    int length_ = 0;
};

using TText = TCountedText<wchar_t>;
using TAnsiText = TCountedText<char>;

// One argument of FormatText: exactly one 32-bit word.
struct TFormatArg {
    TFormatArg(int32_t value) noexcept : word(static_cast<uint32_t>(value)) {}
    TFormatArg(uint32_t value) noexcept : word(value) {}
    // The empty text goes to the formatter as a null address.
    TFormatArg(const TText& text) noexcept : word(reinterpret_cast<uintptr_t>(text.Data())) {}
    uintptr_t word;
};
static_assert(sizeof(uintptr_t) == 4, "argument words are 32 bits");

constexpr int kFormatBufferChars = 1024;
constexpr int kFormatMaxArgs = 16;
constexpr int kStringBufferChars = 1024;

// wvsprintfW into 1024 characters; at most 16 arguments (more are dropped).
TText FormatText(const TText& format, std::initializer_list<TFormatArg> args = {}) noexcept;
TText IntToText(int32_t value) noexcept;
// An existing file that is not a directory.
bool FileExists(const TText& path) noexcept;
// Drops one trailing backslash, no other separator.
TText StripTrailingBackslash(const TText& path) noexcept;
// A string-table entry, at most 1024 characters; empty when missing.
TText LoadStringText(HMODULE module, UINT id) noexcept;
TText AnsiToWide(const TAnsiText& text, uint16_t codePage) noexcept;
