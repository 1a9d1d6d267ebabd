// The translators' checker, run as a translator runs it: every shipped
// translation passes without a finding, each small broken module gives
// exactly its lines and exit code, and the header lines it prints are those
// the plug-in fills in.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker_run.h"
#include "fixture_path.h"
#include "own_layout.h"
#include "player_host.h"

namespace {

std::wstring Fixture(const std::wstring& name) { return FixtureModule(L"checker", name); }

// "0x1000": where in the fixture `name` its one copy of `bytes` lies, as the
// checker writes an offset.
std::string OffsetIn(const wchar_t* name, const std::string& bytes) {
    std::string file;
    EXPECT_TRUE(ReadFileBytes(Fixture(name), file));
    const size_t at = file.find(bytes);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(file.find(bytes, at + 1), std::string::npos) << "more than one";
    char text[16];
    snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(at));
    return text;
}

// A text's characters as a module holds them.
std::string Utf16(const char* ascii) {
    std::string units;
    for (; *ascii; ++ascii) units += std::string{*ascii, '\0'};
    return units;
}


// The lines with "{file}" standing for the checked file's path.
std::vector<std::string> WithFile(std::vector<std::string> lines, const std::wstring& file) {
    for (std::string& line : lines) {
        const size_t at = line.find("{file}");
        if (at != std::string::npos) line.replace(at, 6, Utf8(file));
    }
    return lines;
}

bool StartsWith(const std::string& line, const char* start) { return line.compare(0, strlen(start), start) == 0; }

// What the plug-in shows of a module it uses, printed before its findings.
const char* const kShownLines[] = {"language: ", "title line: ", "maker line: ", "build-date line: "};

// The lines without those of what the plug-in shows, which come in fours
// (HeaderLines tests them).
std::vector<std::string> Findings(const CheckerRun& run) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < run.lines.size(); ++i) {
        if (StartsWith(run.lines[i], kShownLines[0])) {
            for (size_t k = 1; k < 4; ++k)
                EXPECT_TRUE(i + k < run.lines.size() && StartsWith(run.lines[i + k], kShownLines[k])) << i + k;
            i += 3;
            continue;
        }
        lines.push_back(run.lines[i]);
    }
    return lines;
}

// A header line of `width` px (`widthUnits` dialog units) where the control,
// `units` wide, has `room` px; named with the entry that fills it, as the
// strings file names that.
std::string LineCut(const char* control, int dpi, const std::string& text, int width, int widthUnits, int room,
                    int units) {
    const std::string entry = std::string(control) == "IDC_TITLE" ? "IDS_TITLE_VERSION"
                              : std::string(control) == "IDC_MAKER" ? "IDS_MAKER_LINE"
                                                                    : "IDS_BUILD_DATE";
    return "warning: dialog control " + std::string(control) + " (" + entry + ") at " + std::to_string(dpi) +
           " DPI: \"" + text + "\" is " + std::to_string(width) + " px wide (" + std::to_string(widthUnits) +
           " dialog units), the control has room for " + std::to_string(room) + " px (its " + std::to_string(units) +
           " dialog units), so its end is cut off";
}

// The title line has 110 units in the layout every strings file shares
// (lang/layout.changes): too few on screens of 125 % and 200 %.
const std::string kTitleCutAt120 = LineCut("IDC_TITLE", 120, "Winamp Quindle Module v1.2.0.0", 226, 113, 220, 110);
const std::string kTitleCutAt192 = LineCut("IDC_TITLE", 192, "Winamp Quindle Module v1.2.0.0", 360, 111, 357, 110);

// The build-date line that the run printed, as the plug-in fills it.
std::string DateLine(const CheckerRun& run) {
    const std::string start = "build-date line: \"";
    for (const std::string& line : run.lines)
        if (line.compare(0, start.size(), start) == 0) return line.substr(start.size(), line.find('"', start.size()) - start.size());
    return "<no build-date line>";
}

// The lines with "{date}" standing for the build-date line the run printed.
std::vector<std::string> WithDate(std::vector<std::string> lines, const CheckerRun& run) {
    for (std::string& line : lines) {
        const size_t at = line.find("{date}");
        if (at != std::string::npos) line.replace(at, 6, DateLine(run));
    }
    return lines;
}

