#!/usr/bin/env python3
"""The build's side of the translations (lang/, docs/translating.md).

The translations' layout is the plug-in's own dialog and string entries
(res/gen_quindle.rc) with the few differences that lang/layout.changes names
(tools/translations/layout.py reads both).

  translation.py pot LAYOUT CHANGES OUT EPOCH
      the strings template (lang/gen_quindle.pot) from the layout LAYOUT
      (res/gen_quindle.rc) with CHANGES (lang/layout.changes): every text with a
      context naming its control and a comment with its room; its version is
      the version resource's, its creation date EPOCH (the release's time
      stamp), kept from a template OUT whose texts are the same
  translation.py merge POT PO...
      brings each strings file PO up to the template POT (./build.sh pot)
  translation.py script LAYOUT CHANGES POT PO OUT
      the resource script of the strings file PO (lang/<code>.po): that layout
      with every text translated and the LANGUAGE of the file's Language:
      header, once gettext's checks pass PO and PO merged into POT; warns of
      the entries left out (fuzzy, or matching no text of the template) and
      of texts a control shows other than meant
  translation.py layout LAYOUT CHANGES... OUT [--change LINE]...
      the resource script of the layout with each list of changes in turn and
      then each LINE, for the tests' fixtures
  translation.py table LAYOUT OUT
      the layout as a C++ header, for the checker and the tests
  translation.py texts LAYOUT CHANGES OUT
      the template's texts by their contexts as a C++ header, for the checker
  translation.py compile SCRIPT OUT --windres WINDRES --cc CC [-I DIR]...
      refuses a script that is not UTF-8 or lacks its code-page line, then
      compiles it with WINDRES; a failure gets one line of likely causes
  translation.py names CODE...
      the languages of the codes in English, one a line ("  de     German")

gettext does the rest: msgfmt --check refuses a broken strings file, msgmerge
brings it up to the template, and Python's gettext reads what msgfmt wrote.
Before them, tools/translations/strings_file.py reads the file as its
translator saved it (its encoding, a byte-order mark, its entries' lines).
"""
import difflib
import filecmp
import gettext
import os
import re
import subprocess
import sys
import tempfile
import time

