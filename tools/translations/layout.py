"""The layout of the preferences dialog, read from the one script that holds
it (res/gen_quindle.rc), changed by name, and written out again.

  layout = read_layout("res/gen_quindle.rc")
  apply_changes(layout, read_changes("lang/layout.changes"))
  text = script_text(layout, first_line)

The layout is the dialog IDD_PREFERENCES and the string table of the script:
the caption, one Control per CONTROL line and one Entry per string entry, each
with its name (the symbol the script gives it: IDC_SECONDS_LABEL, IDOK,
IDS_BUILD_DATE), its line in the script and the lines of comment above it. A
line "// Translators: ..." above a text is its note. Every field keeps the
place it has in its line, so that a script written from a changed layout is
the script's own lines, edited where a change says: their comments, columns
and notation stay.

A list of changes (a .changes file) names what it changes, one change a line,
"//" comments and empty lines aside:

  LANGUAGE LANG_GERMAN, SUBLANG_GERMAN         the module's LANGUAGE line
  STRINGTABLE language LANG_SPANISH, ...       a LANGUAGE line of the string table's own
  IDD_PREFERENCES text "Einstellungen"         the caption
  IDD_PREFERENCES remove                       no dialog at all
  IDC_TITLE cx 110                             x, y, cx, cy: a place or a size
  IDC_HOTKEY x 95 cx 79                        several on one line
  IDCANCEL text "Cancel"                       a control's or an entry's text, as a script writes it
  IDC_FROM_SECOND style +WS_GROUP              a style flag added; -FLAG takes one out
  IDC_POSITION_LABEL class 0x0085              another class
  IDC_TIMER_SPIN remove                        a control or an entry left out
  IDC_SECOND_SPIN after IDC_FROM_RANDOM        moved to right after another
  EXTRA_OK copy IDOK x 5                       a new control, a copy of another placed after it,
                                               with the changes that follow on the line (id 48 gives
                                               it another id)
  EXTRA is CONTROL "", IDC_STATIC, ...         a new control or entry as a script line, placed last
                                               in its block (a CONTROL line goes into the dialog,
                                               any other into the string table); one this module
                                               cannot read (a title that is a number) is written
                                               as it stands, and no later change edits it

A change that names nothing the layout holds is refused: a list that no
longer fits the layout says so, rather than leaving its change out.
"""
import re

TEXT = r'"((?:[^"]|"")*)"'
DIALOG_LINE = re.compile(r'^\s*(\w+)\s+DIALOGEX\s+(-?\d+)\s*,\s*(-?\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*$')
STYLE_LINE = re.compile(r'^\s*STYLE\s+(.*?)\s*$')
CAPTION_LINE = re.compile(r'^(\s*CAPTION\s+)' + TEXT + r'(\s*)$')
FONT_LINE = re.compile(r'^\s*FONT\s+(\d+)\s*,\s*' + TEXT + r'\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*$')
CONTROL_LINE = re.compile(r'^(\s*CONTROL\s+)' + TEXT + r'(\s*,\s*)(\w+)(\s*,\s*)("[^"]*"|[^,]+?)(\s*,\s*)'
                          r'(.*?)(\s*,\s*)(-?\d+)(\s*,\s*)(-?\d+)(\s*,\s*)(\d+)(\s*,\s*)(\d+)\s*$')
ENTRY_LINE = re.compile(r'^(\s*)(\w+)(\s+)' + TEXT + r'(\s*)$')
LANGUAGE_LINE = re.compile(r'^\s*LANGUAGE\s+(.*?)\s*$')
NOTE_LINE = re.compile(r'^\s*//\s*Translators:\s*(.*)$')
COMMENT_LINE = re.compile(r'^\s*//')

# The groups of CONTROL_LINE that hold a control's fields.
CONTROL_FIELDS = {"text": 2, "symbol": 4, "class": 6, "style": 8, "x": 10, "y": 12, "cx": 14, "cy": 16}
PLACES = ("x", "y", "cx", "cy")


class LayoutError(Exception):
    """A script or a list of changes that cannot be read or applied."""


RC_ESCAPES = {'""': '"', "\\n": "\n", "\\t": "\t", "\\\\": "\\"}


def rc_unquote(text):
    return re.sub(r'""|\\[nt\\]', lambda found: RC_ESCAPES[found.group(0)], text)


def rc_quote(text):
    # windres reads \\ \n \t as C does, and a quote doubled as a quote.
    return '"' + text.replace("\\", "\\\\").replace('"', '""').replace("\n", "\\n").replace("\t", "\\t") + '"'


