// The translators' checker, run as a translator runs it: every shipped
// translation passes without a finding, and each small broken module gives
// exactly its line and exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checker_run.h"
#include "player_host.h"

namespace {

std::wstring Fixture(const std::wstring& name) {
    return ProgramDirectory() + L"\\lngcheck_fixtures\\" + name + L"\\gen_quindle.lng";
}


// The lines with "{file}" standing for the checked file's path.
std::vector<std::string> WithFile(std::vector<std::string> lines, const std::wstring& file) {
    for (std::string& line : lines) {
        const size_t at = line.find("{file}");
        if (at != std::string::npos) line.replace(at, 6, Utf8(file));
    }
    return lines;
}

TEST(Checker, ShippedTranslationsPassWithoutFindings) {
    const std::vector<std::wstring> codes = ShippedCodes();
    for (const wchar_t* shipped : {L"de", L"fr", L"ru"})
        EXPECT_NE(std::find(codes.begin(), codes.end(), shipped), codes.end()) << Utf8(shipped);
    for (const std::wstring& code : codes) {
        SCOPED_TRACE(Utf8(code));
        const std::wstring module = ShippedModule(code);
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(run.lines, WithFile({"{file}: passed: the plug-in shows this translation"}, module));
        EXPECT_EQ(run.exitCode, 0u);
    }
}

// A strings file alone (Polish, with letters outside the Western code pages)
// and a whole script with a layout of its own (Spanish), built as lang/ builds
// its translations (tests/language/strings.cmake).
TEST(Checker, TranslationsSentInPassWithoutFindings) {
    for (const wchar_t* code : {L"pl", L"es"}) {
        SCOPED_TRACE(Utf8(code));
        const std::wstring module = ProgramDirectory() + L"\\fixtures\\strings\\" + code + L"\\gen_quindle.lng";
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(run.lines, WithFile({"{file}: passed: the plug-in shows this translation"}, module));
        EXPECT_EQ(run.exitCode, 0u);
    }
}

// One fixture module, the lines the checker prints for it and its exit code.
struct FixtureCase {
    const wchar_t* fixture;
    std::vector<std::string> lines;  // "{file}" for the module's path
    DWORD exitCode;
};

void ExpectFindings(const std::vector<FixtureCase>& cases) {
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(Utf8(c.fixture));
        const std::wstring module = Fixture(c.fixture);
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(run.lines, WithFile(c.lines, module));
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

const char kShown[] = "{file}: passed: the plug-in shows this translation";
const char kShownWithWarning[] = "{file}: passed with 1 warning: the plug-in shows this translation";
const char kFailed[] = "{file}: failed with 1 error: the plug-in shows this translation with the faults above";
const char kRefused[] = "{file}: refused with 1 error: the plug-in shows its own dialog and texts";

// What makes the plug-in leave out the module, or an entry of it.
TEST(Checker, Refusals) {
    ExpectFindings({
        {L"not_a_module",
         {"error: file: not a module: it does not start with \"MZ\", so the plug-in shows its own dialog and "
          "texts instead",
          kRefused},
         1},
        {L"no_dialog", {"error: dialog 1: missing, so the plug-in shows its own dialog and texts instead", kRefused}, 1},
        {L"malformed_dialog",
         {"error: dialog 1: malformed: its control count reaches past the end of the template (at offset 0xA68), "
          "so the plug-in shows its own dialog and texts instead",
          kRefused},
         1},
        {L"unknown_class",
         {"error: dialog control #27: of class \"QUINDLENOSUCHCLASS\", which the plug-in's own dialog does not use "
          "(at offset 0x1000), so the plug-in shows its own dialog and texts instead",
          kRefused},
         1},
        {L"combo_box",
         {"error: dialog control 43: of class \"ComboBox\", which the plug-in's own dialog does not use (at offset "
          "0xE8C), so the plug-in shows its own dialog and texts instead",
          kRefused},
         1},
        {L"no_build_date",
         {"error: string entry 2 (build-date line): missing, so the build-date line is empty", kFailed},
         1},
        {L"wrong_directives",
         {"error: string entry 2 (build-date line): \"Erstellt am %.2d.%.2d.%.4d\" does not take the values of "
          "\"Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d\" (hour, minute, second, day, month, year, in this order), "
          "so the plug-in shows its own English build-date line",
          kFailed},
         1},
    });
}

// What the plug-in uses but what misbehaves for the user.
TEST(Checker, BrokenDialogs) {
    ExpectFindings({
        {L"missing_control",
         {"error: dialog control 33 (msctls_updown32): missing, so OK saves 0 seconds to play", kFailed},
         1},
        {L"control_twice",
         {"error: dialog control 1 (Button): present 2 times, so the button shows more than once", kFailed},
         1},
        {L"other_class",
         {"error: dialog control 43 (Static): not of class Edit as in the plug-in's own dialog, so the chosen "
          "percentage does not show",
          kFailed},
         1},
        {L"spin_away_from_buddy",
         {"error: dialog control 46 (msctls_updown32): not right after its buddy, control 45, so it takes control "
          "47 (Button) as its buddy and writes its number there, and the number typed into control 45 is not saved",
          kFailed},
         1},
        {L"radio_starts_group",
         {"error: dialog control 44 (Button): not in the group of control 21, so choosing it leaves a start rule "
          "of the other group chosen: two at once",
          "error: dialog control 45 (Edit): not in the group of control 21, so the arrow keys do not move between "
          "it and that group",
          "error: dialog control 46 (msctls_updown32): not in the group of control 21, so the arrow keys do not "
          "move between it and that group",
          "error: dialog control 47 (Button): not in the group of control 21, so choosing it leaves a start rule "
          "of the other group chosen: two at once",
          "{file}: failed with 4 errors: the plug-in shows this translation with the faults above"},
         1},
        {L"buttons_join_options",
         {"error: dialog control 1 (Button): in the group of control 21, which the plug-in's own dialog keeps "
          "apart, so the arrow keys move between them",
          kFailed},
         1},
        {L"another_radio",
         {"error: dialog control #24 (Button without id): a radio button beside the start rules, so choosing it "
          "clears them, and OK keeps the rule saved before",
          kFailed},
         1},
        {L"header_outside_banner",
         {"error: dialog control 14 (Static): reaches outside the banner, so the line has no background of its own "
          "there and is drawn over whatever lies beneath",
          kFailed},
         1},
    });
}

// What only looks wrong: measured in the dialog's fonts, as the platform
// builds it under the plug-in's own dialog procedure.
TEST(Checker, CosmeticFindings) {
    ExpectFindings({
        {L"clean", {kShown}, 0},
        {L"text_too_wide",
         {"warning: dialog control 21 (Button): \"Plug-in Winamp Quindle für jeden Titel einschalten\" is 319 px "
          "wide, the control has room for 267 px, so its end is cut off",
          kShownWithWarning},
         0},
        // The header lines as the dialog procedure fills them from the translation's entries.
        {L"maker_too_wide",
         {"warning: dialog control 13 (Static): \"Entwickelt und liebevoll gepflegt von The Quindle developers\" is "
          "294 px wide, the control has room for 193 px, so its end is cut off",
          kShownWithWarning},
         0},
        {L"label_wraps",
         {"warning: dialog control #16 (Static without id): \"Jeden Titel an der Stelle starten, die unten gewählt "
          "ist\" takes 26 px in height, the control has 16 px, so its last lines are cut off",
          kShownWithWarning},
         0},
        {L"caption_too_wide",
         {"warning: dialog caption: \"Winamp Quindle: Einstellungen für das Überspringen der Titel\" is 388 px "
          "wide, the caption bar has room for 282 px, so its end is cut off",
          kShownWithWarning},
         0},
        {L"left_in_english",
         {"warning: dialog control #14 (Static without id): \"seconds\" is left in English, so it shows "
          "untranslated",
          kShownWithWarning},
         0},
        {L"date_before_time",
         {"warning: string entry 2 (build-date line): \"Erstellt am %.2d.%.2d.%.4d um %.2d:%.2d:%.2d\" writes the "
          "values 1 to 6 as \"Erstellt am 01.02.0003 um 04:05:06\", the plug-in's own as \"Build date: 01:02:03 "
          "04/05/0006\", so the values may show in the wrong places: they go in as hour, minute, second, day, "
          "month, year",
          kShownWithWarning},
         0},
        {L"unread_entries",
         {"warning: string entry 3: \"Übrig\" is never read, so nothing shows it (the plug-in reads entries 0 to 2 "
          "only)",
          "warning: string entry 20: \"Auch übrig\" is never read, so nothing shows it (the plug-in reads entries 0 "
          "to 2 only)",
          "{file}: passed with 2 warnings: the plug-in shows this translation"},
         0},
    });
}

TEST(Checker, UnreadableFiles) {
    const std::wstring absent = Fixture(L"absent");
    const CheckerRun missing = RunChecker({absent});
    EXPECT_EQ(missing.lines, WithFile({"error: file: cannot be opened (error 3: Path not found), so nothing can be "
                                       "checked",
                                       "{file}: cannot be read"},
                                      absent));
    EXPECT_EQ(missing.exitCode, 2u);

    const std::wstring folder = ProgramDirectory() + L"\\lngcheck_fixtures\\clean";
    const CheckerRun directory = RunChecker({folder});
    EXPECT_EQ(directory.lines,
              WithFile({"error: file: a folder, so nothing can be checked", "{file}: cannot be read"}, folder));
    EXPECT_EQ(directory.exitCode, 2u);

    const CheckerRun none = RunChecker({});
    EXPECT_EQ(none.lines, (std::vector<std::string>{
                              "usage: lngcheck FILE.lng...",
                              "Says what the Winamp Quindle plug-in will make of each language module."}));
    EXPECT_EQ(none.exitCode, 2u);
}

// A module cut short at any point is an error, never a crash of the checker.
TEST(Checker, CutModulesAreErrors) {
    std::string whole;
    ASSERT_TRUE(ReadFileBytes(Fixture(L"clean"), whole));
    TempDirectory folder;
    for (size_t eighths = 1; eighths < 8; ++eighths) {
        const size_t length = whole.size() * eighths / 8;
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
        const std::wstring cut = folder / (std::to_wstring(length) + L".lng");
        ASSERT_TRUE(WriteFileBytes(cut, whole.substr(0, length)));
        const CheckerRun run = RunChecker({cut});
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines[0].substr(0, 7), "error: ") << run.lines[0];
        EXPECT_EQ(run.lines.back().substr(0, Utf8(cut).size()), Utf8(cut)) << run.lines.back();
        EXPECT_EQ(run.exitCode, 1u);
    }
}

// The plug-in reads no more than a translation can hold.
TEST(Checker, ModuleLargerThanATranslationIsRefused) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(Fixture(L"clean"), bytes));
    bytes.resize(1024 * 1024 + 1, '\0');
    TempDirectory folder;
    const std::wstring large = folder / L"gen_quindle.lng";
    ASSERT_TRUE(WriteFileBytes(large, bytes));
    const CheckerRun run = RunChecker({large});
    EXPECT_EQ(run.lines, WithFile({"error: file: larger than 1 MB, more than a translation can be, so the plug-in "
                                   "shows its own dialog and texts instead",
                                   kRefused},
                                  large));
    EXPECT_EQ(run.exitCode, 1u);
    bytes.resize(1024 * 1024);
    ASSERT_TRUE(WriteFileBytes(large, bytes));
    EXPECT_EQ(RunChecker({large}).lines.back(), WithFile({kShown}, large)[0]);
}

// Every file gets its findings and its verdict; the exit code is the worst.
TEST(Checker, SeveralFiles) {
    const std::wstring clean = Fixture(L"clean"), broken = Fixture(L"missing_control"), absent = Fixture(L"absent");
    const CheckerRun run = RunChecker({clean, broken, absent});
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             WithFile({kShown}, clean)[0],
                             "error: dialog control 33 (msctls_updown32): missing, so OK saves 0 seconds to play",
                             WithFile({kFailed}, broken)[0],
                             "error: file: cannot be opened (error 3: Path not found), so nothing can be checked",
                             WithFile({"{file}: cannot be read"}, absent)[0]}));
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(RunChecker({clean, broken}).exitCode, 1u);
    EXPECT_EQ(RunChecker({clean, clean}).exitCode, 0u);
}

}  // namespace