import layout as layouts
from strings_file import Refusal, read_strings_file

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Language codes (ll, ll_CC or ll@variant) and their LANGUAGE for the resource
# compiler: the names of MinGW-w64's winnt.rh where it has them, numbers where
# it has none. First the region-less code, which a region falls back to.
LANGUAGES = [
    ("af", "Afrikaans", "LANG_AFRIKAANS, SUBLANG_DEFAULT"),
    ("am", "Amharic", "0x5E, 0x01"),
    ("ar", "Arabic", "LANG_ARABIC, SUBLANG_ARABIC_SAUDI_ARABIA"),
    ("ar_EG", "Arabic (Egypt)", "LANG_ARABIC, SUBLANG_ARABIC_EGYPT"),
    ("as", "Assamese", "LANG_ASSAMESE, SUBLANG_DEFAULT"),
    ("az", "Azerbaijani", "LANG_AZERI, SUBLANG_AZERI_LATIN"),
    ("be", "Belarusian", "LANG_BELARUSIAN, SUBLANG_DEFAULT"),
    ("bg", "Bulgarian", "LANG_BULGARIAN, SUBLANG_DEFAULT"),
    ("bn", "Bengali", "LANG_BENGALI, SUBLANG_DEFAULT"),
    ("br", "Breton", "0x7E, 0x01"),
    ("bs", "Bosnian", "0x1A, 0x05"),
    ("ca", "Catalan", "LANG_CATALAN, SUBLANG_DEFAULT"),
    ("co", "Corsican", "0x83, 0x01"),
    ("cs", "Czech", "LANG_CZECH, SUBLANG_DEFAULT"),
    ("cy", "Welsh", "0x52, 0x01"),
    ("da", "Danish", "LANG_DANISH, SUBLANG_DEFAULT"),
    ("de", "German", "LANG_GERMAN, SUBLANG_GERMAN"),
    ("de_AT", "German (Austria)", "LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN"),
    ("de_CH", "German (Switzerland)", "LANG_GERMAN, SUBLANG_GERMAN_SWISS"),
    ("de_LI", "German (Liechtenstein)", "LANG_GERMAN, SUBLANG_GERMAN_LIECHTENSTEIN"),
    ("de_LU", "German (Luxembourg)", "LANG_GERMAN, SUBLANG_GERMAN_LUXEMBOURG"),
    ("dv", "Divehi", "LANG_DIVEHI, SUBLANG_DEFAULT"),
    ("el", "Greek", "LANG_GREEK, SUBLANG_DEFAULT"),
    ("en", "English", "LANG_ENGLISH, SUBLANG_ENGLISH_US"),
    ("en_AU", "English (Australia)", "LANG_ENGLISH, SUBLANG_ENGLISH_AUS"),
    ("en_CA", "English (Canada)", "LANG_ENGLISH, SUBLANG_ENGLISH_CAN"),
    ("en_GB", "English (United Kingdom)", "LANG_ENGLISH, SUBLANG_ENGLISH_UK"),
    ("en_IE", "English (Ireland)", "LANG_ENGLISH, SUBLANG_ENGLISH_EIRE"),
    ("en_NZ", "English (New Zealand)", "LANG_ENGLISH, SUBLANG_ENGLISH_NZ"),
    ("en_ZA", "English (South Africa)", "LANG_ENGLISH, SUBLANG_ENGLISH_SOUTH_AFRICA"),
    ("es", "Spanish", "LANG_SPANISH, SUBLANG_SPANISH_MODERN"),
    ("es_AR", "Spanish (Argentina)", "LANG_SPANISH, SUBLANG_SPANISH_ARGENTINA"),
    ("es_CL", "Spanish (Chile)", "LANG_SPANISH, SUBLANG_SPANISH_CHILE"),
    ("es_CO", "Spanish (Colombia)", "LANG_SPANISH, SUBLANG_SPANISH_COLOMBIA"),
    ("es_MX", "Spanish (Mexico)", "LANG_SPANISH, SUBLANG_SPANISH_MEXICAN"),
    ("es_PE", "Spanish (Peru)", "LANG_SPANISH, SUBLANG_SPANISH_PERU"),
    ("es_VE", "Spanish (Venezuela)", "LANG_SPANISH, SUBLANG_SPANISH_VENEZUELA"),
    ("et", "Estonian", "LANG_ESTONIAN, SUBLANG_DEFAULT"),
    ("eu", "Basque", "LANG_BASQUE, SUBLANG_DEFAULT"),
    ("fa", "Persian", "LANG_FARSI, SUBLANG_DEFAULT"),
    ("fi", "Finnish", "LANG_FINNISH, SUBLANG_DEFAULT"),
    ("fil", "Filipino", "0x64, 0x01"),
    ("fo", "Faroese", "LANG_FAEROESE, SUBLANG_DEFAULT"),
    ("fr", "French", "LANG_FRENCH, SUBLANG_FRENCH"),
    ("fr_BE", "French (Belgium)", "LANG_FRENCH, SUBLANG_FRENCH_BELGIAN"),
    ("fr_CA", "French (Canada)", "LANG_FRENCH, SUBLANG_FRENCH_CANADIAN"),
    ("fr_CH", "French (Switzerland)", "LANG_FRENCH, SUBLANG_FRENCH_SWISS"),
    ("fr_LU", "French (Luxembourg)", "LANG_FRENCH, SUBLANG_FRENCH_LUXEMBOURG"),
    ("fy", "Frisian", "0x62, 0x01"),
    ("ga", "Irish", "0x3C, 0x02"),
    ("gd", "Scottish Gaelic", "0x91, 0x01"),
    ("gl", "Galician", "LANG_GALICIAN, SUBLANG_DEFAULT"),
    ("gu", "Gujarati", "LANG_GUJARATI, SUBLANG_DEFAULT"),
    ("he", "Hebrew", "LANG_HEBREW, SUBLANG_DEFAULT"),
    ("hi", "Hindi", "LANG_HINDI, SUBLANG_DEFAULT"),
    ("hr", "Croatian", "LANG_CROATIAN, SUBLANG_DEFAULT"),
    ("hu", "Hungarian", "LANG_HUNGARIAN, SUBLANG_DEFAULT"),
    ("hy", "Armenian", "LANG_ARMENIAN, SUBLANG_DEFAULT"),
    ("id", "Indonesian", "LANG_INDONESIAN, SUBLANG_DEFAULT"),
    ("is", "Icelandic", "LANG_ICELANDIC, SUBLANG_DEFAULT"),
    ("it", "Italian", "LANG_ITALIAN, SUBLANG_ITALIAN"),
    ("it_CH", "Italian (Switzerland)", "LANG_ITALIAN, SUBLANG_ITALIAN_SWISS"),
    ("ja", "Japanese", "LANG_JAPANESE, SUBLANG_DEFAULT"),
    ("ka", "Georgian", "LANG_GEORGIAN, SUBLANG_DEFAULT"),
    ("kk", "Kazakh", "LANG_KAZAK, SUBLANG_DEFAULT"),
    ("km", "Khmer", "0x53, 0x01"),
    ("kn", "Kannada", "LANG_KANNADA, SUBLANG_DEFAULT"),
    ("ko", "Korean", "LANG_KOREAN, SUBLANG_KOREAN"),
    ("ky", "Kyrgyz", "LANG_KYRGYZ, SUBLANG_DEFAULT"),
    ("lb", "Luxembourgish", "0x6E, 0x01"),
    ("lo", "Lao", "0x54, 0x01"),
    ("lt", "Lithuanian", "LANG_LITHUANIAN, SUBLANG_LITHUANIAN"),
    ("lv", "Latvian", "LANG_LATVIAN, SUBLANG_DEFAULT"),
    ("mk", "Macedonian", "LANG_MACEDONIAN, SUBLANG_DEFAULT"),
    ("ml", "Malayalam", "LANG_MALAYALAM, SUBLANG_DEFAULT"),
    ("mn", "Mongolian", "LANG_MONGOLIAN, SUBLANG_DEFAULT"),
    ("mr", "Marathi", "LANG_MARATHI, SUBLANG_DEFAULT"),
    ("ms", "Malay", "LANG_MALAY, SUBLANG_MALAY_MALAYSIA"),
    ("mt", "Maltese", "0x3A, 0x01"),
    ("nb", "Norwegian Bokmål", "LANG_NORWEGIAN, SUBLANG_NORWEGIAN_BOKMAL"),
    ("ne", "Nepali", "LANG_NEPALI, SUBLANG_DEFAULT"),
    ("nl", "Dutch", "LANG_DUTCH, SUBLANG_DUTCH"),
    ("nl_BE", "Dutch (Belgium)", "LANG_DUTCH, SUBLANG_DUTCH_BELGIAN"),
    ("nn", "Norwegian Nynorsk", "LANG_NORWEGIAN, SUBLANG_NORWEGIAN_NYNORSK"),
    ("no", "Norwegian", "LANG_NORWEGIAN, SUBLANG_NORWEGIAN_BOKMAL"),
    ("oc", "Occitan", "0x82, 0x01"),
    ("or", "Odia", "LANG_ORIYA, SUBLANG_DEFAULT"),
    ("pa", "Punjabi", "LANG_PUNJABI, SUBLANG_DEFAULT"),
    ("pl", "Polish", "LANG_POLISH, SUBLANG_DEFAULT"),
    ("pt", "Portuguese", "LANG_PORTUGUESE, SUBLANG_PORTUGUESE"),
    ("pt_BR", "Portuguese (Brazil)", "LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN"),
    ("rm", "Romansh", "0x17, 0x01"),
    ("ro", "Romanian", "LANG_ROMANIAN, SUBLANG_DEFAULT"),
    ("ru", "Russian", "LANG_RUSSIAN, SUBLANG_DEFAULT"),
    ("sa", "Sanskrit", "LANG_SANSKRIT, SUBLANG_DEFAULT"),
    ("sd", "Sindhi", "LANG_SINDHI, SUBLANG_DEFAULT"),
    ("si", "Sinhala", "0x5B, 0x01"),
    ("sk", "Slovak", "LANG_SLOVAK, SUBLANG_DEFAULT"),
    ("sl", "Slovenian", "LANG_SLOVENIAN, SUBLANG_DEFAULT"),
    ("sq", "Albanian", "LANG_ALBANIAN, SUBLANG_DEFAULT"),
    ("sr", "Serbian", "LANG_SERBIAN, SUBLANG_SERBIAN_CYRILLIC"),
    ("sr@latin", "Serbian (Latin)", "LANG_SERBIAN, SUBLANG_SERBIAN_LATIN"),
    ("sv", "Swedish", "LANG_SWEDISH, SUBLANG_SWEDISH"),
    ("sv_FI", "Swedish (Finland)", "LANG_SWEDISH, SUBLANG_SWEDISH_FINLAND"),
    ("sw", "Swahili", "LANG_SWAHILI, SUBLANG_DEFAULT"),
    ("syr", "Syriac", "LANG_SYRIAC, SUBLANG_DEFAULT"),
    ("ta", "Tamil", "LANG_TAMIL, SUBLANG_DEFAULT"),
    ("te", "Telugu", "LANG_TELUGU, SUBLANG_DEFAULT"),
    ("th", "Thai", "LANG_THAI, SUBLANG_DEFAULT"),
    ("tr", "Turkish", "LANG_TURKISH, SUBLANG_DEFAULT"),
    ("tt", "Tatar", "LANG_TATAR, SUBLANG_DEFAULT"),
    ("uk", "Ukrainian", "LANG_UKRAINIAN, SUBLANG_DEFAULT"),
    ("ur", "Urdu", "LANG_URDU, SUBLANG_URDU_PAKISTAN"),
    ("uz", "Uzbek", "LANG_UZBEK, SUBLANG_UZBEK_LATIN"),
    ("uz@cyrillic", "Uzbek (Cyrillic)", "LANG_UZBEK, SUBLANG_UZBEK_CYRILLIC"),
    ("vi", "Vietnamese", "LANG_VIETNAMESE, SUBLANG_DEFAULT"),
    ("zh", "Chinese (Simplified)", "LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED"),
    ("zh_CN", "Chinese (Simplified)", "LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED"),
    ("zh_HK", "Chinese (Hong Kong)", "LANG_CHINESE, SUBLANG_CHINESE_HONGKONG"),
    ("zh_SG", "Chinese (Singapore)", "LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE"),
    ("zh_TW", "Chinese (Traditional)", "LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL"),
]
LANGUAGE_BY_CODE = {code: (name, language) for code, name, language in LANGUAGES}

