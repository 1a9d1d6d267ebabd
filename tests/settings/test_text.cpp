// The text, path and file helpers, table by table.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "player_host.h"
#include "text.h"

namespace {

// Copies exactly Length() characters instead of stopping at the terminator, so a wrong count or a
// null inside the text shows up as a difference in the comparison.
std::wstring Std(const TText& text) { return std::wstring(text.Chars(), static_cast<size_t>(text.Length())); }

// --- FormatText ------------------------------------------------------------

struct FormatCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // A function rather than a ready result: the table is built before main, and the call under
    // test should run inside the test body, where a failure belongs to its case.
    std::function<TText()> format;
    const wchar_t* expected;
};

// Found by googletest through the argument's type; without it a failure would show the case as raw
// bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const TText kEmpty;

// More arguments than FormatText takes, in a brace list: 1024 copies of `v`.
// Written past its 16-word block, they would run over the routine's whole
// frame (that block and its 1025-character buffer, about 2 KB) into what it
// returns through; a handful would only land in its own buffer, unseen.
#define ARGS4(v) v, v, v, v
#define ARGS64(v) ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), \
    ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v), ARGS4(v)
// 16 groups of 64 give the 1024 copies; behind the 16 numbers of ExtraArgumentsDropped the list is
// 1040 long.
#define ARGS1024(v) ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), \
    ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v), ARGS64(v)

// One list may mix numbers and texts. TranslationKey shows the padding: 0x409 gives 0409 and 0x4B0
// gives 04b0, joined without a separator. UnsignedMinusOne reads the 32 bits of -1 as 4294967295.
const FormatCase kFormatCases[] = {
    {"PercentReadOut", [] { return FormatText(L"%d%%", {57}); }, L"57%"},
    {"SettingsPath", [] { return FormatText(L"%s\\Plugins\\%s", {TText(L"C:\\Player"), TText(L"gen_quindle.ini")}); },
     L"C:\\Player\\Plugins\\gen_quindle.ini"},
    {"TranslationKey", [] { return FormatText(L"%.4x%.4x", {0x409, 0x4B0}); }, L"040904b0"},
    {"VersionQuery", [] { return FormatText(L"\\StringFileInfo\\%s\\%s", {TText(L"040904b0"), TText(L"ProductName")}); },
     L"\\StringFileInfo\\040904b0\\ProductName"},
    {"BuildDate",
     [] { return FormatText(L"Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d", {5, 7, 9, 3, 12, 2026}); },
     L"Build date: 05:07:09 03/12/2026"},
    {"ArgumentsInOrder", [] { return FormatText(L"%s-%d-%s", {TText(L"a"), 2, TText(L"c")}); }, L"a-2-c"},
    {"UnsignedMinusOne", [] { return FormatText(L"%u", {-1}); }, L"4294967295"},
    {"MostNegative", [] { return FormatText(L"%d", {INT32_MIN}); }, L"-2147483648"},
    {"HexWord", [] { return FormatText(L"%x", {0xDEADBEEFu}); }, L"deadbeef"},
    {"NoDirectives", [] { return FormatText(L"plain text"); }, L"plain text"},
    {"EscapedPercent", [] { return FormatText(L"%%s"); }, L"%s"},
    {"EmptyFormatIgnoresArguments", [] { return FormatText(kEmpty, {1, TText(L"x")}); }, L""},
    // An empty text reaches the formatter as a null address, which it prints as "(null)".
    {"EmptyTextIsANullAddress", [] { return FormatText(L"[%s]", {kEmpty}); }, L"[(null)]"},
    {"SixteenArguments",
     [] {
         // One directive for each argument: ten one-digit and six two-digit numbers make 22
         // characters, so a skipped or repeated argument would shift the text.
         return FormatText(L"%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d",
                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
     },
     L"0123456789101112131415"},
    // The first sixteen are used; the rest are dropped, not written anywhere.
    {"ExtraArgumentsDropped",
     [] {
         // The format still has sixteen directives, so the expected text is that of the case
         // above, and none of the sevens may show in it.
         return FormatText(L"%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d",
                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, ARGS1024(7)});
     },
     L"0123456789101112131415"},
    {"NonAsciiText", [] { return FormatText(L"<%s>", {TText(L"M\u00FCsik \u2713")}); }, L"<M\u00FCsik \u2713>"},
};

class FormatTextCase : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextCase, GivesTheFormattedText) {
    const TText result = GetParam().format();
    EXPECT_EQ(Std(result), GetParam().expected);
    // lstrlenW counts up to the terminator, which ties the stored length to a count made
    // independently of TText.
    EXPECT_EQ(result.Length(), lstrlenW(GetParam().expected));
}

// The last argument names each test after its case instead of its index, so a failure or a filter
// can refer to the case directly.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTextCase, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& each) { return each.param.name; });

