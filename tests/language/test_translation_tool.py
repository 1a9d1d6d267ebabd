"""The build's side of the translations, run as the build runs it
(cmake/translation.cmake): the strings template, a strings file's script,
the layout's changes, and the checks and the line of causes of compiling a
script.

The tool's commands and the resource compiler come from the environment
(tests/language/strings.cmake): QUINDLE_PYTHON, QUINDLE_WINDRES, QUINDLE_CC.
"""
import codecs
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TOOL = os.path.join(ROOT, "tools", "translations", "translation.py")
LAYOUT = os.path.join(ROOT, "res", "gen_quindle.rc")
CHANGES = os.path.join(ROOT, "lang", "layout.changes")
POT = os.path.join(ROOT, "lang", "gen_quindle.pot")
STRINGS = os.path.join(HERE, "strings")
PYTHON = os.environ.get("QUINDLE_PYTHON", sys.executable)
WINDRES = os.environ.get("QUINDLE_WINDRES", "i686-w64-mingw32-windres")
CC = os.environ.get("QUINDLE_CC", "i686-w64-mingw32-gcc")

sys.path.insert(0, os.path.dirname(TOOL))
import translation  # noqa: E402  (for its table of languages only)


def run(*arguments, cwd=None):
    """The tool's exit code and what it wrote to stderr."""
    done = subprocess.run([PYTHON, TOOL] + list(arguments), cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    return done.returncode, done.stderr.decode("utf-8")


def read(path, encoding="utf-8"):
    with open(path, encoding=encoding, newline="") as file:
        return file.read()


def write(path, text, encoding="utf-8"):
    with open(path, "w", encoding=encoding, newline="") as file:
        file.write(text)


def compile_script(script, out):
    return run("compile", script, out, "--windres", WINDRES, "--cc", CC, "-I", os.path.join(ROOT, "res"))


def script_line(script, start):
    """The one line of the script that starts (after blanks) with `start`."""
    found = [line for line in read(script).split("\n") if line.strip().startswith(start)]
    if len(found) != 1:
        raise AssertionError("%d lines start with %r" % (len(found), start))
    return found[0].strip()


def layout_line(name):
    """The CONTROL line of the plug-in's own layout that names `name`, and its
    number there."""
    lines = read(LAYOUT).split("\n")
    found = [(number, line.strip()) for number, line in enumerate(lines, 1)
             if line.strip().startswith("CONTROL") and re.search(r",\s*%s\s*," % name, line)]
    if len(found) != 1:
        raise AssertionError("%d lines of %s name %s" % (len(found), LAYOUT, name))
    return found[0]


def resource_text(text):
    """A text as a compiled dialog or string entry holds it."""
    return text.encode("utf-16-le")


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)


# --- The strings template ------------------------------------------------------

# 12:05:09 UTC on 3 July 2011, and a later time.
EPOCH, LATER = "1309694709", "1700000000"


def without_creation_date(text):
    return re.sub(r'(?m)^"POT-Creation-Date: [^"\n]*"\n', "", text)