# The header lines that show each string entry, for the entries' room.
ENTRY_CONTROLS = {"IDS_TITLE_VERSION": "IDC_TITLE", "IDS_MAKER_LINE": "IDC_MAKER",
                  "IDS_BUILD_DATE": "IDC_BUILD_DATE"}

# --- Texts in the strings file's notation ---------------------------------------

def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


# --- The translations' layout ---------------------------------------------------

class Message:
    """A text of the layout: its line in the script, its context (the name
    of its control or entry), its English, the comment for its translator,
    whether it is a C format, whether it is shown on one line, and whether
    its control takes "&" as the mark of an access key."""

    def __init__(self, line, context, text, comment, c_format, one_line, keys):
        self.line, self.context, self.text, self.comment, self.c_format = line, context, text, comment, c_format
        self.one_line, self.keys = one_line, keys


def control_kind(control_class, style):
    if control_class == "0x0082":
        return "label"
    if control_class == "0x0080":
        for flag, kind in (("BS_AUTOCHECKBOX", "check box"), ("BS_AUTORADIOBUTTON", "radio button"),
                           ("PUSHBUTTON", "button")):
            if flag in style:
                return kind
    return "control"


def shows_text(control):
    """Whether the control shows its text on one line, and whether it takes
    "&" as the mark of an access key: a static or a button."""
    flags = {flag.strip() for flag in control.style.split("|")}
    if control.control_class == "0x0082":
        return bool(flags & {"SS_CENTERIMAGE", "SS_SIMPLE", "SS_LEFTNOWORDWRAP"}), "SS_NOPREFIX" not in flags
    if control.control_class == "0x0080":
        return "BS_MULTILINE" not in flags, True
    return False, False


