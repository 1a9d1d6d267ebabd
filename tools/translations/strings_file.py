"""A strings file (lang/<code>.po) as its translator saved it, read as
gettext's tools will take it, with what keeps them from reading it right
said in one line each.

  strings = read_strings_file("lang/cs.po", "build/cross/lang/cs/cs")
  strings.path      the file for gettext's tools: the file itself, or a copy
                    line for line the same, without a byte-order mark and
                    with the portable name of its encoding (CP1250 for
                    windows-1250); `strings.named` turns the copy's name in
                    their messages back into the file's
  strings.entries   its entries, each with its line

A file in UTF-16, one whose bytes are not the encoding its header names
(Windows-1250 under charset=UTF-8, UTF-8 under charset=ISO-8859-2), and one
that names an encoding gettext does not know are refused (Refusal), with
what the file looks like and how to mend it.
"""
import codecs
import re
import unicodedata

BYTE_ORDER_MARK = b"\xef\xbb\xbf"


class Refusal(Exception):
    """A file the build does not take, with the message that says why."""


# The encodings gettext knows by their portable names (its manual, "Header
# Entry"), which msgmerge insists on; Python's name of each.
PORTABLE_CHARSETS = ["ASCII", "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
                     "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-13", "ISO-8859-14",
                     "ISO-8859-15", "KOI8-R", "KOI8-U", "KOI8-T", "CP850", "CP866", "CP874", "CP932", "CP949",
                     "CP950", "CP1250", "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256", "CP1257",
                     "CP1258", "GB2312", "EUC-JP", "EUC-KR", "BIG5", "BIG5-HKSCS", "GBK", "GB18030", "SHIFT_JIS",
                     "JOHAB", "UTF-8"]


def codec_of(charset):
    try:
        return codecs.lookup(charset).name
    except LookupError:
        return None


PORTABLE_BY_CODEC = {codec_of(name): name for name in PORTABLE_CHARSETS if codec_of(name)}

# The code pages an editor saves in when it is not told UTF-8 (Notepad's
# "ANSI"), each with the languages written in it: a file that is not UTF-8
# is tried in its language's first.
WINDOWS_CODE_PAGES = [
    ("cp1252", "Windows-1252 (Western European)", ""),
    ("cp1250", "Windows-1250 (Central European)", "bs cs hr hu pl ro sk sl sq sr@latin"),
    ("cp1251", "Windows-1251 (Cyrillic)", "be bg kk ky mk mn ru sr tt uk uz@cyrillic"),
    ("cp1253", "Windows-1253 (Greek)", "el"),
    ("cp1254", "Windows-1254 (Turkish)", "az tr"),
    ("cp1255", "Windows-1255 (Hebrew)", "he"),
    ("cp1256", "Windows-1256 (Arabic)", "ar fa ur"),
    ("cp1257", "Windows-1257 (Baltic)", "et lt lv"),
    ("cp1258", "Windows-1258 (Vietnamese)", "vi"),
    ("cp874", "Windows-874 (Thai)", "th"),
    ("cp932", "Windows-932 (Japanese Shift JIS)", "ja"),
    ("cp936", "Windows-936 (Chinese GBK)", "zh zh_CN zh_SG"),
    ("cp949", "Windows-949 (Korean)", "ko"),
    ("cp950", "Windows-950 (Chinese Big5)", "zh_TW zh_HK"),
]

# The signs besides letters that a translation's texts hold.
TEXT_SIGNS = "\u00a0–—„“”‚‘’«»‹›…°§€·×÷±©®¡¿"

CHARSET = re.compile(rb'"Content-Type:[^"\n]*charset=([^\\"\s;]+)')
LANGUAGE = re.compile(rb'"Language: *([A-Za-z_@]+)')


class Entry:
    """One entry: its line (of its msgctxt, or of its msgid), context
    (None without one), msgid, first msgstr, flags and the previous msgid
    that msgmerge --previous keeps for a fuzzy one."""

    def __init__(self):
        self.line, self.context, self.msgid, self.msgstr = 0, None, None, None
        self.flags, self.previous = set(), None