TEST(FormatTextLimit, LongOutputIsCutToTheBuffer) {
    const std::wstring longText(3000, L'w');
    const TText result = FormatText(L"ab%s", {TText(longText.c_str())});
    // The formatter stops at 1023 characters and its terminator; never beyond 1024.
    EXPECT_EQ(result.Length(), 1023);
    // The two literal characters come first and leave 1023 - 2 = 1021 places for the long text.
    EXPECT_EQ(Std(result), L"ab" + std::wstring(1021, L'w'));
}

// --- IntToText -----------------------------------------------------------------

struct IntCase {
    int32_t value;
    const wchar_t* text;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.value; }

class IntToTextCase : public testing::TestWithParam<IntCase> {};

TEST_P(IntToTextCase, WritesPlainDecimal) {
    const TText text = IntToText(GetParam().value);
    EXPECT_EQ(Std(text), GetParam().text);
    EXPECT_EQ(text.Length(), lstrlenW(GetParam().text));
}

// Zero must still give one digit, and 10 and -10 must keep their last zero. INT32_MIN stands apart
// because its positive value, 2147483648, does not fit an int32_t; INT32_MIN + 1 is the nearest
// value that can be negated.
INSTANTIATE_TEST_SUITE_P(Values, IntToTextCase,
                         testing::Values(IntCase{0, L"0"}, IntCase{7, L"7"}, IntCase{10, L"10"},
                                         IntCase{-5, L"-5"}, IntCase{-10, L"-10"}, IntCase{372, L"372"},
                                         IntCase{1000000, L"1000000"}, IntCase{INT32_MAX, L"2147483647"},
                                         IntCase{INT32_MIN + 1, L"-2147483647"},
                                         IntCase{INT32_MIN, L"-2147483648"}));

// --- FileExists ----------------------------------------------------------------

TEST(FileExists, TrueForFilesOfAnyAttributesFalseOtherwise) {
    TempDirectory directory;
    struct {
        const wchar_t* name;
        DWORD attributes;  // 0: not a file; a directory is made for FILE_ATTRIBUTE_DIRECTORY
        bool exists;
    } const cases[] = {
        {L"plain.ini", FILE_ATTRIBUTE_NORMAL, true},
        {L"readonly.ini", FILE_ATTRIBUTE_READONLY, true},
        {L"hidden.ini", FILE_ATTRIBUTE_HIDDEN, true},
        {L"system.ini", FILE_ATTRIBUTE_SYSTEM, true},
        {L"archive.ini", FILE_ATTRIBUTE_ARCHIVE, true},
        {L"folder.ini", FILE_ATTRIBUTE_DIRECTORY, false},
        {L"missing.ini", 0, false},
    };
    // Each row makes what its attributes call for; missing.ini has 0, takes neither branch and so
    // is never created. A failed ASSERT ends the whole test, since the answer of FileExists would
    // mean nothing without the file.
    for (const auto& c : cases) {
        const std::wstring path = directory / c.name;
        if (c.attributes == FILE_ATTRIBUTE_DIRECTORY) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        } else if (c.attributes != 0) {
            ASSERT_TRUE(WriteFileBytes(path, "x"));
            // Set after the bytes are written, because a file that is already read-only cannot be
            // opened for writing.
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
        }
        EXPECT_EQ(FileExists(TText(path.c_str())), c.exists) << c.name;
    }
    EXPECT_FALSE(FileExists(TText()));
    EXPECT_FALSE(FileExists(TText(directory.Path().c_str())));
    // Here the parent folder is missing as well, which the platform reports as a different error
    // from a missing file in an existing folder.
    EXPECT_FALSE(FileExists(TText((directory / L"missing\\deeper.ini").c_str())));
}

// --- StripTrailingBackslash ------------------------------------------------------

struct StripCase {
    const wchar_t* path;
    const wchar_t* stripped;
};

// The quotes make an empty path and a trailing space visible in a failure message.
void PrintTo(const StripCase& c, std::ostream* os) {
    *os << '"';
    // The plain cast to char is enough because the paths in the table are ASCII; other characters
    // would come out garbled.
    for (const wchar_t* at = c.path; *at; ++at) *os << static_cast<char>(*at);
    *os << '"';
}

class StripCaseTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripCaseTest, DropsOneTrailingBackslashOnly) {
    const TText path(GetParam().path);
    const TText stripped = StripTrailingBackslash(path);
    EXPECT_EQ(Std(stripped), GetParam().stripped);
    EXPECT_EQ(Std(path), GetParam().path);  // the given text is left as it was
}