def translations_layout(layout_path, changes_path):
    """The plug-in's own layout with the translations' differences."""
    try:
        layout = layouts.read_layout(layout_path)
        layouts.apply_changes(layout, layouts.read_changes(changes_path))
    except layouts.LayoutError as error:
        raise Refusal(str(error))
    return layout


def messages_of(layout):
    """The texts of the layout, in its order: the caption, each control's and
    each string entry's, with what the strings file says of them. A caption
    takes no "&"; an entry is shown by the header line it fills."""
    messages = [Message(layout.caption_number, layout.name, layout.caption_text,
                        "The title bar; room: the dialog's %d dialog units less the close box." % layout.size[2],
                        False, True, False)]
    for control in layout.controls:
        if control.text:
            kind = control_kind(control.control_class, control.style)
            room = "A %s; room: %d x %d dialog units." % (kind, control.place("cx"), control.place("cy"))
            messages.append(Message(control.number, control.name, control.text, join(room, control.note()), False,
                                    *shows_text(control)))
    for entry in layout.entries:
        control = layout.control(ENTRY_CONTROLS.get(entry.name, ""))
        room = "Shown in %s; room: %d dialog units." % (control.name, control.place("cx")) if control else ""
        # The header lines' entries are formats, shown on their lines; the names read to
        # screen-reader users are plain texts, which no control shows.
        messages.append(Message(entry.number, entry.name, entry.text, join(room, entry.note()),
                                entry.name in ENTRY_CONTROLS, *(shows_text(control) if control else (False, False))))
    return messages


def join(first, second):
    return (first + " " + second).strip() if first else second


def relative(path):
    """A path of the sources as the project names it (lang/de.po); another in full."""
    inside = os.path.relpath(os.path.abspath(path), ROOT)
    return os.path.abspath(path) if inside.startswith("..") else inside.replace(os.sep, "/")


def version_resource(path):
    """The version and the maker that the version resource of the script at
    `path` gives the plug-in: ("1.2.0.0", "The Quindle developers")."""
    with open(path, encoding="utf-8") as file:
        script = file.read()
    version = re.search(r"^\s*FILEVERSION\s+(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)", script, re.M)
    maker = re.search(r'^\s*VALUE\s+"CompanyName"\s*,\s*"([^"]*)"', script, re.M)
    if not version or not maker:
        raise Refusal("%s: no version resource with a FILEVERSION and a CompanyName" % path)
    return ".".join(version.groups()), maker.group(1)


CREATION_DATE = re.compile(r'^"POT-Creation-Date: [^"\n]*"\n', re.M)


def without_creation_date(text):
    return CREATION_DATE.sub("", text)


def write_pot(layout_path, changes_path, out, epoch):
    """The template of the layout, created at `epoch` (seconds since 1970,
    the release's time stamp): a template at `out` that differs from it in
    its date alone keeps its date, so that the date says when its texts
    last changed, and the strings files merged with it keep theirs."""
    layout = translations_layout(layout_path, changes_path)
    version, maker = version_resource(layout_path)
    created = time.strftime("%Y-%m-%d %H:%M+0000", time.gmtime(int(epoch)))
    where = relative(layout_path)
    parts = ["# The texts of the Winamp Quindle Module's preferences dialog and of its\n"
             "# header lines, from %s with %s. Made by the\n"
             "# build; a translation is lang/<code>.po (docs/translating.md).\n" % (where, relative(changes_path)),
             'msgid ""\nmsgstr ""\n'
             '"Project-Id-Version: gen_quindle %s\\n"\n'
             '"Report-Msgid-Bugs-To: %s, see docs/translating.md\\n"\n'
             '"POT-Creation-Date: %s\\n"\n'
             '"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"\n'
             '"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"\n'
             '"Language-Team: LANGUAGE <LL@li.org>\\n"\n'
             '"Language: \\n"\n'
             '"MIME-Version: 1.0\\n"\n'
             '"Content-Type: text/plain; charset=UTF-8\\n"\n'
             '"Content-Transfer-Encoding: 8bit\\n"\n' % (version, maker, created)]
    for message in messages_of(layout):
        entry = "\n#. %s\n#: %s:%d\n" % (message.comment, where, message.line)
        if message.c_format:
            entry += "#, c-format\n"
        entry += "msgctxt %s\nmsgid %s\nmsgstr \"\"\n" % (po_quote(message.context), po_quote(message.text))
        parts.append(entry)
    text = "".join(parts)
    try:
        with open(out, encoding="utf-8", newline="") as file:
            if without_creation_date(file.read()) == without_creation_date(text):
                return
    except OSError:
        pass
    write_if_changed(out, text)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as file:
            if file.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8", newline="") as file:
        file.write(text)


# --- A strings file's script -------------------------------------------------