// What the shipped translations show cut off: their header lines on the
// larger screens ("{date}" for the build-date line as the run prints it).
std::vector<std::string> ShippedHeaderCuts(const std::wstring& code) {
    const std::string de = "Entwickelt von The Quindle developers", fr = "Développé par The Quindle developers",
                      ru = "Разработчик: The Quindle developers";
    if (code == L"de")
        return {kTitleCutAt120, LineCut("IDC_MAKER", 120, de, 234, 117, 220, 110),
                LineCut("IDC_BUILD_DATE", 120, "{date}", 225, 113, 220, 110), kTitleCutAt192,
                LineCut("IDC_MAKER", 192, de, 371, 114, 357, 110)};
    if (code == L"fr")
        return {kTitleCutAt120, LineCut("IDC_MAKER", 120, fr, 232, 116, 220, 110),
                LineCut("IDC_MAKER", 144, fr, 278, 111, 275, 110), kTitleCutAt192,
                LineCut("IDC_MAKER", 192, fr, 374, 115, 357, 110)};
    if (code == L"ru")
        return {kTitleCutAt120, LineCut("IDC_MAKER", 120, ru, 227, 114, 220, 110), kTitleCutAt192,
                LineCut("IDC_MAKER", 192, ru, 365, 112, 357, 110)};
    return {"<no row for this translation>"};
}

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// The shipped translations and those sent in have only their header lines
// cut, on the larger screens, and nothing else.
TEST(Checker, TranslationsHaveOnlyTheirHeaderLinesCutOnLargerScreens) {
    const std::vector<std::wstring> codes = ShippedCodes();
    for (const wchar_t* shipped : {L"de", L"fr", L"ru"})
        EXPECT_NE(std::find(codes.begin(), codes.end(), shipped), codes.end()) << Utf8(shipped);
    for (const std::wstring& code : codes) {
        SCOPED_TRACE(Utf8(code));
        const std::wstring module = ShippedModule(code);
        const std::vector<std::string> cuts = ShippedHeaderCuts(code);
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(Findings(run),
                  WithDate(WithFile(Then(cuts, {"{file}: passed with " + std::to_string(cuts.size()) +
                                                    " warnings: the plug-in shows this translation"}),
                                    module),
                           run));
        EXPECT_EQ(run.exitCode, 0u);
    }
    // Strings files alone (Polish, with letters outside the Western code
    // pages; Japanese, whose kana and kanji the dialog's font shows through
    // the font linked to it) and a whole script with a layout of its own
    // (Spanish), built as lang/ builds its translations
    // (tests/language/strings.cmake): the title line only.
    for (const wchar_t* code : {L"pl", L"ja", L"es"}) {
        SCOPED_TRACE(Utf8(code));
        const std::wstring module = FixtureModule(L"sent_in", code);
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(Findings(run),
                  WithFile({kTitleCutAt120, kTitleCutAt192,
                            "{file}: passed with 2 warnings: the plug-in shows this translation"},
                           module));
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
        EXPECT_EQ(Findings(run), WithDate(WithFile(c.lines, module), run));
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
        // Added after the last control; the offset is that of its class's name.
        {L"unknown_class",
         {"error: dialog control #" + std::to_string(kOwnControlCount + 1) + " IDC_STATIC: of class "
          "\"QUINDLENOSUCHCLASS\", which the plug-in's own dialog does not use (at offset " +
              OffsetIn(L"unknown_class", Utf16("QUINDLENOSUCHCLASS")) +
              "), so the plug-in shows its own dialog and texts instead",
          kRefused},
         1},
        // The offset is that of the class's ordinal.
        {L"combo_box",
         {"error: dialog control IDC_POSITION_LABEL: of class \"ComboBox\", which the plug-in's own dialog does not "
          "use (at offset " +
              OffsetIn(L"combo_box", std::string("\xFF\xFF\x85\x00", 4)) +
              "), so the plug-in shows its own dialog and texts instead",
          kRefused},
         1},
        {L"no_build_date",
         {"error: string entry 2 IDS_BUILD_DATE (build-date line): missing, so the build-date line is empty",
          kFailed},
         1},
        {L"wrong_directives",
         {"error: string entry 2 IDS_BUILD_DATE (build-date line): \"Erstellt am %.2d.%.2d.%.4d\" does not take "
          "the values of "
          "\"Build date: %.2d:%.2d:%.2d %.2d/%.2d/%.4d\" (hour, minute, second, day, month, year, in this order), "
          "so the plug-in shows its own English build-date line",
          kFailed},
         1},
    });
}