class StringsTemplate(Folder):
    def test_lang_holds_the_template_that_the_layout_gives(self):
        self.assertEqual(run("pot", LAYOUT, CHANGES, self.path("made.pot"), EPOCH), (0, ""))
        # The date is the one the template's texts got when they last changed.
        self.assertEqual(without_creation_date(read(self.path("made.pot"))), without_creation_date(read(POT)),
                         "lang/gen_quindle.pot is stale: ./build.sh pot makes it anew")
        self.assertRegex(read(POT), r'\n"POT-Creation-Date: \d{4}-\d\d-\d\d \d\d:\d\d\+0000\\n"\n')

    def test_the_header_names_the_version_the_date_and_where_to_send_a_translation(self):
        self.assertEqual(run("pot", LAYOUT, CHANGES, self.path("made.pot"), EPOCH), (0, ""))
        header = read(self.path("made.pot")).split("\n\n")[0].split("\n")
        self.assertEqual(header[3:8], [
            'msgid ""', 'msgstr ""', '"Project-Id-Version: gen_quindle 1.2.0.0\\n"',
            '"Report-Msgid-Bugs-To: The Quindle developers, see docs/translating.md\\n"',
            '"POT-Creation-Date: 2011-07-03 12:05+0000\\n"'])

    def test_the_creation_date_stays_while_the_texts_do(self):
        made = self.path("made.pot")
        date = lambda: re.search(r'"POT-Creation-Date: ([^"]*)\\n"', read(made)).group(1)
        self.assertEqual(run("pot", LAYOUT, CHANGES, made, EPOCH), (0, ""))
        first = read(made)
        # The same texts at a later time: the file as it was.
        self.assertEqual(run("pot", LAYOUT, CHANGES, made, LATER), (0, ""))
        self.assertEqual(read(made), first)
        # A text changed: the later time.
        write(self.path("changed.rc"), read(LAYOUT).replace('"Start pre playback"', '"Start playback at"'))
        self.assertEqual(run("pot", self.path("changed.rc"), CHANGES, made, LATER), (0, ""))
        self.assertEqual(date(), "2023-11-14 22:13+0000")
        self.assertIn('msgid "Start playback at"', read(made))
        # Made anew from nothing, the same bytes every time.
        os.remove(made)
        self.assertEqual(run("pot", LAYOUT, CHANGES, made, EPOCH), (0, ""))
        self.assertEqual(read(made), first)

    def test_every_text_has_a_context_that_names_its_control(self):
        text = read(POT)
        contexts = re.findall(r'^msgctxt "(.*)"$', text, re.M)
        # The texts translators have always had, in their order; a control
        # added to the layout brings its own.
        released = ["IDD_PREFERENCES", "IDC_ENABLE", "IDC_HOTKEY_LABEL", "IDC_TIMER_ENABLE", "IDC_SECONDS_LABEL",
                    "IDC_START_LABEL", "IDC_FROM_POSITION", "IDC_FROM_SECOND", "IDC_FROM_RANDOM", "IDOK",
                    "IDCANCEL", "IDS_TITLE_VERSION", "IDS_MAKER_LINE", "IDS_BUILD_DATE", "IDS_NAME_HOTKEY",
                    "IDS_NAME_TIMER", "IDS_NAME_POSITION", "IDS_NAME_SECOND"]
        self.assertEqual([context for context in contexts if context in released], released)
        self.assertEqual(len(contexts), len(set(contexts)))
        # Each the name of a control with a text in the layout, or of its dialog or an entry.
        layout = read(LAYOUT)
        for context in contexts:
            with self.subTest(context):
                self.assertRegex(layout, r'(?m)^\s*(CONTROL "[^"]+", %s,|%s )' % (context, context))
        # The three header lines' entries, and nothing else, are formats for msgfmt --check.
        self.assertEqual(re.findall(r'^#, c-format\nmsgctxt "(.*)"$', text, re.M),
                         ["IDS_TITLE_VERSION", "IDS_MAKER_LINE", "IDS_BUILD_DATE"])

    def test_each_message_says_its_room(self):
        text = read(POT)
        number, line = layout_line("IDC_SECONDS_LABEL")
        width, height = re.search(r"(\d+), (\d+)$", line).groups()
        self.assertIn('#. A label; room: %s x %s dialog units. After the number of seconds; the shipped '
                      'translations say "seconds, then the next".\n#: res/gen_quindle.rc:%d\n'
                      'msgctxt "IDC_SECONDS_LABEL"\nmsgid "seconds"\nmsgstr ""\n' % (width, height, number), text)
        self.assertIn("#. Shown in IDC_BUILD_DATE; room: 110 dialog units. Values: hour, minute, second, day, "
                      "month, year, in this order (09:05:03 01/02/2011).\n", text)
        self.assertIn("#. The title bar; room: the dialog's 185 dialog units less the close box.\n", text)

    def test_two_texts_under_one_name_are_refused(self):
        layout = read(LAYOUT).replace('"seconds", IDC_SECONDS_LABEL', '"seconds", IDC_HOTKEY_LABEL')
        write(self.path("twice.rc"), layout)
        self.assertEqual(run("pot", self.path("twice.rc"), CHANGES, self.path("twice.pot"), EPOCH),
                         (1, "%s: more than one text for IDC_HOTKEY_LABEL: each text needs a name of its own\n"
                          % self.path("twice.rc")))

    def test_every_shipped_strings_file_has_every_text_of_the_template(self):
        shipped = sorted(name for name in os.listdir(os.path.join(ROOT, "lang")) if name.endswith(".po"))
        self.assertEqual(shipped, ["de.po", "fr.po", "ru.po"])
        for name in shipped + ["../tests/language/strings/pl.po"]:
            with self.subTest(name):
                # gettext's own comparison: a text of the template that a
                # strings file lacks is missing there, not untranslated.
                done = subprocess.run(["msgcmp", "--use-untranslated", os.path.join(ROOT, "lang", name), POT],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                self.assertEqual((done.returncode, done.stdout.decode()), (0, ""))


# --- A strings file's script ---------------------------------------------------

GERMAN = read(os.path.join(ROOT, "lang", "de.po"))
POLISH_STRINGS = read(os.path.join(STRINGS, "pl.po"))


def line_of(text, key):
    """The line of `text` that a case's {key} stands for: the msgctxt line
    of the entry of that name, else the first line that holds `key`."""
    lines = text.split("\n")
    for found in ([number for number, line in enumerate(lines, 1) if line.startswith('msgctxt "%s"' % key)],
                  [number for number, line in enumerate(lines, 1) if key in line]):
        if found:
            return found[0]
    raise AssertionError("no line holds %r" % key)


class StringsFiles(Folder):
    def script(self, name, text):
        """Writes the strings file `name` and makes its script; the exit code,
        what the tool said and the script's path."""
        write(self.path(name), text)
        script = self.path(name.rsplit(".", 1)[0] + ".rc")
        code, said = run("script", LAYOUT, CHANGES, POT, self.path(name), script)
        return code, said, script

    def test_german_gives_its_texts_and_language(self):
        code, said, script = self.script("de.po", GERMAN)
        self.assertEqual((code, said), (0, ""))
        self.assertEqual(script_line(script, "LANGUAGE"), "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN")
        self.assertEqual(script_line(script, "CAPTION"), 'CAPTION "Winamp Quindle: Einstellungen"')
        # The layout's line, its text translated.
        self.assertEqual(script_line(script, 'CONTROL "Sekunden'),
                         layout_line("IDC_SECONDS_LABEL")[1].replace('"seconds"', '"Sekunden, dann den nächsten"'))
        self.assertEqual(script_line(script, "IDS_BUILD_DATE"),
                         'IDS_BUILD_DATE      "Erstellt um %.2d:%.2d:%.2d am %.2d.%.2d.%.4d"')
        self.assertEqual(read(script).split("\n")[0], "// Made by the build from %s, res/gen_quindle.rc and "
                         "lang/layout.changes: edit those, not this file." % self.path("de.po"))

    def test_a_file_named_from_another_folder_is_found(self):
        write(self.path("de.po"), GERMAN)
        code, said = run("script", LAYOUT, CHANGES, POT, "de.po", "de.rc", cwd=self.folder.name)
        self.assertEqual((code, said), (0, ""))
        self.assertEqual(script_line(self.path("de.rc"), "CAPTION"), 'CAPTION "Winamp Quindle: Einstellungen"')

    def test_untranslated_and_fuzzy_texts_stay_english(self):
        text = GERMAN.replace('msgstr "Abbrechen"', 'msgstr ""').replace(
            'msgctxt "IDC_FROM_POSITION"', '#, fuzzy\nmsgctxt "IDC_FROM_POSITION"')
        self.assertNotEqual(text.count("fuzzy"), GERMAN.count("fuzzy"))
        code, _, script = self.script("de.po", text)
        self.assertEqual(code, 0)
        self.assertTrue(script_line(script, 'CONTROL "Cancel", IDCANCEL,'))
        self.assertTrue(script_line(script, 'CONTROL "from position", IDC_FROM_POSITION,'))

    def test_a_text_that_the_template_lacks_is_dropped(self):
        text = GERMAN + '\nmsgctxt "IDC_NOTHING"\nmsgid "nothing"\nmsgstr "nichts"\n'
        code, _, script = self.script("de.po", text)
        self.assertEqual(code, 0)
        self.assertNotIn("nichts", read(script))

    def test_quotes_backslashes_and_ampersands_reach_the_module_as_written(self):
        typed = 'Ein \\"Zitat\\", C:\\\\Winamp & 50 %'
        meant = 'Ein "Zitat", C:\\Winamp & 50 %'
        text = GERMAN.replace('msgstr "Jeden Titel starten"', 'msgstr "%s"' % typed)
        code, said, script = self.script("de.po", text)
        self.assertEqual((code, said), (0, ""))
        self.assertEqual(script_line(script, 'CONTROL "Ein ""Zitat'),
                         layout_line("IDC_START_LABEL")[1].replace('"Start pre playback"',
                                                                   '"Ein ""Zitat"", C:\\\\Winamp & 50 %"'))
        self.assertEqual(compile_script(script, self.path("de.o")), (0, ""))
        with open(self.path("de.o"), "rb") as file:
            self.assertIn(resource_text(meant + "\0"), file.read())

    # What gettext's checks refuse, and what the plug-in's formatter cannot take.
    def test_refusals(self):
        cases = [
            # (what, file name, edit of the German file, what the build says)
            ("a placeholder of another kind", "de.po",
             ('msgstr "Entwickelt von %s"', 'msgstr "Entwickelt von %d"'),
             "{po}:{line}: format specifications in 'msgid' and 'msgstr' for argument 1 are not the same\n"
             "msgfmt: found 1 fatal error"),
            ("a placeholder left out", "de.po",
             ('msgstr "%s v%s"', 'msgstr "%s"'),
             "{po}:{line}: number of format specifications in 'msgid' and 'msgstr' does not match\n"
             "msgfmt: found 1 fatal error"),
            ("numbered placeholders", "de.po",
             ('msgstr "%s v%s"', 'msgstr "v%2$s von %1$s"'),
             '{po}: IDS_TITLE_VERSION "v%2$s von %1$s": the plug-in fills in its values in the order of '
             '"%s v%s", and its formatter knows no numbered placeholders ("%1$s")'),
            ("a copy of another language's file", "pl.po", None,
             '{po}: says "Language: de", but the file is named for "pl": a strings file is named by the '
             'language its header gives (lang/de.po for de)'),
            ("no language", "de.po", ('"Language: de\\n"\n', ""),
             "{po}:4: warning: header field 'Language' missing in header\n"
             '{po}: no Language: in its header, so the module\'s language is unknown: write '
             '"Language: de\\n" there (msginit does)'),
            ("a language without a LANGUAGE", "eo.po", ('"Language: de\\n"', '"Language: eo\\n"'),
             '{po}: no LANGUAGE is known for "Language: eo": give it in the header, "X-Resource-Language: '
             '0x52, 0x01\\n" with the numbers of the language and its region (docs/translating.md)'),
        ]
        for what, name, edit, expected in cases:
            with self.subTest(what):
                text = GERMAN.replace(*edit) if edit else GERMAN
                self.assertNotEqual(text, GERMAN) if edit else None
                code, said, _ = self.script(name, text)
                target = edit[1] if edit else ""
                line = text[:text.find(target)].count("\n") + 1 if target else 0
                self.assertEqual((code, said), (1, expected.format(po=self.path(name), line=line) + "\n"))

    # The mistakes translators make, each in the German file or, where an
    # encoding is at stake, the Polish one (whose letters Western code pages
    # lack): the exit code and every line the build says.
    def test_mistakes_translators_make(self):
        def german(*edits):
            text = GERMAN
            for old, new in zip(edits[::2], edits[1::2]):
                self.assertIn(old, text)
                text = text.replace(old, new, 1)
            return ("de.po", text.encode("utf-8"))

        def polish(data):
            return ("pl.po", data)

        # An editor that saves in Windows-1250 writes "?" for what the code page lacks.
        in_cp1250 = POLISH_STRINGS.encode("cp1250", "replace")
        cases = [
            # (what, (file name, bytes), exit code, what the build says)
            ("a fuzzy entry left in",
             german('msgctxt "IDC_FROM_POSITION"', '#, fuzzy\nmsgctxt "IDC_FROM_POSITION"'), 0,
             '{po}:{IDC_FROM_POSITION}: warning: IDC_FROM_POSITION "ab Position": fuzzy: not used until reviewed, '
             'so the dialog shows the English "from position": check the text and remove its "#, fuzzy" line'),
            ("a msgctxt edited", german('msgctxt "IDC_FROM_SECOND"', 'msgctxt "IDC_FROM_SECONDS"'), 0,
             '{po}:{IDC_FROM_SECONDS}: warning: msgctxt "IDC_FROM_SECONDS" msgid "from second": this entry matches '
             'nothing in the template, so its text "ab Sekunde" is not used; msgid "from second" is the '
             'template\'s with msgctxt "IDC_FROM_SECOND"'),
            ("a msgctxt left out", german('msgctxt "IDC_FROM_SECOND"\nmsgid "from second"', 'msgid "from second"'), 0,
             '{po}:{"from second"}: warning: msgid "from second": this entry matches nothing in the template, so its '
             'text "ab Sekunde" is not used; msgid "from second" is the template\'s with msgctxt "IDC_FROM_SECOND"'),
            ("a msgctxt made up", german('msgctxt "IDC_FROM_SECOND"\nmsgid "from second"',
                                         'msgctxt "IDC_FROM_SECCOND"\nmsgid "from the second"'), 0,
             '{po}:{IDC_FROM_SECCOND}: warning: msgctxt "IDC_FROM_SECCOND" msgid "from the second": this entry '
             'matches nothing in the template, so its text "ab Sekunde" is not used; the template has no msgctxt '
             '"IDC_FROM_SECCOND" ("IDC_FROM_SECOND"?)'),
            ("a msgid translated", german('msgid "from random position"', 'msgid "ab zufälliger Position"'), 0,
             '{po}:{IDC_FROM_RANDOM}: warning: msgctxt "IDC_FROM_RANDOM" msgid "ab zufälliger Position": this '
             'entry matches nothing in the template, so its text "ab zufälliger Position" is not used; the '
             'template\'s IDC_FROM_RANDOM has msgid "from random position": a msgid stays the template\'s English '
             '(./build.sh pot brings a file up to a changed template)'),
            ("the translator's name not filled in",
             german("Last-Translator: The Quindle developers", "Last-Translator: Automatically generated"), 0,
             "{po}:{Last-Translator}: warning: header field 'Last-Translator' still says \"Automatically "
             "generated\": put your name there"),
            ("UTF-8 bytes under charset=ISO-8859-2",
             polish(POLISH_STRINGS.replace("charset=UTF-8", "charset=ISO-8859-2").encode("utf-8")), 1,
             '{po}:{Właściwości}: error: the header says charset=ISO-8859-2, but the file is UTF-8: there '
             '"Winamp Quindle: Właściwości" would show as "Winamp Quindle: WĹaĹciwoĹci"; write charset=UTF-8 '
             'in its header'),
            ("Windows-1250 bytes under charset=UTF-8", polish(in_cp1250), 1,
             '{po}:{Właściwości}:26: error: the file is not UTF-8, as its header says, but looks like Windows-1250 '
             '(Central European), which reads "Winamp Quindle: Właściwości" there: save it as UTF-8, or write '
             'charset=CP1250 in its header'),
            ("charset=windows-1250", polish(in_cp1250.replace(b"charset=UTF-8", b"charset=windows-1250")), 0, ""),
            ("charset=CP1250", polish(in_cp1250.replace(b"charset=UTF-8", b"charset=CP1250")), 0, ""),
            ("a byte-order mark", polish(b"\xef\xbb\xbf" + POLISH_STRINGS.encode("utf-8")), 0, ""),
            ("saved in UTF-16", polish(POLISH_STRINGS.encode("utf-16")), 1,
             "{po}: error: the file is in UTF-16 (it starts with 0xFF 0xFE), which gettext does not read: save it "
             "as UTF-8"),
            ("an encoding gettext does not know",
             polish(POLISH_STRINGS.replace("charset=UTF-8", "charset=polski").encode("utf-8")), 1,
             "{po}:{Content-Type}: error: charset=polski in its header is no encoding gettext reads: save the "
             "file as UTF-8 and write charset=UTF-8 there"),
            ('"&&" before a word', german('msgstr "Abbrechen"', 'msgstr "&&Abbrechen"'), 0,
             '{po}:{IDCANCEL}: warning: IDCANCEL "&&Abbrechen": "&&" shows as one "&", so it reads "&Abbrechen"; '
             'to underline a letter as its access key, write one "&" before it ("&Abbrechen")'),
            ('"&&" inside a word, as meant', german('msgstr "Abbrechen"', 'msgstr "Ab&&brechen"'), 0, ""),
            ("two controls with the same access key",
             german('msgstr "ab Sekunde"', 'msgstr "ab &Sekunde"',
                    'msgstr "Jeden Titel starten"', 'msgstr "Jeden Titel &starten"'), 0,
             '{po}:{IDC_FROM_SECOND}: warning: IDC_FROM_SECOND "ab &Sekunde": its access key Alt+S is that of '
             'IDC_START_LABEL "Jeden Titel &starten" (line {IDC_START_LABEL}) too, so Alt+S moves between the two '
             'and chooses neither: give one of them another letter'),
            ("two controls with their own access keys",
             german('msgstr "ab Sekunde"', 'msgstr "ab Se&kunde"',
                    'msgstr "Jeden Titel starten"', 'msgstr "Jeden Titel &starten"'), 0, ""),
            ("a line break in a text of one line",
             german('msgstr "Sekunden, dann den nächsten"', 'msgstr "Sekunden,\\ndann den nächsten"'), 0,
             '{po}:{IDC_SECONDS_LABEL}: warning: IDC_SECONDS_LABEL "Sekunden,\\ndann den nächsten": a line break '
             'in a text of one line, so the control shows a box in its place: write the text on one line'),
        ]
        for what, (name, data), exit_code, expected in cases:
            with self.subTest(what):
                with open(self.path(name), "wb") as file:
                    file.write(data)
                script = self.path(name[:-3] + ".rc")
                code, said = run("script", LAYOUT, CHANGES, POT, self.path(name), script)
                # The Polish file's lines are the same in every encoding.
                text = data.decode("utf-8", "replace") if name == "de.po" else POLISH_STRINGS
                lines = {key: line_of(text, key) for key in re.findall(r"\{([^}]+)\}", expected) if key != "po"}
                expected = re.sub(r"\{([^}]+)\}", lambda found: str(lines[found.group(1)])
                                  if found.group(1) != "po" else self.path(name), expected)
                self.assertEqual((code, said), (exit_code, expected + "\n" if expected else ""))
                # A refused file gives no script; a taken one its texts.
                if exit_code:
                    self.assertFalse(os.path.exists(script))
                elif name == "pl.po":
                    self.assertEqual(script_line(script, "CAPTION"), 'CAPTION "Winamp Quindle: Właściwości"')
                if os.path.exists(script):
                    os.remove(script)

    def test_the_template_decides_which_texts_are_formats(self):
        # A file that lost its c-format flags is still checked as a format.
        text = GERMAN.replace("#, c-format\n", "").replace('msgstr "Entwickelt von %s"',
                                                          'msgstr "Entwickelt von %d"')
        self.assertNotIn("c-format", text)
        code, said, _ = self.script("de.po", text)
        self.assertEqual(code, 1)
        self.assertRegex(said, r"^%s: its entries checked as the template's C formats:\n%s:\d+: format "
                               r"specifications in 'msgid' and 'msgstr' for argument 1 are not the same\n"
                               r"msgfmt: found 1 fatal error\n$"
                         % (re.escape(self.path("de.po")), re.escape(self.path("de.merged.po"))))

    def test_the_language_comes_from_the_header(self):
        cases = [
            ("pl.po", "pl", "LANG_POLISH, SUBLANG_DEFAULT"),
            ("pl_PL.po", "pl_PL", "LANG_POLISH, SUBLANG_DEFAULT"),
            ("pl.po", "pl_PL", "LANG_POLISH, SUBLANG_DEFAULT"),
            ("de_AT.po", "de_AT", "LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN"),
            ("pt_BR.po", "pt_BR", "LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN"),
            ("pt.po", "pt", "LANG_PORTUGUESE, SUBLANG_PORTUGUESE"),
            ("sr@latin.po", "sr@latin", "LANG_SERBIAN, SUBLANG_SERBIAN_LATIN"),
            # A region and a variant both: the variant names the script.
            ("sr@latin.po", "sr_RS@latin", "LANG_SERBIAN, SUBLANG_SERBIAN_LATIN"),
            ("sr.po", "sr", "LANG_SERBIAN, SUBLANG_SERBIAN_CYRILLIC"),
            ("es.po", "es", "LANG_SPANISH, SUBLANG_SPANISH_MODERN"),
            ("cy.po", "cy", "0x52, 0x01"),
        ]
        for name, language, expected in cases:
            with self.subTest(name + " " + language):
                code, said, script = self.script(name, GERMAN.replace('"Language: de\\n"',
                                                                      '"Language: %s\\n"' % language))
                self.assertEqual((code, said), (0, ""))
                self.assertEqual(script_line(script, "LANGUAGE"), "LANGUAGE " + expected)
        code, said, script = self.script("eo.po", GERMAN.replace(
            '"Language: de\\n"', '"Language: eo\\n"\n"X-Resource-Language: 0x8F, 0x01\\n"'))
        self.assertEqual((code, said), (0, ""))
        self.assertEqual(script_line(script, "LANGUAGE"), "LANGUAGE 0x8F, 0x01")


# --- Bringing strings files up to the template (./build.sh pot) ------------------

class Merging(Folder):
    def changed_template(self):
        """The template after "Start pre playback" became "Start playback at"."""
        write(self.path("changed.rc"), read(LAYOUT).replace('"Start pre playback"', '"Start playback at"'))
        self.assertEqual(run("pot", self.path("changed.rc"), CHANGES, self.path("changed.pot"), LATER), (0, ""))
        return self.path("changed.rc"), self.path("changed.pot")

    def test_a_changed_text_turns_fuzzy_with_its_old_english_and_the_build_says_so(self):
        layout, pot = self.changed_template()
        po = self.path("de.po")
        write(po, GERMAN)
        code, said = run("merge", pot, po)
        self.assertEqual((code, said), (0, ""))
        merged = read(po)
        self.assertIn('#, fuzzy\n#| msgctxt "IDC_START_LABEL"\n#| msgid "Start pre playback"\n'
                      'msgctxt "IDC_START_LABEL"\nmsgid "Start playback at"\nmsgstr "Jeden Titel starten"\n', merged)
        self.assertIn('"POT-Creation-Date: 2023-11-14 22:13+0000\\n"', merged)
        # The build leaves it out, naming the English it was translated from.
        code, said = run("script", layout, CHANGES, pot, po, self.path("de.rc"))
        self.assertEqual((code, said), (0, '%s:%d: warning: IDC_START_LABEL "Jeden Titel starten": fuzzy: not used '
                                           'until reviewed, so the dialog shows the English "Start playback at" (the '
                                           'English was "Start pre playback" when it was translated): check the '
                                           'text and remove its "#, fuzzy" line\n'
                                        % (po, line_of(merged, "IDC_START_LABEL"))))
        self.assertEqual(script_line(self.path("de.rc"), 'CONTROL "Start playback at"'),
                         layout_line("IDC_START_LABEL")[1].replace("Start pre playback", "Start playback at"))

    def test_files_gettext_reads_only_once_mended_are_merged_so(self):
        _, pot = self.changed_template()
        polish = POLISH_STRINGS.encode("cp1250", "replace")
        cases = [
            # (what, bytes of the file, the charset the merged file names:
            # msgmerge writes UTF-8 where the template holds what the file's
            # own encoding lacks, the Cyrillic of a comment here)
            ("a byte-order mark", b"\xef\xbb\xbf" + POLISH_STRINGS.encode("utf-8"), "UTF-8"),
            ("charset=windows-1250", polish.replace(b"charset=UTF-8", b"charset=windows-1250"), "UTF-8"),
        ]
        for what, data, charset in cases:
            with self.subTest(what):
                po = self.path("pl.po")
                with open(po, "wb") as file:
                    file.write(data)
                code, said = run("merge", pot, po)
                self.assertEqual((code, said), (0, ""))
                with open(po, "rb") as file:
                    merged = file.read()
                self.assertFalse(merged.startswith(b"\xef\xbb\xbf"))
                self.assertIn(b'"Content-Type: text/plain; charset=%s\\n"' % charset.encode(), merged)
                self.assertIn('msgstr "Winamp Quindle: Właściwości"'.encode(codecs.lookup(charset).name), merged)
                self.assertIn(b'#| msgid "Start pre playback"\nmsgctxt "IDC_START_LABEL"', merged)

    def test_a_file_gettext_cannot_read_stays_as_it_is(self):
        _, pot = self.changed_template()
        po, german = self.path("pl.po"), self.path("de.po")
        data = POLISH_STRINGS.encode("cp1250", "replace")
        with open(po, "wb") as file:
            file.write(data)
        write(german, GERMAN)
        done = subprocess.run([PYTHON, TOOL, "merge", pot, po, german], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
        # The other file is merged all the same.
        self.assertEqual((done.returncode, done.stdout.decode(), done.stderr.decode()),
                         (1, "Merged %s into %s: 17 translated messages, 1 fuzzy translation.\n" % (pot, german),
                          '%s:%d:26: error: the file is not UTF-8, as its header says, but looks like Windows-1250 '
                          '(Central European), which reads "Winamp Quindle: Właściwości" there: save it as UTF-8, or '
                          'write charset=CP1250 in its header\n' % (po, line_of(POLISH_STRINGS, "Właściwości"))))
        with open(po, "rb") as file:
            self.assertEqual(file.read(), data)
        self.assertIn("#| msgid \"Start pre playback\"", read(german))


# --- The layout and its changes -------------------------------------------------

SMALL = """// A small layout.
#pragma code_page(65001)
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US

IDD_PREFERENCES DIALOGEX 0, 0, 100, 60
STYLE WS_POPUP | WS_CAPTION
CAPTION "Smäll"
FONT 8, "MS Shell Dlg", 400, 0, 0
BEGIN
    // Translators: The switch.
    CONTROL "On", IDC_ENABLE,   0x0080, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 50, 10
    CONTROL "", IDC_TIMER_EDIT, 0x0081, WS_CHILD | WS_BORDER, 5, 20, 30, 12
    CONTROL "", IDC_TIMER_SPIN, "msctls_updown32", WS_CHILD | UDS_AUTOBUDDY, 40, 20, 10, 12
    CONTROL "OK", IDOK,         0x0080, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 40, 50, 14
END

STRINGTABLE
BEGIN
    IDS_TITLE_VERSION   "%s v%s"
    IDS_MAKER_LINE      "Made by %s"
END
"""

SMALL_SCRIPT = [
    "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US", "",
    "IDD_PREFERENCES DIALOGEX 0, 0, 100, 60", "STYLE WS_POPUP | WS_CAPTION", 'CAPTION "Smäll"',
    'FONT 8, "MS Shell Dlg", 400, 0, 0', "BEGIN",
    "    // Translators: The switch.",
    '    CONTROL "On", IDC_ENABLE,   0x0080, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 50, 10',
    '    CONTROL "", IDC_TIMER_EDIT, 0x0081, WS_CHILD | WS_BORDER, 5, 20, 30, 12',
    '    CONTROL "", IDC_TIMER_SPIN, "msctls_updown32", WS_CHILD | UDS_AUTOBUDDY, 40, 20, 10, 12',
    '    CONTROL "OK", IDOK,         0x0080, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 40, 50, 14',
    "END", "",
    "STRINGTABLE", "BEGIN",
    '    IDS_TITLE_VERSION   "%s v%s"',
    '    IDS_MAKER_LINE      "Made by %s"',
    "END", ""]


def replaced(lines, at, *new):
    """`lines` with the line `at` replaced by `new` (none: left out)."""
    return lines[:at] + list(new) + lines[at + 1:]


class LayoutChanges(Folder):
    def layout(self, changes):
        """The tool's exit code, what it said, and the script's lines from its
        LANGUAGE line on."""
        write(self.path("small.rc"), SMALL)
        write(self.path("small.changes"), changes)
        code, said = run("layout", self.path("small.rc"), self.path("small.changes"), self.path("out.rc"))
        if code:
            return code, said, []
        lines = read(self.path("out.rc")).split("\n")
        self.assertEqual(lines[0], "// Made by the build from %s, %s: edit those, not this file."
                         % (self.path("small.rc"), self.path("small.changes")))
        return code, said, lines[next(at for at, line in enumerate(lines) if line.startswith("LANGUAGE")):]

    def test_no_changes_give_the_layouts_own_lines(self):
        self.assertEqual(self.layout("// nothing\n"), (0, "", SMALL_SCRIPT))

    def test_each_change_edits_what_it_names(self):
        enable, edit, spin, ok, title, maker = 8, 9, 10, 11, 16, 17
        cases = [
            ("IDC_ENABLE x 7 cx 60", replaced(SMALL_SCRIPT, enable, SMALL_SCRIPT[enable].replace(
                "5, 5, 50, 10", "7, 5, 60, 10"))),
            ('IDC_ENABLE text "An ""so"""', replaced(SMALL_SCRIPT, enable, SMALL_SCRIPT[enable].replace(
                '"On"', '"An ""so"""'))),
            ("IDC_ENABLE style +WS_GROUP -WS_TABSTOP", replaced(SMALL_SCRIPT, enable, SMALL_SCRIPT[enable].replace(
                "WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX", "WS_CHILD | BS_AUTOCHECKBOX | WS_GROUP"))),
            ("IDC_TIMER_EDIT class 0x0082", replaced(SMALL_SCRIPT, edit, SMALL_SCRIPT[edit].replace(
                "0x0081", "0x0082"))),
            ("IDC_TIMER_SPIN remove", replaced(SMALL_SCRIPT, spin)),
            ("IDC_TIMER_SPIN after IDOK", replaced(replaced(SMALL_SCRIPT, ok, SMALL_SCRIPT[ok], SMALL_SCRIPT[spin]),
                                                   spin)),
            ("TWICE copy IDOK id 9 y 20 style -BS_DEFPUSHBUTTON",
             replaced(SMALL_SCRIPT, ok, SMALL_SCRIPT[ok], '    CONTROL "OK", 9,         0x0080, WS_CHILD | '
                      'WS_TABSTOP, 40, 20, 50, 14')),
            ('ODD is CONTROL "", IDC_STATIC, "Nothing", WS_CHILD, 0, 0, 1, 1',
             replaced(SMALL_SCRIPT, ok, SMALL_SCRIPT[ok], '    CONTROL "", IDC_STATIC, "Nothing", WS_CHILD, 0, 0, '
                      '1, 1')),
            # A title that is a number: the line as it stands.
            ('ODD is CONTROL 1, IDC_STATIC, "Nothing", WS_CHILD, 0, 0, 1, 1',
             replaced(SMALL_SCRIPT, ok, SMALL_SCRIPT[ok], '    CONTROL 1, IDC_STATIC, "Nothing", WS_CHILD, 0, 0, '
                      '1, 1')),
            ('IDD_PREFERENCES text "Klein"', replaced(SMALL_SCRIPT, 4, 'CAPTION "Klein"')),
            ("IDD_PREFERENCES remove", SMALL_SCRIPT[:2] + SMALL_SCRIPT[14:]),
            ("LANGUAGE LANG_GERMAN, SUBLANG_GERMAN", replaced(SMALL_SCRIPT, 0, "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN")),
            ("STRINGTABLE language LANG_FRENCH, SUBLANG_FRENCH",
             replaced(SMALL_SCRIPT, 14, "LANGUAGE LANG_FRENCH, SUBLANG_FRENCH", "STRINGTABLE")),
            ('IDS_MAKER_LINE text "By %s"\nIDS_TITLE_VERSION remove\nLEFT is 3 "Left"',
             replaced(replaced(SMALL_SCRIPT, maker, '    IDS_MAKER_LINE      "By %s"', '    3 "Left"'), title)),
        ]
        for changes, expected in cases:
            with self.subTest(changes):
                self.assertEqual(self.layout(changes), (0, "", expected))

    def test_a_change_that_does_not_fit_is_refused_by_its_line(self):
        cases = [
            ("IDC_NOTHING cx 3", "no control or entry IDC_NOTHING in the layout"),
            ("IDC_ENABLE style -WS_BORDER", "IDC_ENABLE has no style WS_BORDER to take out"),
            ("IDC_ENABLE cx wide", "a change of IDC_ENABLE not understood: cx wide"),
            ("IDS_MAKER_LINE cx 3", "an entry takes text, after or remove, not: cx 3"),
            ("IDD_PREFERENCES cx 3", "the dialog takes text or remove, not: cx 3"),
            ('ODD is CONTROL 1, IDC_STATIC, "Nothing", WS_CHILD, 0, 0, 1, 1\nODD cx 3',
             "ODD is written as it stands: no change edits it"),
        ]
        for changes, refusal in cases:
            with self.subTest(changes):
                # Named by its line, after the one before and those of the case.
                self.assertEqual(self.layout("// the line before\n" + changes + "\n"),
                                 (1, "%s:%d: %s\n" % (self.path("small.changes"), changes.count("\n") + 2, refusal),
                                  []))

    def test_the_table_holds_each_control_as_the_layout_writes_it(self):
        write(self.path("small.rc"), SMALL)
        self.assertEqual(run("table", self.path("small.rc"), self.path("table.h")), (0, ""))
        table = read(self.path("table.h"))
        self.assertIn('inline constexpr TLayoutDialog kOwnDialog = {0, 0, 100, 60, WS_POPUP | WS_CAPTION, '
                      'L"Sm\\u00E4ll", L"MS Shell Dlg", 8, 400, 0, 0};\n', table)
        self.assertIn('    {"IDC_ENABLE", IDC_ENABLE, 0x0080, nullptr, L"On", 5, 5, 50, 10, '
                      'WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX},\n'
                      '    {"IDC_TIMER_EDIT", IDC_TIMER_EDIT, 0x0081, nullptr, L"", 5, 20, 30, 12, '
                      'WS_CHILD | WS_BORDER},\n'
                      '    {"IDC_TIMER_SPIN", IDC_TIMER_SPIN, 0, L"msctls_updown32", L"", 40, 20, 10, 12, '
                      'WS_CHILD | UDS_AUTOBUDDY},\n'
                      '    {"IDOK", IDOK, 0x0080, nullptr, L"OK", 40, 40, 50, 14, '
                      'WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON},\n};\n', table)


    def test_the_checker_gets_the_templates_texts_by_their_contexts(self):
        write(self.path("small.rc"), SMALL)
        write(self.path("small.changes"), 'IDC_ENABLE text "Än"\n')
        self.assertEqual(run("texts", self.path("small.rc"), self.path("small.changes"), self.path("texts.h")),
                         (0, ""))
        self.assertIn('inline constexpr TTemplateText kTemplateTexts[] = {\n'
                      '    {"IDD_PREFERENCES", L"Sm\\u00E4ll"},\n'
                      '    {"IDC_ENABLE", L"\\u00C4n"},\n'
                      '    {"IDOK", L"OK"},\n'
                      '    {"IDS_TITLE_VERSION", L"%s v%s"},\n'
                      '    {"IDS_MAKER_LINE", L"Made by %s"},\n};\n', read(self.path("texts.h")))


# --- Compiling a script --------------------------------------------------------

POLISH = read(os.path.join(STRINGS, "polish.rc"))


class ScriptChecks(Folder):
    def compile_text(self, data):
        if os.path.exists(self.path("pl.o")):
            os.remove(self.path("pl.o"))
        with open(self.path("pl.rc"), "wb") as file:
            file.write(data)
        return compile_script(self.path("pl.rc"), self.path("pl.o"))

    def test_a_utf8_script_with_its_code_page_line_compiles(self):
        self.assertEqual(self.compile_text(POLISH.encode("utf-8")), (0, ""))
        with open(self.path("pl.o"), "rb") as file:
            compiled = file.read()
        self.assertIn(resource_text("Winamp Quindle: Właściwości\0"), compiled)
        self.assertIn(resource_text("Zbudowano: %.2d:%.2d:%.2d %.2d.%.2d.%.4d"), compiled)

    def test_refusals(self):
        pl = self.path("pl.rc")
        cases = [
            # (what, bytes of the script, what the build says)
            ("saved in Windows-1250", POLISH.encode("cp1250"),
             '{pl}:12:27: error: byte 0xB3 after "CAPTION "Winamp Quindle: W" is not UTF-8, so the text is cut '
             'off there: save the file as UTF-8\n'
             '{pl}:15:15: error: byte 0xB3 after "CONTROL "W" is not UTF-8, so the text is cut off there: save '
             'the file as UTF-8\n'
             '{pl}:22:28: error: byte 0xF3 after "IDS_MAKER_LINE      "Tw" is not UTF-8, so the text is cut off '
             'there: save the file as UTF-8\n'),
            ("without the code-page line", POLISH.replace("#pragma code_page(65001)\n", "").encode("utf-8"),
             '{pl}: error: no "#pragma code_page(65001)" line, so the resource compiler takes every byte of a '
             'letter outside ASCII for a letter of its own and garbles the text: put the line before the first '
             'text\n'),
            ("the code-page line after a text", POLISH.replace("#pragma code_page(65001)\n", "").replace(
                "END\n\nSTRINGTABLE", "END\n#pragma code_page(65001)\nSTRINGTABLE").encode("utf-8"),
             '{pl}:11: error: a letter outside ASCII before the "#pragma code_page(65001)" line (line 17), so it '
             'is garbled: move that line up\n'),
            ("another code page", POLISH.replace("code_page(65001)", "code_page(1250)").encode("cp1250"),
             '{pl}:3: error: code page 1250: a translation is UTF-8, with "#pragma code_page(65001)"\n'
             '{pl}:12:27: error: byte 0xB3 after "CAPTION "Winamp Quindle: W" is not UTF-8, so the text is cut '
             'off there: save the file as UTF-8\n'
             '{pl}:15:15: error: byte 0xB3 after "CONTROL "W" is not UTF-8, so the text is cut off there: save '
             'the file as UTF-8\n'
             '{pl}:22:28: error: byte 0xF3 after "IDS_MAKER_LINE      "Tw" is not UTF-8, so the text is cut off '
             'there: save the file as UTF-8\n'),
            ("saved in UTF-16", POLISH.encode("utf-16"),
             "{pl}: error: the file is in UTF-16 (it starts with 0xFF 0xFE), which the resource compiler does "
             "not read: save it as UTF-8\n"),
        ]
        for what, data, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.compile_text(data), (1, expected.format(pl=pl)))
                self.assertFalse(os.path.exists(self.path("pl.o")))

    def test_a_byte_order_mark_is_taken(self):
        self.assertEqual(self.compile_text(b"\xef\xbb\xbf" + POLISH.encode("utf-8")), (0, ""))


class CompilerErrors(Folder):
    """A failure of the resource compiler, with its one line of causes."""

    def test_each_mistake_gets_its_likely_cause(self):
        cases = [
            # (what, edit of the script, the line of causes)
            ("a mistyped id", ("IDC_ENABLE,", "IDC_ENABLED,"),
             "{pl}:15: likely cause: IDC_ENABLED is not a name of res/resource.h or of the toolchain "
             "(IDC_ENABLE?)"),
            ("a quote inside a text", ('"Włącz wtyczkę Winamp Quindle"', '"Włącz "Winamp Quindle""'),
             '{pl}:15: likely cause: a quote inside the text "Włącz " is written once: a quote in a text is '
             'written twice ("")'),
            ("a text not closed", ('"Włącz wtyczkę Winamp Quindle"', '"Włącz wtyczkę Winamp Quindle'),
             '{pl}:16: likely cause: line 15 has a text that is not closed, or a quote inside a text written '
             'once: a quote in a text is written twice ("")'),
            ("the region's name the platform documents", ("SUBLANG_DEFAULT", "SUBLANG_POLISH_POLAND"),
             "{pl}:8: likely cause: SUBLANG_POLISH_POLAND is not a name this toolchain knows: write "
             "SUBLANG_DEFAULT, or the language as numbers (LANGUAGE 0x15, 0x01; docs/translating.md)"),
            ("a comma left out", ("12, 45, 162, 10", "12, 45 162, 10"),
             '{pl}:15: likely cause: a mistyped name (the ids are those of res/resource.h), a quote inside a '
             'text written once (write it twice: ""), or a missing comma'),
        ]
        pl = self.path("pl.rc")
        for what, edit, cause in cases:
            with self.subTest(what):
                text = POLISH.replace(*edit)
                self.assertNotEqual(text, POLISH)
                write(pl, text)
                code, said = compile_script(pl, self.path("pl.o"))
                self.assertEqual(code, 1)
                # The compiler's own words first, then the one line of causes.
                self.assertRegex(said, r"%s:\d+: syntax error\n" % re.escape(pl))
                self.assertEqual(said.rstrip("\n").split("\n")[-1], cause.format(pl=pl))

    def test_a_missing_include_gets_its_likely_cause(self):
        pl = self.path("pl.rc")
        write(pl, POLISH.replace('#include "resource.h"', '#include "resources.h"'))
        code, said = compile_script(pl, self.path("pl.o"))
        self.assertEqual(code, 1)
        self.assertIn("resources.h: No such file or directory", said)
        self.assertEqual(said.rstrip("\n").split("\n")[-1],
                         '%s: likely cause: an #include of a file that is not there, or a # line mistyped (a '
                         'translation includes <windows.h>, <commctrl.h> and "resource.h")' % pl)


# --- The table of languages --------------------------------------------------------

class Languages(Folder):
    def test_every_language_of_the_table_compiles(self):
        # One string table per row, each under the row's LANGUAGE: a name the
        # toolchain lacks fails the compile.
        rows = ["#include <windows.h>\n"]
        for number, (code, name, language) in enumerate(translation.LANGUAGES):
            rows.append('LANGUAGE %s\nSTRINGTABLE\nBEGIN\n    %d "%s"\nEND\n' % (language, number, code))
        write(self.path("all.rc"), "".join(rows))
        done = subprocess.run([WINDRES, "-O", "res", self.path("all.rc"), self.path("all.res")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual((done.returncode, done.stdout.decode()), (0, ""))
        self.assertEqual(len(translation.LANGUAGES), len({code for code, _, _ in translation.LANGUAGES}))

    def test_the_release_names_the_languages_it_packs(self):
        done = subprocess.run([PYTHON, TOOL, "names", "de", "fr", "ru", "pt_BR", "xx"], stdout=subprocess.PIPE)
        self.assertEqual(done.stdout.decode(), "  de     German\n  fr     French\n  ru     Russian\n"
                                               "  pt_BR  Portuguese (Brazil)\n  xx\n")


if __name__ == "__main__":
    unittest.main()