class Line:
    """A line of the script with fields at known places: changing a field
    rewrites its place only. A text's field is what lies between its quotes,
    as the script writes it."""

    def __init__(self, text, found, fields):
        self.text = text
        self.spans = {name: found.span(group) for name, group in fields.items()}

    def field(self, name):
        start, end = self.spans[name]
        return self.text[start:end]

    def set(self, name, value):
        start, end = self.spans[name]
        self.text = self.text[:start] + value + self.text[end:]
        moved = len(value) - (end - start)
        for other, (a, b) in self.spans.items():
            if a >= end and other != name:
                self.spans[other] = (a + moved, b + moved)
        self.spans[name] = (start, start + len(value))


class Control:
    def __init__(self, line, number, comments):
        found = CONTROL_LINE.match(line)
        if not found:
            raise LayoutError("line %d: not a CONTROL line: %s" % (number, line.strip()))
        self.line = Line(line, found, CONTROL_FIELDS)
        self.number = number          # its line in the script read; 0 for one a change made
        self.comments = comments      # the comment lines above it
        self.name = self.line.field("symbol")

    text = property(lambda self: rc_unquote(self.line.field("text")))
    symbol = property(lambda self: self.line.field("symbol"))
    control_class = property(lambda self: self.line.field("class").strip())
    style = property(lambda self: self.line.field("style"))

    def place(self, name):
        return int(self.line.field(name))

    def note(self):
        return note_of(self.comments)


class Entry:
    def __init__(self, line, number, comments):
        found = ENTRY_LINE.match(line)
        if not found:
            raise LayoutError("line %d: not a string entry: %s" % (number, line.strip()))
        self.line = Line(line, found, {"symbol": 2, "text": 4})
        self.number = number
        self.comments = comments
        self.name = self.line.field("symbol")

    text = property(lambda self: rc_unquote(self.line.field("text")))

    def note(self):
        return note_of(self.comments)


def note_of(comments):
    return " ".join(found.group(1).strip() for found in map(NOTE_LINE.match, comments) if found)


class Layout:
    """The dialog and the string table of a script."""

    def __init__(self):
        self.path = ""
        self.language = ""            # the LANGUAGE before the dialog: "LANG_ENGLISH, SUBLANG_ENGLISH_US"
        self.strings_language = ""    # one of the string table's own, or ""
        self.has_dialog = True
        self.name = ""                # IDD_PREFERENCES
        self.size = (0, 0, 0, 0)      # x, y, cx, cy
        self.head = []                # the dialog's lines up to BEGIN
        self.caption = None           # its Line, and the caption's line number
        self.caption_number = 0
        self.caption_index = 0        # its place among the head's lines
        self.style = ""
        self.font = ("", 0, 0, 0, 0)  # face, points, weight, italic, character set
        self.controls = []
        self.entries = []
        self.dialog_end = []          # END and the comments before it
        self.strings_head = []        # STRINGTABLE, BEGIN
        self.strings_end = []

    @property
    def caption_text(self):
        return rc_unquote(self.caption.field("text"))

    def control(self, name):
        return next((control for control in self.controls if control.name == name), None)

    def entry(self, name):
        return next((entry for entry in self.entries if entry.name == name), None)