// What the plug-in uses but what misbehaves for the user.
TEST(Checker, BrokenDialogs) {
    const TLayoutControl& random = Own("IDC_FROM_RANDOM");
    const TLayoutControl& date = Own("IDC_BUILD_DATE");
    // Right after the last start rule, beside it, 60 wide.
    const std::string another = "#" + std::to_string(OwnIndex("IDC_FROM_RANDOM") + 2) + " id 48";
    const std::vector<std::string> anotherRadio = {
        "error: dialog control " + another + " \"ab Ende\": a radio button beside the start rules, so choosing it "
        "clears them, and OK keeps the rule saved before",
        "warning: dialog control IDC_FROM_RANDOM \"ab zufälliger Position\": overlaps " + another +
            " \"ab Ende\", which the plug-in's own dialog keeps apart from it (at " + Rectangle(random) + " and " +
            Rectangle(100, random.y, 60, random.cy) + "), so one covers part of the other",
        "{file}: failed with 1 error and 1 warning: the plug-in shows this translation with the faults above"};
    ExpectFindings({
        {L"missing_control",
         {"error: dialog control IDC_TIMER_SPIN: missing, so OK saves 0 seconds to play", kFailed},
         1},
        {L"control_twice",
         {"error: dialog control IDOK \"OK\": present 2 times, so the button shows more than once", kFailed},
         1},
        {L"other_class",
         {"error: dialog control IDC_POSITION_LABEL: of class Static, not Edit as in the plug-in's own dialog, so "
          "the chosen percentage does not show",
          kFailed},
         1},
        {L"spin_away_from_buddy",
         {"error: dialog control IDC_SECOND_SPIN: not right after its buddy, IDC_SECOND_EDIT, so it takes "
          "IDC_FROM_RANDOM \"ab zufälliger Position\" as its buddy and writes its number there, and the number "
          "typed into IDC_SECOND_EDIT is not saved",
          kFailed},
         1},
        // One WS_GROUP added: the control that carries it is named, once.
        {L"radio_starts_group",
         {"error: dialog control IDC_FROM_SECOND \"ab Sekunde\": starts a group (WS_GROUP) where the plug-in's own "
          "dialog has none, so choosing IDC_FROM_SECOND \"ab Sekunde\" or IDC_FROM_RANDOM \"ab zufälliger "
          "Position\" no longer clears IDC_FROM_POSITION \"ab Position\", nor the other way round: two start "
          "rules at once",
          kFailed},
         1},
        // One WS_GROUP left out: the control that lacks it is named, as the
        // script names it (the module says IDC_STATIC).
        {L"buttons_join_options",
         {"error: dialog control IDC_LOWER_LINE: without the WS_GROUP that starts the group of IDOK \"OK\" in the "
          "plug-in's own dialog, so that group runs into the one before, and the arrow keys move between them",
          kFailed},
         1},
        {L"another_radio", anotherRadio, 1},
        // The plain kind too: the dialog clears it with the others all the same.
        {L"another_plain_radio", anotherRadio, 1},
        // 4 units lower, and as wide as the fixtures' header lines; named
        // with the entry that fills it.
        {L"header_outside_banner",
         {"error: dialog control IDC_BUILD_DATE (IDS_BUILD_DATE): reaches outside the banner, so the line has no "
          "background of its own there and is drawn over whatever lies beneath",
          "warning: dialog control IDC_BUILD_DATE (IDS_BUILD_DATE): overlaps IDC_UPPER_LINE, which the plug-in's "
          "own dialog keeps apart from it (at " +
              Rectangle(66, date.y + 4, 119, date.cy) + " and " + Rectangle(Own("IDC_UPPER_LINE")) +
              "), so one covers part of the other",
          "{file}: failed with 1 error and 1 warning: the plug-in shows this translation with the faults above"},
         1},
    });
}

// Where the layout differs from the plug-in's own, in dialog units: the two
// mistakes translators make when they make room for a longer text.
TEST(Checker, LayoutFindings) {
    const TLayoutControl& position = Own("IDC_FROM_POSITION");
    const TLayoutControl& random = Own("IDC_FROM_RANDOM");
    // The first start rule 80 wide, the last 200.
    const std::string wider = Rectangle(random.x, random.y, 200, random.cy);
    const TLayoutControl& banner = Own("IDC_BANNER");
    ExpectFindings({
        {L"radio_over_slider",
         {"warning: dialog control IDC_FROM_POSITION \"desde la posición\": overlaps IDC_POSITION_TRACK, which the "
          "plug-in's own dialog keeps apart from it (at " +
              Rectangle(position.x, position.y, 80, position.cy) + " and " + Rectangle(Own("IDC_POSITION_TRACK")) +
              "), so one covers part of the other",
          kShownWithWarning},
         0},
        {L"wider_than_dialog",
         {"warning: dialog control IDC_FROM_RANDOM \"desde una posición al azar dentro de la pista\": reaches past "
          "the dialog's edge (at " +
              wider + " in a dialog " + std::to_string(kOwnDialog.cx) + " wide and " + std::to_string(kOwnDialog.cy) +
              " high), so the part outside is cut off",
          "warning: dialog control IDC_FROM_RANDOM \"desde una posición al azar dentro de la pista\": reaches "
          "outside IDC_START_BOX, which holds it in the plug-in's own dialog (at " +
              wider + " and " + Rectangle(Own("IDC_START_BOX")) + "), so it runs over the box's frame",
          "{file}: passed with 2 warnings: the plug-in shows this translation"},
         0},
        // Controls that only touch keep apart; the banner and the etched line
        // below it touch in the plug-in's own dialog, and overlap here.
        // The banner one unit higher.
        {L"controls_touch",
         {"warning: dialog control IDC_BANNER: overlaps IDC_UPPER_LINE, which the plug-in's own dialog keeps apart "
          "from it (at " +
              Rectangle(banner.x, banner.y, banner.cx, banner.cy + 1) + " and " + Rectangle(Own("IDC_UPPER_LINE")) +
              "), so one covers part of the other",
          kShownWithWarning},
         0},
    });
}

// What only looks wrong: measured in the dialog's fonts, as the platform
// builds it under the plug-in's own dialog procedure, in pixels and in the
// dialog units of the script and the strings file's comments; every control
// named as the script and the strings file name it.
const char kLeftInEnglish[] =
    "so it shows untranslated (from a strings file: an entry left empty, marked fuzzy or matching nothing in the "
    "template, which the build names)";