def language_of(code):
    """The LANGUAGE of a gettext language code, from the most to the least
    specific form of it (pt_BR, pt)."""
    base, _, variant = code.partition("@")
    language = base.split("_")[0]
    for candidate in (code, base, language + ("@" + variant if variant else ""), language):
        if candidate in LANGUAGE_BY_CODE:
            return LANGUAGE_BY_CODE[candidate][1]
    return None


POSITIONAL = re.compile(r"%\d+\$")


def gettext_tool(command, quiet=False, named=lambda said: said):
    """Runs a gettext program from the project's folder, so that its messages
    name the files as the project does (`named` turns a copy's name into its
    file's); its complaints become a refusal."""
    done = subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = named(done.stdout.decode("utf-8", "replace"))
    if done.returncode != 0:
        raise Refusal(output.rstrip("\n"))
    if not quiet:
        sys.stderr.write(output)


def read_strings(pot, po, out):
    """The strings file `po` as its translator wrote it, and its
    translations as gettext takes them.

    msgfmt --check passes the file as it is (its messages name the
    translator's lines). Then its translations, fuzzy ones left out, are
    merged into the template, whose flags decide: an entry that lost its
    c-format flag is checked as a format all the same (the merge marks one
    whose placeholders differ as fuzzy, which --use-fuzzy brings back to the
    check), and a text the template lacks is dropped."""
    base = os.path.splitext(os.path.abspath(out))[0]
    strings = read_strings_file(po, relative(po), base)
    gettext_tool(["msgfmt", "--check", "-o", os.devnull, strings.path], named=strings.named)
    gettext_tool(["msgattrib", "--no-fuzzy", "-o", base + ".translated.po", strings.path], quiet=True,
                 named=strings.named)
    gettext_tool(["msgmerge", "--quiet", "--no-fuzzy-matching", "-o", base + ".merged.po",
                  base + ".translated.po", os.path.abspath(pot)], quiet=True)
    try:
        gettext_tool(["msgfmt", "--check", "--use-fuzzy", "-o", base + ".mo", base + ".merged.po"], quiet=True)
    except Refusal as refusal:
        raise Refusal("%s: its entries checked as the template's C formats:\n%s" % (relative(po), refusal))
    with open(base + ".mo", "rb") as file:
        return strings, gettext.GNUTranslations(file)


def write_script(layout_path, changes_path, pot, po, out):
    layout = translations_layout(layout_path, changes_path)
    source, strings = read_strings(pot, po, out)
    name = relative(po)
    headers = strings.info()
    code = os.path.basename(po).rsplit(".", 1)[0]
    language = headers.get("language", "").strip()
    if not language:
        raise Refusal('%s: no Language: in its header, so the module\'s language is unknown: '
                      'write "Language: %s\\n" there (msginit does)' % (name, code))
    if language.split("@")[0].split("_")[0] != code.split("@")[0].split("_")[0]:
        raise Refusal('%s: says "Language: %s", but the file is named for "%s": a strings file is '
                      'named by the language its header gives (lang/%s.po for %s)'
                      % (name, language, code, language, language))
    resource_language = headers.get("x-resource-language", "").strip() or language_of(language)
    if not resource_language:
        raise Refusal('%s: no LANGUAGE is known for "Language: %s": give it in the header, '
                      '"X-Resource-Language: 0x52, 0x01\\n" with the numbers of the language and its '
                      'region (docs/translating.md)' % (name, language))
    messages = messages_of(layout)
    texts = []
    for message in messages:
        text = strings.pgettext(message.context, message.text)
        if message.c_format and POSITIONAL.search(text):
            raise Refusal('%s: %s "%s": the plug-in fills in its values in the order of "%s", and '
                          'its formatter knows no numbered placeholders ("%%1$s")'
                          % (name, message.context, text, message.text))
        if any(ord(c) < 32 and c not in "\n\t" for c in text):
            raise Refusal('%s: %s "%s": holds a control character' % (name, message.context, text))
        item = layout.caption if message.context == layout.name else \
            (layout.control(message.context) or layout.entry(message.context)).line
        item.set("text", layouts.rc_quote(text)[1:-1])
        texts.append(text)
    # In the file's order, as gettext's own.
    for _, warning in sorted(entry_warnings(source, messages) + text_warnings(source, messages, texts),
                             key=lambda warning: warning[0]):
        print(warning, file=sys.stderr)
    layout.language = resource_language
    write_if_changed(out, layouts.script_text(layout, [
        "// Made by the build from %s, %s and %s: edit those, not this file."
        % (relative(po), relative(layout_path), relative(changes_path))]))


# --- What the build tells a translator of a strings file -------------------------------

# What msginit --no-translator leaves in the header until the translator
# fills it in, which gettext lets pass (it warns of the template's own
# "FULL NAME <EMAIL@ADDRESS>").
UNFILLED_TRANSLATOR = ("Automatically generated",)


def shown(text):
    """A text as the strings file writes it, between its quotes."""
    return po_quote(text)[1:-1]