class StringsFile:
    def __init__(self, name, path, text, entries, copy):
        self.name, self.path, self.text, self.entries, self.copy = name, path, text, entries, copy

    def named(self, said):
        """Messages of gettext's tools on `path` as if on the file itself."""
        return said.replace(self.copy, self.name) if self.copy else said

    def header(self, field):
        """The line and the value of a field of the header, or (0, None)."""
        for number, line in enumerate(self.text.split("\n"), 1):
            found = re.match(r'^"%s: *(.*?)(\\n)?"\s*$' % re.escape(field), line)
            if found:
                return number, found.group(1)
        return 0, None


def read_strings_file(path, name, work):
    """The strings file at `path`, which messages call `name`; `work` is the
    build tree's base name for a copy."""
    with open(path, "rb") as file:
        data = file.read()
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        raise Refusal("%s: error: the file is in UTF-16 (it starts with 0x%02X 0x%02X), which gettext does not "
                      "read: save it as UTF-8" % (name, data[0], data[1]))
    given = data
    if data.startswith(BYTE_ORDER_MARK):
        data = data[len(BYTE_ORDER_MARK):]  # which gettext takes for a syntax error
    found = CHARSET.search(data)
    codec = "utf-8"
    if found:
        charset = found.group(1).decode("ascii", "replace")
        line = data.count(b"\n", 0, found.start()) + 1
        codec = codec_of(charset)
        portable = PORTABLE_BY_CODEC.get(codec)
        if portable is None:
            raise Refusal('%s:%d: error: charset=%s in its header is no encoding gettext reads: save the file as '
                          'UTF-8 and write charset=UTF-8 there' % (name, line, charset))
        check_bytes(name, data, portable, codec, language_of_file(data, path))
        data = data[:found.start(1)] + portable.encode("ascii") + data[found.end(1):]
    text = data.decode(codec, "replace")
    copy = None
    if data != given:
        copy = work + ".source.po"
        with open(copy, "wb") as file:
            file.write(data)
    return StringsFile(name, copy or name, text, entries_of(text), copy)


def language_of_file(data, path):
    found = LANGUAGE.search(data)
    if found:
        return found.group(1).decode("ascii")
    return re.sub(r"\.po$", "", path.replace("\\", "/").rsplit("/", 1)[-1])


def check_bytes(name, data, portable, codec, language):
    """Refuses bytes that are not the encoding the header names."""
    if all(byte < 0x80 for byte in data):
        return
    try:
        data.decode("utf-8")
        is_utf8 = True
    except UnicodeDecodeError as error:
        is_utf8, bad = False, error.start
    if portable == "UTF-8" and not is_utf8:
        line, column = place_of(data, bad)
        guess = likely_code_page(data, language)
        if guess is None:
            raise Refusal("%s:%d:%d: error: the file is not UTF-8, as its header says (byte 0x%02X): save it as "
                          "UTF-8" % (name, line, column, data[bad]))
        code_page, label = guess
        raise Refusal('%s:%d:%d: error: the file is not UTF-8, as its header says, but looks like %s, which reads '
                      '"%s" there: save it as UTF-8, or write charset=%s in its header'
                      % (name, line, column, label, shown_line(data, line, code_page),
                         PORTABLE_BY_CODEC[codec_of(code_page)]))
    if portable != "UTF-8" and is_utf8:
        line = first_text_line(data)
        raise Refusal('%s:%d: error: the header says charset=%s, but the file is UTF-8: there "%s" would show as '
                      '"%s"; write charset=UTF-8 in its header'
                      % (name, line, portable, shown_line(data, line, "utf-8"), shown_line(data, line, codec)))


def place_of(data, offset):
    """The line and column (from 1, in bytes) of `offset`."""
    return data.count(b"\n", 0, offset) + 1, offset - (data.rfind(b"\n", 0, offset) + 1) + 1