TEST(Checker, CosmeticFindings) {
    const std::string enable = "dialog control IDC_ENABLE \"Plug-in Winamp Quindle für jeden Titel einschalten\"";
    const std::string label = "dialog control IDC_START_LABEL \"Jeden Titel an der Stelle starten, die unten gewählt "
                              "ist\"";
    const std::string caption = "dialog caption at ";
    const std::string captionText = "\"Winamp Quindle: Einstellungen für das Überspringen der Titel\" is ";
    const std::string maker = "Entwickelt und liebevoll gepflegt von The Quindle developers";
    ExpectFindings({
        {L"clean", {kShown}, 0},
        // Measured on each screen: the text, the room and the fonts grow by
        // different steps, and so the units of the text a little.
        {L"text_too_wide",
         {"warning: " + enable + " at 96 DPI: its text is 319 px wide (182 dialog units), the control has room for "
          "267 px (153 of its 162 dialog units), so its end is cut off",
          "warning: " + enable + " at 120 DPI: its text is 371 px wide (186 dialog units), the control has room for "
          "305 px (153 of its 162 dialog units), so its end is cut off",
          "warning: " + enable + " at 144 DPI: its text is 457 px wide (183 dialog units), the control has room for "
          "381 px (152 of its 162 dialog units), so its end is cut off",
          "warning: " + enable + " at 192 DPI: its text is 599 px wide (184 dialog units), the control has room for "
          "495 px (152 of its 162 dialog units), so its end is cut off",
          "{file}: passed with 4 warnings: the plug-in shows this translation"},
         0},
        // The header lines as the dialog procedure fills them from the translation's entries.
        {L"maker_too_wide",
         {LineCut("IDC_MAKER", 96, maker, 294, 168, 208, 119), LineCut("IDC_MAKER", 120, maker, 368, 184, 238, 119),
          LineCut("IDC_MAKER", 144, maker, 433, 173, 298, 119), LineCut("IDC_MAKER", 192, maker, 583, 179, 386, 119),
          "{file}: passed with 4 warnings: the plug-in shows this translation"},
         0},
        {L"label_wraps",
         {"warning: " + label + " at 96 DPI: its text takes 26 px in height (16 dialog units), the control has 16 px "
          "(its 10 dialog units), so its last lines are cut off",
          "warning: " + label + " at 120 DPI: its text takes 30 px in height (16 dialog units), the control has 19 px "
          "(its 10 dialog units), so its last lines are cut off",
          "warning: " + label + " at 144 DPI: its text takes 38 px in height (16 dialog units), the control has 24 px "
          "(its 10 dialog units), so its last lines are cut off",
          "warning: " + label + " at 192 DPI: its text takes 48 px in height (16 dialog units), the control has 30 px "
          "(its 10 dialog units), so its last lines are cut off",
          "{file}: passed with 4 warnings: the plug-in shows this translation"},
         0},
        {L"caption_too_wide",
         {"warning: " + caption + "96 DPI: " + captionText + "388 px wide (222 dialog units), the caption bar has "
          "room for 282 px (161 of the dialog's 185 dialog units), so its end is cut off",
          "warning: " + caption + "120 DPI: " + captionText + "499 px wide (250 dialog units), the caption bar has "
          "room for 319 px (160 of the dialog's 185 dialog units), so its end is cut off",
          "warning: " + caption + "144 DPI: " + captionText + "599 px wide (240 dialog units), the caption bar has "
          "room for 404 px (162 of the dialog's 185 dialog units), so its end is cut off",
          "warning: " + caption + "192 DPI: " + captionText + "789 px wide (243 dialog units), the caption bar has "
          "room for 525 px (162 of the dialog's 185 dialog units), so its end is cut off",
          "{file}: passed with 4 warnings: the plug-in shows this translation"},
         0},
        {L"left_in_english",
         {std::string("warning: dialog control IDC_SECONDS_LABEL \"seconds\": left in English, ") + kLeftInEnglish,
          kShownWithWarning},
         0},
        // The English of the translations' template, which the plug-in's own dialog lacks ("Отмена").
        {L"cancel_in_english",
         {std::string("warning: dialog control IDCANCEL \"Cancel\": left in English, ") + kLeftInEnglish,
          kShownWithWarning},
         0},
        // The date written date first is longer, which the screen of 125 % cuts.
        {L"date_before_time",
         {"warning: string entry 2 IDS_BUILD_DATE (build-date line): \"Erstellt am %.2d.%.2d.%.4d um "
          "%.2d:%.2d:%.2d\" writes the values 1 to 6 as \"Erstellt am 01.02.0003 um 04:05:06\", the plug-in's own "
          "as \"Build date: 01:02:03 04/05/0006\", so the values may show in the wrong places: they go in as hour, "
          "minute, second, day, month, year",
          LineCut("IDC_BUILD_DATE", 120, "{date}", 241, 121, 238, 119),
          "{file}: passed with 2 warnings: the plug-in shows this translation"},
         0},
        {L"names_in_english",
         {"warning: string entry 4 IDS_NAME_TIMER (the name of IDC_TIMER_EDIT and IDC_TIMER_SPIN for screen "
          "readers): \"Seconds per track\" is left in English, so a screen reader reads it in English",
          kShownWithWarning},
         0},
        {L"unread_entries",
         {"warning: string entry 7: \"Übrig\" is never read, so nothing shows it (the plug-in reads entries 0 to 6 "
          "only)",
          "warning: string entry 20: \"Auch übrig\" is never read, so nothing shows it (the plug-in reads entries 0 "
          "to 6 only)",
          "{file}: passed with 2 warnings: the plug-in shows this translation"},
         0},
    });
}