def entry_warnings(source, messages):
    """The entries of `source` that the build leaves out: fuzzy ones, and
    those that match no text of the template; and a header not filled in.
    Each warning with its line."""
    english = {(message.context, message.text): message.text for message in messages}
    by_context = {message.context: message.text for message in messages}
    by_text = {message.text: message.context for message in messages}
    warnings = []
    line, translator = source.header("Last-Translator")
    if translator in UNFILLED_TRANSLATOR:
        warnings.append((line, "%s:%d: warning: header field 'Last-Translator' still says \"%s\": put your name "
                                     "there" % (source.name, line, translator)))
    for entry in source.entries:
        if not entry.msgstr or (entry.context is None and entry.msgid == ""):
            continue
        where = "%s:%d: warning: " % (source.name, entry.line)
        key = (entry.context, entry.msgid)
        if key in english and "fuzzy" in entry.flags:
            was = ' (the English was "%s" when it was translated)' % shown(entry.previous) \
                if entry.previous not in (None, entry.msgid) else ""
            warnings.append((entry.line, '%s%s "%s": fuzzy: not used until reviewed, so the dialog shows the '
                                         'English "%s"%s: check the text and remove its "#, fuzzy" line'
                             % (where, entry.context, shown(entry.msgstr), shown(entry.msgid), was)))
        elif key not in english:
            warnings.append((entry.line, '%s%s: this entry matches nothing in the template, so its text "%s" is '
                                         'not used%s' % (where, entry_name(entry), shown(entry.msgstr),
                                                         unmatched_hint(entry, by_context, by_text))))
    return warnings


def entry_name(entry):
    context = 'msgctxt "%s" ' % shown(entry.context) if entry.context is not None else ""
    return '%smsgid "%s"' % (context, shown(entry.msgid))


def unmatched_hint(entry, by_context, by_text):
    """Which text of the template the entry was likely meant for."""
    if entry.context in by_context:
        return ('; the template\'s %s has msgid "%s": a msgid stays the template\'s English (./build.sh pot '
                'brings a file up to a changed template)' % (entry.context, shown(by_context[entry.context])))
    if entry.msgid in by_text:
        return '; msgid "%s" is the template\'s with msgctxt "%s"' % (shown(entry.msgid), by_text[entry.msgid])
    if entry.context is None:
        return "; every text of the template has a msgctxt, the name of its control"
    close = difflib.get_close_matches(entry.context, sorted(by_context), 1, 0.8)
    return '; the template has no msgctxt "%s"%s' % (shown(entry.context), ' ("%s"?)' % close[0] if close else "")


def access_key(text):
    """The letter after a single "&", which the platform underlines and
    Alt takes to the control, in lower case; None without one."""
    at = 0
    while at < len(text) - 1:
        if text[at] == "&":
            if text[at + 1] != "&":
                return text[at + 1].lower()
            at += 1
        at += 1
    return None


def doubled_before_letter(text):
    """Whether a "&&" (a plain "&") starts a word, where an access key was
    meant ("&&Annulla"; "R&&B" is meant as it stands)."""
    at = 0
    while at < len(text) - 1:
        if text[at] == "&":
            if text[at + 1] == "&" and at + 2 < len(text) and text[at + 2].isalnum() and \
                    (at == 0 or not text[at - 1].isalnum()):
                return True
            at += 1
        at += 1
    return False


def as_drawn(text):
    """A text as a control that takes "&" as the mark of an access key draws
    it, the mark left out."""
    return re.sub(r"&(.)", lambda found: found.group(1), text)


def text_warnings(source, messages, texts):
    """The translated texts of `source` that a control shows other than
    meant: a plain "&" before a letter, an access key another text of the
    dialog has too (the whole dialog shares them), a line break in a text of
    one line. Each warning with its line."""
    lines = {(entry.context, entry.msgid): entry.line for entry in source.entries}
    warnings, keys = [], {}
    for message, text in zip(messages, texts):
        if text == message.text:
            continue
        line = lines.get((message.context, message.text), 0)
        where = '%s:%d: warning: %s "%s": ' % (source.name, line, message.context, shown(text))
        if message.one_line and "\n" in text:
            warnings.append((line, where + "a line break in a text of one line, so the control shows a box in its "
                                           "place: write the text on one line"))
        if not message.keys:
            continue
        if doubled_before_letter(text):
            warnings.append((line, where + '"&&" shows as one "&", so it reads "%s"; to underline a letter as its '
                                           'access key, write one "&" before it ("%s")'
                             % (shown(as_drawn(text)), shown(text.replace("&&", "&")))))
        key = access_key(text)
        if key in keys:
            other, other_text, other_line = keys[key]
            warnings.append((line, where + 'its access key Alt+%s is that of %s "%s" (line %d) too, so Alt+%s '
                                           'moves between the two and chooses neither: give one of them another '
                                           'letter' % (key.upper(), other, shown(other_text), other_line,
                                                       key.upper())))
        elif key:
            keys[key] = (message.context, text, line)
    return warnings


def write_layout(layout_path, changes_paths, lines, out):
    """The layout with each list of changes, then each line of change."""
    try:
        layout = layouts.read_layout(layout_path)
        for path in changes_paths:
            layouts.apply_changes(layout, layouts.read_changes(path))
        layouts.apply_changes(layout, [("--change %d" % number, line) for number, line in enumerate(lines, 1)])
    except layouts.LayoutError as error:
        raise Refusal(str(error))
    sources = ", ".join(relative(path) for path in [layout_path] + changes_paths)
    write_if_changed(out, layouts.script_text(layout, [
        "// Made by the build from %s: edit those, not this file." % sources]))