def first_text_line(data):
    """The first line outside ASCII that holds a text (a msgstr, or the
    rest of one), else the first line outside ASCII at all."""
    lines = data.split(b"\n")
    foreign = [number for number, line in enumerate(lines, 1) if any(byte >= 0x80 for byte in line)]
    texts = [number for number in foreign if lines[number - 1].lstrip().startswith((b"msgstr", b'"'))]
    return (texts or foreign)[0]


def shown_line(data, line, codec):
    """What the quotes of line `line` hold, read in `codec`, without the
    control characters a wrong code page makes of some bytes."""
    text = data.split(b"\n")[line - 1].decode(codec, "replace").strip()
    found = re.search(r'"(.*)"', text)
    text = found.group(1) if found else text
    return "".join(c for c in text if unicodedata.category(c) != "Cc")


def likely_code_page(data, language):
    """The code page in which every byte outside ASCII reads as a letter or
    a sign of a text, the language's first; None when none does."""
    base = language.split("@")[0].split("_")[0]
    first = [page for page in WINDOWS_CODE_PAGES if language in page[2].split() or base in page[2].split()]
    for code_page, label, _ in first + [page for page in WINDOWS_CODE_PAGES if page not in first]:
        try:
            text = data.decode(code_page)
        except UnicodeDecodeError:
            continue
        if all(c.isalpha() or c in TEXT_SIGNS for c in text if ord(c) >= 0x80):
            return code_page, label
    return None


# --- The entries -----------------------------------------------------------------

KEYWORD = re.compile(r'^(msgctxt|msgid|msgid_plural|msgstr(?:\[(\d+)\])?)\s+(".*")\s*$')
STRING = re.compile(r'^(".*")\s*$')
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "\\": "\\", '"': '"'}


def unescaped(found):
    escape = found.group(1)
    if escape[0] == "x":
        return chr(int(escape[1:], 16))
    if escape[0] in "01234567":
        return chr(int(escape, 8))
    return ESCAPES.get(escape, escape)


def unquoted(literal):
    """A string of the strings file's notation, without its quotes."""
    return re.sub(r'\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.)', unescaped, literal[1:-1])


def entries_of(text):
    """The entries of a file that msgfmt took, obsolete ones (#~) left out."""
    entries, pending, entry, field = [], Entry(), None, None

    def begin(number):
        nonlocal entry, pending
        entry, pending = pending, Entry()
        entry.line = number
        entries.append(entry)

    for number, line in enumerate(text.split("\n"), 1):
        stripped = line.strip()
        if stripped.startswith("#~"):
            pending, field = Entry(), None  # an obsolete entry's lines, its flags before them
            continue
        if stripped.startswith("#,"):
            pending.flags.update(flag.strip() for flag in stripped[2:].split(","))
            continue
        if stripped.startswith("#|"):
            found = KEYWORD.match(stripped[2:].strip())
            if found and found.group(1) == "msgid":
                pending.previous, field = unquoted(found.group(3)), "previous"
            elif STRING.match(stripped[2:].strip()) and field == "previous":
                pending.previous += unquoted(stripped[2:].strip())
            continue
        if not stripped or stripped.startswith("#"):
            field = None
            continue
        found = KEYWORD.match(stripped)
        if found:
            keyword, value = found.group(1), unquoted(found.group(3))
            if keyword == "msgctxt":
                begin(number)
                entry.context, field = value, "context"
            elif keyword == "msgid":
                if entry is None or entry.msgid is not None or entry.context is None:
                    begin(number)
                entry.msgid, field = value, "msgid"
            elif keyword in ("msgstr", "msgstr[0]"):
                entry.msgstr, field = value, "msgstr"
            else:
                field = None
            continue
        if STRING.match(stripped) and entry is not None and field in ("context", "msgid", "msgstr"):
            setattr(entry, field, getattr(entry, field) + unquoted(stripped))
    return entries