def read_layout(path):
    """The layout of the script at `path`: its dialog IDD_PREFERENCES and
    its string table."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    layout = Layout()
    layout.path = path
    block, comments = None, []
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if block is None:
            found = LANGUAGE_LINE.match(line)
            if found and not layout.name:
                layout.language = found.group(1)
            found = DIALOG_LINE.match(line)
            if found and found.group(1) == "IDD_PREFERENCES":
                block = "dialog head"
                layout.name = found.group(1)
                layout.size = tuple(int(found.group(n)) for n in range(2, 6))
                layout.head.append(line)
            elif stripped == "STRINGTABLE":
                block = "strings head"
                layout.strings_head.append(line)
            continue
        if block == "dialog head":
            layout.head.append(line)
            found = CAPTION_LINE.match(line)
            if found:
                layout.caption = Line(line, found, {"text": 2})
                layout.caption_number = number
                layout.caption_index = len(layout.head) - 1
            found = STYLE_LINE.match(line)
            if found:
                layout.style = found.group(1)
            found = FONT_LINE.match(line)
            if found:
                layout.font = (rc_unquote(found.group(2)), int(found.group(1)), int(found.group(3)),
                               int(found.group(4)), int(found.group(5)))
            if stripped == "BEGIN":
                block = "dialog"
            continue
        if block == "strings head":
            layout.strings_head.append(line)
            if stripped == "BEGIN":
                block = "strings"
            continue
        if COMMENT_LINE.match(line) or not stripped:
            comments.append(line)
            continue
        if stripped == "END":
            (layout.dialog_end if block == "dialog" else layout.strings_end).extend(comments + [line])
            comments, block = [], None
            continue
        if block == "dialog":
            layout.controls.append(Control(line, number, comments))
        else:
            layout.entries.append(Entry(line, number, comments))
        comments = []
    if not layout.controls or not layout.entries or layout.caption is None:
        raise LayoutError("%s: no dialog IDD_PREFERENCES with a caption and controls, or no string table" % path)
    for items, what in ([item for item in layout.controls + layout.entries if item.text], "text"), \
                       (layout.controls + layout.entries, "control"):
        names = [item.name for item in items]
        twice = sorted({name for name in names if names.count(name) > 1})
        if twice:
            raise LayoutError("%s: more than one %s for %s: each %s needs a name of its own"
                              % (path, what, ", ".join(twice), what))
    return layout


# --- Changes -------------------------------------------------------------------

TOKEN = re.compile(r'"(?:[^"]|"")*"|[^\s"]+')


def read_changes(path):
    """The changes of a .changes file, each as (line number, its words)."""
    with open(path, encoding="utf-8") as file:
        return changes_of(file.read(), path)


def changes_of(text, where):
    changes = []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.strip() or COMMENT_LINE.match(line):
            continue
        changes.append(("%s:%d" % (where, number), line.strip()))
    return changes


def apply_changes(layout, changes):
    for where, line in changes:
        try:
            apply_change(layout, line)
        except LayoutError as error:
            raise LayoutError("%s: %s" % (where, error))


def apply_change(layout, line):
    if line.startswith("LANGUAGE "):
        layout.language = line[len("LANGUAGE "):].strip()
        return
    name, _, rest = line.partition(" ")
    words = TOKEN.findall(rest)
    if name == "STRINGTABLE" and words[:1] == ["language"]:
        layout.strings_language = rest.strip()[len("language"):].strip()
        return
    if words[:1] == ["is"]:
        add_line(layout, name, rest.strip()[2:].strip())
        return
    if name == layout.name:
        change_dialog(layout, words)
        return
    if words[:1] == ["copy"] and len(words) >= 2:
        original = find(layout, words[1])
        if not isinstance(original, Control):
            raise LayoutError("%s is no control to copy" % words[1])
        made = Control(original.line.text, 0, [])
        made.name = name
        layout.controls.insert(layout.controls.index(original) + 1, made)
        words = words[2:]
    item = find(layout, name)
    while words:
        words = change_item(layout, item, words)


def find(layout, name):
    item = layout.control(name) or layout.entry(name)
    if item is None:
        raise LayoutError("no control or entry %s in the layout" % name)
    return item


def change_dialog(layout, words):
    if words == ["remove"]:
        layout.has_dialog = False
    elif len(words) == 2 and words[0] == "text" and words[1].startswith('"'):
        layout.caption.set("text", words[1][1:-1])
    else:
        raise LayoutError("the dialog takes text or remove, not: %s" % " ".join(words))


def change_item(layout, item, words):
    """Applies the first change of `words` to `item`; the words left."""
    verb = words[0]
    if isinstance(item, RawItem):
        raise LayoutError("%s is written as it stands: no change edits it" % item.name)
    items = layout.controls if isinstance(item, Control) else layout.entries
    if verb == "remove":
        items.remove(item)
        return words[1:]
    if verb == "after" and len(words) >= 2:
        other = find(layout, words[1])
        items.remove(item)
        items.insert(items.index(other) + 1, item)
        return words[2:]
    if verb == "text" and len(words) >= 2 and words[1].startswith('"'):
        item.line.set("text", words[1][1:-1])
        return words[2:]
    if isinstance(item, Entry):
        raise LayoutError("an entry takes text, after or remove, not: %s" % " ".join(words))
    if verb in PLACES and len(words) >= 2 and re.fullmatch(r"-?\d+", words[1]):
        item.line.set(verb, words[1])
        return words[2:]
    if verb in ("class", "id") and len(words) >= 2:
        item.line.set("class" if verb == "class" else "symbol", words[1])
        return words[2:]
    if verb == "style" and len(words) >= 2 and words[1][:1] in "+-":
        flags = [flag.strip() for flag in item.style.split("|")]
        at = 1
        while at < len(words) and words[at][:1] in "+-" and len(words[at]) > 1:
            flag = words[at][1:]
            if words[at][0] == "+":
                flags.append(flag)
            elif flag in flags:
                flags.remove(flag)
            else:
                raise LayoutError("%s has no style %s to take out" % (item.name, flag))
            at += 1
        item.line.set("style", " | ".join(flags))
        return words[at:]
    raise LayoutError("a change of %s not understood: %s" % (item.name, " ".join(words)))


class RawLine:
    """A line a change gives whole, which no further change edits: a control
    whose title is a number, say."""

    def __init__(self, text):
        self.text = text


class RawItem:
    def __init__(self, name, text):
        self.name, self.number, self.comments, self.line, self.text = name, 0, [], RawLine(text), ""


def add_line(layout, name, text):
    is_control = text.startswith("CONTROL")
    try:
        made = Control("    " + text, 0, []) if is_control else Entry("    " + text, 0, [])
        made.name = name
    except LayoutError:
        made = RawItem(name, "    " + text)
    (layout.controls if is_control else layout.entries).append(made)


# --- Writing -------------------------------------------------------------------

def script_text(layout, first_lines):
    """The layout as a resource script that compiles on its own: `first_lines`
    (comments that say where it comes from), the code page, the includes, the
    LANGUAGE, the dialog and the string table."""
    lines = list(first_lines) + [
        "#pragma code_page(65001)", "",
        "#include <windows.h>", "#include <commctrl.h>", '#include "resource.h"', "",
        "LANGUAGE " + layout.language, ""]
    if layout.has_dialog:
        head = list(layout.head)
        head[layout.caption_index] = layout.caption.text
        lines += head
        for control in layout.controls:
            lines += control.comments + [control.line.text]
        lines += layout.dialog_end + [""]
    if layout.strings_language:
        lines.append("LANGUAGE " + layout.strings_language)
    lines += layout.strings_head
    for entry in layout.entries:
        lines += entry.comments + [entry.line.text]
    lines += layout.strings_end
    return "\n".join(lines) + "\n"


def cpp_text(text):
    """A wide C++ literal of the text: ASCII as it is, other characters as
    universal names."""
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif 32 <= ord(c) < 127:
            out.append(c)
        else:
            out.append("\\u%04X" % ord(c))
    return 'L"' + "".join(out) + '"'


def table_text(layout, source):
    """The layout as a C++ header for the tests: the dialog and each control
    as the script writes them, under the names it gives them."""
    face, points, weight, italic, charset = layout.font
    x, y, cx, cy = layout.size
    rows = []
    for control in layout.controls:
        control_class = control.control_class
        ordinal, name = (control_class, "nullptr") if not control_class.startswith('"') else \
            ("0", cpp_text(rc_unquote(control_class[1:-1])))
        rows.append('    {"%s", %s, %s, %s, %s, %d, %d, %d, %d, %s},' % (
            control.name, control.symbol, ordinal, name, cpp_text(control.text), control.place("x"),
            control.place("y"), control.place("cx"), control.place("cy"), control.style))
    return "\n".join([
        "// Made by the build from %s: the plug-in's own dialog as its script" % source,
        "// writes it (tools/translations/layout.py). Edit that script, not this file.",
        "#pragma once",
        "#include <windows.h>",
        "#include <commctrl.h>",
        "",
        '#include "resource.h"',
        "",
        "struct TLayoutControl {",
        "    const char* name;          // IDC_SECONDS_LABEL: the script's name for it",
        "    DWORD id;",
        "    WORD classOrdinal;         // 0x0080 BUTTON, 0x0081 EDIT, 0x0082 STATIC; 0 for a class by name",
        "    const wchar_t* className;  // as the script writes it",
        "    const wchar_t* text;",
        "    short x, y, cx, cy;",
        "    DWORD style;",
        "};",
        "",
        "struct TLayoutDialog {",
        "    short x, y, cx, cy;",
        "    DWORD style;",
        "    const wchar_t* caption;",
        "    const wchar_t* face;",
        "    WORD pointSize, weight;",
        "    BYTE italic, charset;",
        "};",
        "",
        "inline constexpr TLayoutDialog kOwnDialog = {%d, %d, %d, %d, %s, %s, %s, %d, %d, %d, %d};" % (
            x, y, cx, cy, layout.style, cpp_text(layout.caption_text), cpp_text(face), points, weight, italic,
            charset),
        "",
        "inline constexpr TLayoutControl kOwnControls[] = {"] + rows + ["};", ""])