def write_table(layout_path, out):
    try:
        layout = layouts.read_layout(layout_path)
    except layouts.LayoutError as error:
        raise Refusal(str(error))
    write_if_changed(out, layouts.table_text(layout, relative(layout_path)))


def write_texts(layout_path, changes_path, out):
    """The template's texts by their contexts as a C++ header, for the
    checker: the English that a text left untranslated shows."""
    layout = translations_layout(layout_path, changes_path)
    rows = ['    {"%s", %s},' % (message.context, layouts.cpp_text(message.text)) for message in messages_of(layout)]
    write_if_changed(out, "\n".join([
        "// Made by the build from %s with %s: the texts of the translations'" % (relative(layout_path),
                                                                                  relative(changes_path)),
        "// template (lang/gen_quindle.pot) by their contexts (tools/translations/translation.py).",
        "#pragma once",
        "",
        "struct TTemplateText {",
        "    const char* context;  // IDC_HOTKEY_LABEL, IDS_MAKER_LINE: its control's or entry's name",
        "    const wchar_t* english;",
        "};",
        "",
        "inline constexpr TTemplateText kTemplateTexts[] = {"] + rows + ["};", ""]))


def merge(pot, paths):
    """Brings each strings file up to the template, as msgmerge does; with
    --previous a fuzzy entry keeps the English it was translated from in
    its "#|" lines. A file gettext cannot read is refused and left as it is."""
    status = 0
    for po in paths:
        try:
            with tempfile.TemporaryDirectory() as work:
                strings = read_strings_file(po, relative(po), os.path.join(work, "file"))
                merged = os.path.join(work, "merged.po")
                gettext_tool(["msgmerge", "--quiet", "--previous", "-o", merged, strings.path,
                              os.path.abspath(pot)], named=strings.named)
                with open(merged, "rb") as file:
                    data = file.read()
                with open(po, "rb") as file:
                    if file.read() != data:
                        with open(po, "wb") as changed:
                            changed.write(data)
            done = subprocess.run(["msgfmt", "--statistics", "-o", os.devnull, po], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
            print("Merged %s into %s: %s" % (relative(pot), relative(po), done.stdout.decode("utf-8").strip()))
        except Refusal as refusal:
            print(refusal, file=sys.stderr)
            status = 1
    return status


# --- Compiling a script ----------------------------------------------------

CODE_PAGE = re.compile(rb"^\s*#\s*pragma\s+code_page\s*\(\s*(\w+)\s*\)")


def script_problems(path, data):
    """What keeps the resource compiler from reading the script's texts as
    they were written: bytes that are not UTF-8, no code-page line."""
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        return ["%s: error: the file is in UTF-16 (it starts with 0x%02X 0x%02X), which the resource compiler "
                "does not read: save it as UTF-8" % (path, data[0], data[1])]
    problems, first_foreign, code_page = [], None, None
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]  # a byte-order mark, which the compiler skips
    for number, line in enumerate(data.split(b"\n"), 1):
        try:
            line.decode("utf-8")
        except UnicodeDecodeError as error:
            before = line[:error.start].decode("utf-8", "replace").lstrip()[-30:]
            problems.append('%s:%d:%d: error: byte 0x%02X after "%s" is not UTF-8, so the text is cut off '
                            'there: save the file as UTF-8' % (path, number, error.start + 1,
                                                                line[error.start], before))
        found = CODE_PAGE.match(line)
        if found and code_page is None:
            code_page = number
            if found.group(1) != b"65001":
                problems.append('%s:%d: error: code page %s: a translation is UTF-8, with "#pragma '
                                'code_page(65001)"' % (path, number, found.group(1).decode("ascii", "replace")))
        if first_foreign is None and code_page is None and any(byte >= 0x80 for byte in line):
            first_foreign = number
    if code_page is None:
        problems.append('%s: error: no "#pragma code_page(65001)" line, so the resource compiler takes every '
                        'byte of a letter outside ASCII for a letter of its own and garbles the text: put the '
                        'line before the first text' % path)
    elif first_foreign is not None:
        problems.append('%s:%d: error: a letter outside ASCII before the "#pragma code_page(65001)" line '
                        '(line %d), so it is garbled: move that line up' % (path, first_foreign, code_page))
    return problems


RC_WORDS = {"AUTO3STATE", "AUTOCHECKBOX", "AUTORADIOBUTTON", "BEGIN", "BITMAP", "CAPTION", "CHECKBOX", "CLASS",
            "COMBOBOX", "CONTROL", "CTEXT", "DEFPUSHBUTTON", "DIALOG", "DIALOGEX", "EDITTEXT", "END", "EXSTYLE",
            "FONT", "GROUPBOX", "ICON", "LANGUAGE", "LISTBOX", "LTEXT", "MENU", "NOT", "PUSHBUTTON",
            "RADIOBUTTON", "RTEXT", "SCROLLBAR", "STATE3", "STRINGTABLE", "STYLE"}
TOKEN = re.compile(r'"(?:[^"]|"")*"?|[A-Za-z_]\w*|0[xX][0-9A-Fa-f]+|\d+|//.*|\S')


def known_names(script, cc, includes):
    """Every name the resource compiler knows in the script: the macros its
    preprocessor defines with the script's own includes."""
    command = [cc, "-E", "-dM", "-xc", "-DRC_INVOKED"] + ["-I" + d for d in includes] + [script]
    done = subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return {line.split()[1].split("(")[0] for line in done.stdout.decode("utf-8", "replace").splitlines()
            if line.startswith("#define ")}