INSTANTIATE_TEST_SUITE_P(Paths, StripCaseTest,
                         testing::Values(StripCase{L"C:\\Player\\", L"C:\\Player"},
                                         StripCase{L"C:\\Player\\\\", L"C:\\Player\\"},
                                         StripCase{L"C:\\Player", L"C:\\Player"},
                                         StripCase{L"\\", L""}, StripCase{L"C:\\", L"C:"},
                                         StripCase{L"C:\\Player/", L"C:\\Player/"},
                                         StripCase{L"C:\\Player ", L"C:\\Player "},
                                         StripCase{L"\\x", L"\\x"}, StripCase{L"", L""}));

// --- LoadStringText ----------------------------------------------------------------

// Entries of this program's own string table (test_text.rc).
constexpr UINT kShortEntry = 100;
constexpr UINT kNonAsciiEntry = 101;
constexpr UINT kLongEntry = 102;
// Must stay without an entry. String tables are stored in blocks of 16 ids: 100 to 102 lie in the
// block from 96 to 111, and 177 lies in another one.
constexpr UINT kMissingEntry = 177;

TEST(LoadStringText, ReadsEntriesUpToTheBuffer) {
    // The handle of the test program itself; it adds no reference, so it is not freed.
    const HMODULE self = GetModuleHandleW(nullptr);
    EXPECT_EQ(Std(LoadStringText(self, kShortEntry)), L"Skim");
    EXPECT_EQ(Std(LoadStringText(self, kNonAsciiEntry)), L"M\u00FCsik \u2713");
    // 1500 characters in the table; the buffer of 1024 keeps room for the null.
    const TText longEntry = LoadStringText(self, kLongEntry);
    EXPECT_EQ(longEntry.Length(), 1023);
    // Each of the 1023 characters must be a digit, so nothing from outside the entry has slipped
    // in.
    EXPECT_EQ(Std(longEntry).find_first_not_of(L"0123456789"), std::wstring::npos);
    // Twelve characters reach past the first ten digits and show the pattern starting again at 0.
    EXPECT_EQ(Std(longEntry).substr(0, 12), L"012345678901");
    EXPECT_TRUE(LoadStringText(self, kMissingEntry).IsEmpty());
}

TEST(LoadStringText, EmptyFromAModuleWithoutStrings) {
    // The plug-in DLL as a data file has entries 0 to 2 only.
    const HMODULE plugin = LoadLibraryExW(LoadedPlugin::DefaultPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(LoadStringText(plugin, kShortEntry).IsEmpty());
    // An entry that is there proves that strings can be read from a module loaded this way, so the
    // empty text above comes from the missing id.
    EXPECT_FALSE(LoadStringText(plugin, 0).IsEmpty());
    FreeLibrary(plugin);
}

// --- AnsiToWide --------------------------------------------------------------------

struct AnsiCase {
    const char* name;
    const char* text;
    // Passed on as it stands: CP_ACP means the system's own ANSI code page, so the rows that use
    // it hold ASCII alone and do not depend on the machine.
    uint16_t codePage;
    const wchar_t* wide;
};

void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.name; }

class AnsiToWideCase : public testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiToWideCase, ConvertsInTheCodePage) {
    const AnsiCase& c = GetParam();
    const TText wide = AnsiToWide(TAnsiText(c.text), c.codePage);
    EXPECT_EQ(Std(wide), c.wide);
    EXPECT_EQ(wide.Length(), lstrlenW(c.wide));
}

// The byte FC becomes U+00FC in code page 1252, and CF F0 E8 become three Cyrillic letters in
// 1251. A hex escape takes in every hex digit that follows, so \xFC is ended here by the s; before
// a letter from a to f the literal would have to be split.
const AnsiCase kAnsiCases[] = {
    {"Empty", "", CP_ACP, L""},
    {"Ascii", "C:\\Program Files\\Winamp", CP_ACP, L"C:\\Program Files\\Winamp"},
    {"OneCharacter", "x", CP_ACP, L"x"},
    {"WesternEuropean", "C:\\M\xFCsik", 1252, L"C:\\M\u00FCsik"},
    {"Cyrillic", "\xCF\xF0\xE8", 1251, L"\u041F\u0440\u0438"},
    {"UnknownCodePage", "abc", 12345, L""},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnsiToWideCase, testing::ValuesIn(kAnsiCases),
                         [](const testing::TestParamInfo<AnsiCase>& each) { return each.param.name; });

TEST(AnsiToWide, EmptyTextMakesNoPlatformCall) {
    // An unknown code page would make the platform set an error.
    SetLastError(0xBEEF);
    EXPECT_TRUE(AnsiToWide(TAnsiText(""), 12345).IsEmpty());
    EXPECT_EQ(GetLastError(), 0xBEEFu);
    // The counter-check: one character with the same code page must change the marker, or the
    // first half would prove nothing.
    SetLastError(0xBEEF);
    EXPECT_TRUE(AnsiToWide(TAnsiText("a"), 12345).IsEmpty());
    EXPECT_NE(GetLastError(), 0xBEEFu);
}

}  // namespace