// Texts that a control shows other than meant: "&&" where an access key was
// meant, one access key on two controls (the whole dialog shares them, group
// boxes or not), a line break in a control of one line.
TEST(Checker, AccessKeysAndLineBreaks) {
    ExpectFindings({
        {L"doubled_ampersand",
         {"warning: dialog control IDCANCEL \"&&Abbrechen\": \"&&\" before a letter shows as a plain \"&\", so it "
          "reads \"&Abbrechen\" (an access key is one \"&\" before its letter: \"&Abbrechen\")",
          kShownWithWarning},
         0},
        {L"shared_access_key",
         {"warning: dialog control IDC_FROM_POSITION \"ab &Position\": its access key Alt+P is that of IDC_ENABLE "
          "\"&Plug-in einschalten\" too, so Alt+P moves between the two and chooses neither",
          kShownWithWarning},
         0},
        {L"line_break",
         {"warning: dialog control IDC_SECONDS_LABEL \"Sekunden,\\ndann\": its text holds a line break, in a "
          "control of one line, so a box shows in its place",
          kShownWithWarning},
         0},
    });
}

// A character that neither the dialog's font nor a font linked to it has
// (the Wine prefix's fonts, host/wine.sh): a private-use one and one of the
// Phags-pa script, in a label and in the caption.
TEST(Checker, CharactersNoFontShows) {
    ExpectFindings({
        {L"no_glyph",
         {"warning: dialog control IDC_SECONDS_LABEL \"Sekunden \xEE\x80\x80\xEA\xA1\x80\": its text holds U+E000 "
          "\"\xEE\x80\x80\" and U+A840 \"\xEA\xA1\x80\", for which neither its font, DejaVu Sans, nor the font "
          "linked to it (IPAPGothic) has a glyph, so they show as empty boxes",
          kShownWithWarning},
         0},
        {L"caption_no_glyph",
         {"warning: dialog caption: \"Winamp Quindle \xEE\x80\x80\" holds U+E000 \"\xEE\x80\x80\", for which "
          "neither its font, DejaVu Sans, nor the font linked to it (IPAPGothic) has a glyph, so it shows as an "
          "empty box",
          kShownWithWarning},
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

    const std::wstring folder = FixtureFolder(L"checker", L"clean");
    const CheckerRun directory = RunChecker({folder});
    EXPECT_EQ(directory.lines,
              WithFile({"error: file: a folder, so nothing can be checked", "{file}: cannot be read"}, folder));
    EXPECT_EQ(directory.exitCode, 2u);
}

// The usage, as --help prints it.
const std::vector<std::string> kUsage = {
    "usage: lngcheck [--plugin FILE.dll] FILE.lng...",
    "Says what the Winamp Quindle plug-in will make of each language module: its",
    "language, the three header lines as the plug-in fills them, one line per finding",
    "(error: or warning:) and a verdict.",
    "  --plugin FILE.dll  the plug-in whose version and last-write time fill the header",
    "                     lines; without it gen_quindle.dll beside lngcheck.exe, or,",
    "                     without that, the release's time stamp",
    "  --help, -h, /?     this text",
    "  --version          the checker's version",
    "Exit code: 0 when no file has an error, 1 when one has, 2 when a file cannot be",
    "read or the command line is wrong."};

TEST(Checker, CommandLine) {
    const std::wstring clean = Fixture(L"clean");
    struct Case {
        std::vector<std::wstring> arguments;
        std::vector<std::string> lines;
        DWORD exitCode;
    };
    const Case cases[] = {
        {{L"--help"}, kUsage, 0},
        {{L"-h"}, kUsage, 0},
        {{L"/?"}, kUsage, 0},
        // Help wins over the files beside it.
        {{clean, L"--help"}, kUsage, 0},
        {{L"--version"}, {"lngcheck 1.2.0.0 (Winamp Quindle Module, The Quindle developers)"}, 0},
        {{}, Then({"lngcheck: no file to check"}, kUsage), 2},
        {{L"--bogus", clean}, Then({"lngcheck: unknown option --bogus"}, kUsage), 2},
        {{clean, L"--plugin"}, Then({"lngcheck: --plugin needs the plug-in's file"}, kUsage), 2},
        {{L"--plugin", L"C:\\no\\such.dll", clean},
         Then({"lngcheck: --plugin C:\\no\\such.dll: no such file"}, kUsage),
         2},
        // After "--" every argument is a file, "--help" too.
        {{L"--", L"--help"},
         {"error: file: cannot be opened (error 2: File not found), so nothing can be checked",
          "--help: cannot be read"},
         2},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::wstring& argument : c.arguments) command += " " + Utf8(argument);
        SCOPED_TRACE("lngcheck" + command);
        const CheckerRun run = RunChecker(c.arguments);
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

// A resource section whose addresses pass 2^32 is refused at the data
// directory's entry, never "faulted": the reader bounds every read by it.
TEST(Checker, ResourceSectionsPastTheTopAreRefusedWhereTheyPoint) {
    for (const wchar_t* name : {L"section_wraps_far_read", L"section_wraps_end_read", L"section_wraps_list_read",
                                L"section_wraps_sound_tree"}) {
        SCOPED_TRACE(Utf8(name));
        const std::wstring module = FixtureModule(L"damaged", name);
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(run.lines, WithFile({"error: file: damaged: its resource directory lies outside its sections (at "
                                       "offset 0xC8), so the plug-in shows its own dialog and texts instead",
                                       kRefused},
                                      module));
        EXPECT_EQ(run.exitCode, 1u);
    }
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

// What the platform would read or build beyond what a translation needs:
// modules made byte by byte, their only fault that one.
TEST(Checker, WhatThePlatformWouldReadUncheckedIsRefused) {
    struct Case {
        const wchar_t* fixture;
        const char* line;
    };
    const Case cases[] = {
        {L"picture_bitmap_empty_name",
         "error: dialog control IDC_BANNER: a picture control whose empty title names a resource of the module (one "
         "named by a name of no characters), which the platform would load unchecked (at offset 0x358), so the "
         "plug-in shows its own dialog and texts instead"},
        {L"controls_32000",
         "error: dialog 1: more than 64 controls, more than a translation needs (at offset 0x2B0), so the plug-in "
         "shows its own dialog and texts instead"},
        {L"control_text_too_long",
         "error: dialog control #1 IDC_STATIC: its text is longer than 256 characters (at offset 0x30C), so the "
         "plug-in shows its own dialog and texts instead"},
        {L"dialog_texts_too_long",
         "error: dialog 1: the texts of its controls are longer than 1024 characters together (at offset 0x2A0), "
         "so the plug-in shows its own dialog and texts instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.fixture));
        const std::wstring module = FixtureModule(L"damaged", c.fixture);
        const CheckerRun run = RunChecker({module});
        EXPECT_EQ(run.lines, WithFile({c.line, kRefused}, module));
        EXPECT_EQ(run.exitCode, 1u);
    }
}

// The reader counts every finding, and the checker says those it has no room
// for in one line: 33 controls of a class of their own, each with a title
// that is a resource number.
TEST(Checker, FindingsBeyondItsListAreCounted) {
    const std::wstring module = Fixture(L"many_findings");
    const CheckerRun run = RunChecker({module});
    ASSERT_EQ(run.lines.size(), 64u + 2u);
    for (size_t i = 0; i < 64; ++i) {
        // The offset in hex, of each control's class field and title.
        std::string line = run.lines[i];
        const size_t at = line.find(" (at offset 0x"), end = line.find(')', at);
        ASSERT_NE(end, std::string::npos) << line;
        line.replace(at, end + 1 - at, " (at {offset})");
        // Added after the last of the plug-in's own controls.
        EXPECT_EQ(line, "error: dialog control #" + std::to_string(kOwnControlCount + 1 + static_cast<int>(i / 2)) +
                            " IDC_STATIC: " +
                            (i % 2 == 0 ? "of class \"QUINDLEFOO\", which the plug-in's own dialog does not use"
                                        : "its title is a resource number") +
                            " (at {offset}), so the plug-in shows its own dialog and texts instead");
    }
    EXPECT_EQ(run.lines[64], "error: file: 2 more faults like these, so the plug-in shows its own dialog and texts instead");
    EXPECT_EQ(run.lines[65], WithFile({"{file}: refused with 65 errors: the plug-in shows its own dialog and texts"},
                                      module)[0]);
    EXPECT_EQ(run.exitCode, 1u);
}

// A file the checker cannot take through to its end keeps none after it
// from their check: a string block 2 that the plug-in never reads, whose
// first count (65,535) runs past the end of the file, between two good ones.
TEST(Checker, DamagedFileBetweenTwoGoodOnesIsCheckedWithThem) {
    const std::wstring clean = Fixture(L"clean"), damaged = FixtureModule(L"damaged", L"string_block_2_cut"),
                       french = ShippedModule(L"fr");
    const CheckerRun run = RunChecker({clean, damaged, french});
    // The damaged file is the shipped German one with its block 2 cut.
    EXPECT_EQ(Findings(run),
              WithDate(Then(Then(WithFile({kShown}, clean), ShippedHeaderCuts(L"de")),
                            Then({"warning: string block 2 (entries 16 to 31): cut short: entry 16 reaches past its "
                                  "end, so nothing reads it (the plug-in reads entries 0 to 6 only)",
                                  WithFile({"{file}: passed with 6 warnings: the plug-in shows this translation"},
                                           damaged)[0]},
                                 Then(ShippedHeaderCuts(L"fr"),
                                      WithFile({"{file}: passed with 5 warnings: the plug-in shows this translation"},
                                               french)))),
                       run));
    EXPECT_EQ(run.lines.size(), 3 * 4 + 4u + 10u);
    EXPECT_EQ(run.exitCode, 0u);
}

// Every file gets its findings and its verdict; the exit code is the worst.
TEST(Checker, SeveralFiles) {
    const std::wstring clean = Fixture(L"clean"), broken = Fixture(L"missing_control"), absent = Fixture(L"absent");
    const CheckerRun run = RunChecker({clean, broken, absent});
    EXPECT_EQ(Findings(run), (std::vector<std::string>{
                             WithFile({kShown}, clean)[0],
                             "error: dialog control IDC_TIMER_SPIN: missing, so OK saves 0 seconds to play",
                             WithFile({kFailed}, broken)[0],
                             "error: file: cannot be opened (error 3: Path not found), so nothing can be checked",
                             WithFile({"{file}: cannot be read"}, absent)[0]}));
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(RunChecker({clean, broken}).exitCode, 1u);
    EXPECT_EQ(RunChecker({clean, clean}).exitCode, 0u);
}

// --- What the plug-in shows ---------------------------------------------------------

// 12:05:09 UTC on 3 July 2011 as a file's last-write time; the cases run in UTC.
void SetLastWrite(const std::wstring& file) {
    SYSTEMTIME utc = {};
    utc.wYear = 2011;
    utc.wMonth = 7;
    utc.wDay = 3;
    utc.wHour = 12;
    utc.wMinute = 5;
    utc.wSecond = 9;
    ASSERT_TRUE(SetLastWriteTime(file, utc));
}

bool CopyInto(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// A copy of the plug-in, last written at a known time.
class HeaderLines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyInto(ProgramDirectory() + L"\\gen_quindle.dll", plugin));
        SetLastWrite(plugin);
    }

    TempDirectory folder;
    const std::wstring plugin = folder / L"gen_quindle.dll";
};

// The four lines of what the plug-in shows, the build date by `plugin`.
std::vector<std::string> Shown(const char* language, const char* title, const char* maker, const char* date,
                               const std::wstring& plugin) {
    return {std::string("language: ") + language, std::string("title line: \"") + title + "\"",
            std::string("maker line: \"") + maker + "\"",
            std::string("build-date line: \"") + date + "\" (the last-write time of " + Utf8(plugin) + ")"};
}

std::vector<std::string> FirstLines(const CheckerRun& run, size_t count) {
    return std::vector<std::string>(run.lines.begin(), run.lines.begin() + std::min(count, run.lines.size()));
}

// Filled from the translation's entries with the plug-in's product name,
// version, maker and last-write time, by the plug-in's own routines: what
// the entries do with the values shows, and so does a LANGUAGE line.
TEST_F(HeaderLines, AsThePluginFillsThem) {
    const char kProduct[] = "Winamp Quindle Module v1.2.0.0";
    const char kMaker[] = "Entwickelt von The Quindle developers";
    const char kGermanDate[] = "Erstellt um 12:05:09 am 03.07.2011";
    const char kGerman[] = "German (Germany), 0x0407";
    const char kSpanishMaker[] = "Hecho por The Quindle developers";
    struct Case {
        std::wstring module;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {Fixture(L"clean"), Shown(kGerman, kProduct, kMaker, kGermanDate, plugin)},
        // The same placeholders in the other order: taken, and the version comes first.
        {Fixture(L"swapped_placeholders"),
         Shown(kGerman, "vWinamp Quindle Module de 1.2.0.0", kMaker, kGermanDate, plugin)},
        {Fixture(L"wrong_directives"), Shown(kGerman, kProduct, kMaker, "Build date: 12:05:09 03/07/2011", plugin)},
        {Fixture(L"no_build_date"), Shown(kGerman, kProduct, kMaker, "", plugin)},
        // A Spanish translation made from the German one: its LANGUAGE line tells.
        {Fixture(L"spanish_left_german"), Shown(kGerman, kProduct, kSpanishMaker, kGermanDate, plugin)},
        {Fixture(L"spanish"), Shown("Spanish (Spain), 0x0C0A", kProduct, kSpanishMaker, kGermanDate, plugin)},
        {Fixture(L"strings_in_spanish"),
         Shown("dialog 1 German (Germany), 0x0407; string entries Spanish (Spain), 0x0C0A", kProduct, kSpanishMaker,
               kGermanDate, plugin)},
        {ShippedModule(L"fr"), Shown("French (France), 0x040C", kProduct, "Développé par The Quindle developers",
                                     "Compilé à 12:05:09 le 03/07/2011", plugin)},
        {ShippedModule(L"ru"), Shown("Russian (Russia), 0x0419", kProduct, "Разработчик: The Quindle developers",
                                     "Сборка: 12:05:09, 03.07.2011", plugin)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.module));
        const CheckerRun run = RunChecker({L"--plugin", plugin, c.module});
        EXPECT_EQ(FirstLines(run, 4), c.lines);
    }
    // A refused module shows nothing of its own.
    const std::wstring refused = Fixture(L"no_dialog");
    EXPECT_EQ(RunChecker({L"--plugin", plugin, refused}).lines,
              WithFile({"error: dialog 1: missing, so the plug-in shows its own dialog and texts instead", kRefused},
                       refused));
}

// The texts measured in the built dialog are those lines too.
TEST_F(HeaderLines, MeasuredAsFilled) {
    const std::wstring module = Fixture(L"date_too_wide");
    const CheckerRun run = RunChecker({L"--plugin", plugin, module});
    const std::string date = "Diese Fassung wurde erstellt um 12:05:09 am 03.07.2011";
    EXPECT_EQ(Findings(run), WithFile({LineCut("IDC_BUILD_DATE", 96, date, 277, 158, 208, 119),
                                       LineCut("IDC_BUILD_DATE", 120, date, 356, 178, 238, 119),
                                       LineCut("IDC_BUILD_DATE", 144, date, 409, 164, 298, 119),
                                       LineCut("IDC_BUILD_DATE", 192, date, 555, 171, 386, 119),
                                       "{file}: passed with 4 warnings: the plug-in shows this translation"},
                                      module));
}

// Without --plugin, the plug-in beside the checker dates the line, as in the
// release and in dist/; without one there, the release's time stamp.
TEST_F(HeaderLines, DatedByThePluginBesideTheChecker) {
    const std::wstring checker = folder / L"lngcheck.exe";
    ASSERT_TRUE(CopyInto(ProgramDirectory() + L"\\lngcheck.exe", checker));
    const std::wstring module = Fixture(L"clean");
    EXPECT_EQ(FirstLines(RunChecker({module}, checker), 4),
              Shown("German (Germany), 0x0407", "Winamp Quindle Module v1.2.0.0",
                    "Entwickelt von The Quindle developers", "Erstellt um 12:05:09 am 03.07.2011", plugin));

    ASSERT_TRUE(DeleteFileW(plugin.c_str()));
    // The release dates its files to the even second below its time stamp.
    const ULONGLONG ticks = (QUINDLE_SOURCE_DATE_EPOCH / 2 * 2 + 11644473600ULL) * 10000000ULL;
    const FILETIME stamp = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc;
    ASSERT_TRUE(FileTimeToSystemTime(&stamp, &utc));
    char date[64];
    snprintf(date, sizeof date, "Erstellt um %02u:%02u:%02u am %02u.%02u.%04u", utc.wHour, utc.wMinute, utc.wSecond,
             utc.wDay, utc.wMonth, utc.wYear);
    const CheckerRun run = RunChecker({module}, checker);
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[3], std::string("build-date line: \"") + date +
                                "\" (the release's time stamp: no gen_quindle.dll beside lngcheck.exe)");
    EXPECT_EQ(run.lines[1], "title line: \"Winamp Quindle Module v1.2.0.0\"");
}

// A line of the checker's as the guide may quote it: a verdict without the
// file's path, the build-date line without where its date comes from.
std::string AsQuoted(const std::string& line) {
    static const std::regex verdict(R"(^\S+\.lng: )"), dateSource(R"(^(build-date line: ".*") \(.*\)$)");
    if (std::regex_search(line, verdict)) return std::regex_replace(line, verdict, "FILE: ");
    return std::regex_replace(line, dateSource, "$1");
}

// The guide's quoted checker lines, of its examples in code blocks: the
// findings, the verdicts and what the plug-in shows (its template of those
// lines, with WHERE and "\u2026", aside).
std::vector<std::string> CheckerLinesOfTheGuide(const std::string& guide) {
    static const std::regex finding(R"(^(error|warning): (file|dialog|string entry|string block|resource directory))"),
        verdict(R"(^\S+\.lng: (passed|failed|refused|cannot be read|damaged))"),
        shown(R"(^(language|title line|maker line|build-date line): )");
    std::vector<std::string> lines;
    std::istringstream text(guide);
    bool inBlock = false;
    for (std::string line; std::getline(text, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
            inBlock = !inBlock;
            continue;
        }
        const bool placeholders = line.find("\u2026") != std::string::npos || line.find("0xNNNN") != std::string::npos;
        if (inBlock && !placeholders &&
            (std::regex_search(line, finding) || std::regex_search(line, verdict) || std::regex_search(line, shown)))
            lines.push_back(line);
    }
    return lines;
}

// The guide's examples are the checker's own lines: a typical first attempt
// (and the same refused), and a character no font shows, checked with a
// plug-in dated as the other cases here.
TEST_F(HeaderLines, TheGuideQuotesTheCheckersOwnLines) {
    std::string guide;
    ASSERT_TRUE(ReadFileBytes(FixtureFolder(L"guide", L"translating.md"), guide));
    std::set<std::string> printed;
    for (const wchar_t* name : {L"guide_first_attempt", L"guide_refused", L"no_glyph"})
        for (const std::string& line : RunChecker({L"--plugin", plugin, Fixture(name)}).lines)
            printed.insert(AsQuoted(line));
    const std::vector<std::string> quoted = CheckerLinesOfTheGuide(guide);
    EXPECT_EQ(quoted.size(), 24u);
    for (const std::string& line : quoted) EXPECT_EQ(printed.count(AsQuoted(line)), 1u) << line;
}

}  // namespace