def likely_causes(script, text_lines, number, compiler_output, names):
    """The causes of a syntax error at line `number`, most likely first."""
    causes = []
    unclosed = re.findall(r":(\d+):\d+: warning: missing terminating \" character", compiler_output)
    for line in sorted({int(n) for n in unclosed}):
        causes.append('line %d has a text that is not closed, or a quote inside a text written once: a quote '
                      'in a text is written twice ("")' % line)
    if not 0 < number <= len(text_lines):
        return causes
    tokens = TOKEN.findall(text_lines[number - 1])
    for before, token in zip([""] + tokens, tokens):
        if token.startswith("//"):
            break
        if before.startswith('"') and (token.startswith('"') or token[0].isalpha() or token[0] == "_"):
            causes.append('a quote inside the text %s is written once: a quote in a text is written twice '
                          '("")' % before)
            break
    for token in tokens:
        if token.startswith("//"):
            break
        # The compiler's names are in capitals; other words are a text's,
        # cut loose by a quote.
        if not re.fullmatch(r"[A-Z_][A-Z0-9_]*", token) or token in names or token in RC_WORDS:
            continue
        if token.startswith(("LANG_", "SUBLANG_")):
            causes.append("%s is not a name this toolchain knows: write SUBLANG_DEFAULT, or the language as "
                          "numbers (LANGUAGE 0x15, 0x01; docs/translating.md)" % token)
        else:
            close = difflib.get_close_matches(token, sorted(names), 1, 0.8)
            causes.append("%s is not a name of res/resource.h or of the toolchain%s"
                          % (token, " (%s?)" % close[0] if close else ""))
    return causes


def compile_script(script, out, windres, cc, includes):
    """Its messages, the compiler's among them, name a script of the sources
    as the project does (lang/pl.rc)."""
    with open(script, "rb") as file:
        data = file.read()
    out, includes = os.path.abspath(out), [os.path.abspath(folder) for folder in includes]
    script = relative(script)
    problems = script_problems(script, data)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    # Into a file of its own first: the object stays as it is (and the module
    # is not linked again) while the script compiles to the same bytes, and
    # a failure leaves none behind.
    made = out + ".new"
    command = [windres, "-O", "coff"] + ["-I" + d for d in includes] + [script, made]
    done = subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = done.stdout.decode("utf-8", "replace")
    sys.stderr.write(output)
    if done.returncode == 0:
        if filecmp.cmp(made, out, shallow=False) if os.path.exists(out) else False:
            os.remove(made)
        else:
            os.replace(made, out)
        return 0
    for left in (made, out):
        if os.path.exists(left):
            os.remove(left)
    found = re.search(r"(?:^|: )(\S+?):(\d+): syntax error", output, re.M)
    if found:
        number = int(found.group(2))
        causes = likely_causes(script, data.decode("utf-8").split("\n"), number, output,
                               known_names(script, cc, includes))
        if not causes:
            causes = ['a mistyped name (the ids are those of res/resource.h), a quote inside a text written '
                      'once (write it twice: ""), or a missing comma']
        print("%s:%d: likely cause: %s" % (script, number, "; or ".join(causes)), file=sys.stderr)
    elif "preprocessing failed" in output:
        print("%s: likely cause: an #include of a file that is not there, or a # line mistyped (a translation "
              "includes <windows.h>, <commctrl.h> and \"resource.h\")" % script, file=sys.stderr)
    return 1


# --- Command line --------------------------------------------------------------

def main(arguments):
    command = arguments[0] if arguments else ""
    try:
        if command == "pot" and len(arguments) == 5:
            write_pot(*arguments[1:])
            return 0
        if command == "script" and len(arguments) == 6:
            write_script(*arguments[1:])
            return 0
        if command == "layout" and len(arguments) >= 3:
            paths, lines, rest = [], [], arguments[2:]
            while rest:
                word = rest.pop(0)
                if word == "--change" and rest:
                    lines.append(rest.pop(0))
                else:
                    paths.append(word)
            if paths:
                write_layout(arguments[1], paths[:-1], lines, paths[-1])
                return 0
        if command == "table" and len(arguments) == 3:
            write_table(arguments[1], arguments[2])
            return 0
        if command == "texts" and len(arguments) == 4:
            write_texts(*arguments[1:])
            return 0
        if command == "merge" and len(arguments) >= 3:
            return merge(arguments[1], arguments[2:])
        if command == "compile" and len(arguments) >= 4:
            options = {"--windres": None, "--cc": None}
            includes, rest = [], arguments[3:]
            while rest:
                option = rest.pop(0)
                if option in options and rest:
                    options[option] = rest.pop(0)
                elif option == "-I" and rest:
                    includes.append(rest.pop(0))
                else:
                    break
            else:
                if None not in options.values():
                    return compile_script(arguments[1], arguments[2], options["--windres"], options["--cc"],
                                          includes)
        if command == "names":
            for code in arguments[1:]:
                print(("  %-6s %s" % (code, LANGUAGE_BY_CODE.get(code, ("",))[0])).rstrip())
            return 0
    except Refusal as refusal:
        print(refusal, file=sys.stderr)
        return 1
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
