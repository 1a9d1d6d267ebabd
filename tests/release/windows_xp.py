"""What a Windows program needs of Windows, against what Windows XP SP3 has.

  windows_xp.py baseline --cc CC --nm NM --libdir DIR OUT_DIR
      writes the baseline into OUT_DIR (below)
  windows_xp.py check BASELINE_DIR [--looked-up NAME]... FILE...
      prints one line per thing FILE needs that XP lacks; exit code 1 when
      there is one (NAME: a later function the program looks up at run time
      and does without, which its bytes may name)

The baseline, made offline from the cross toolchain's own files:
- xp.txt: every function the MinGW-w64 headers declare for XP SP3
  (_WIN32_WINNT and WINVER 0x0501, NTDDI_VERSION 0x05010300, _WIN32_IE
  0x0600, the Internet Explorer that XP SP3 has), as the compiler lists the
  declarations it saw (-aux-info). An import from any system DLL but the C
  runtime must be one of them.
- msvcrt.txt: what the import library of msvcr70.dll exports, the Visual C++
  7.0 runtime, of the generation of the msvcrt.dll that XP has (7.0). An
  import from msvcrt.dll must be one of them: the headers declare the C
  runtime without regard to the Windows version, and the toolchain's
  msvcrt.dll import library is that of the latest Windows.
- later.txt: the functions the headers declare only for later Windows (for
  Windows 10, less xp.txt). A program whose bytes name one may look it up at
  run time (GetProcAddress), which its import table does not show.

What it can miss: a function the headers declare without the guard of its
version (synchapi.h declares WaitOnAddress, of Windows 8, for every
version) passes; a later function looked up by a name that is built at run
time or packed (the installer's compressed script) is not seen; and a
function that msvcr70.dll has and XP's msvcrt.dll lacks passes. It does not
run anything on XP.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

# The headers of every DLL the shipped programs import from, and of the C
# runtime.
HEADERS = ["windows.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h", "ole2.h", "mmsystem.h",
           "winver.h", "stdio.h", "stdlib.h", "string.h", "wchar.h", "process.h"]
XP = ["-D_WIN32_WINNT=0x0501", "-DWINVER=0x0501", "-DNTDDI_VERSION=0x05010300", "-D_WIN32_IE=0x0600"]
LATER = ["-D_WIN32_WINNT=0x0A00", "-DWINVER=0x0A00", "-DNTDDI_VERSION=0x0A000000", "-D_WIN32_IE=0x0A00"]
XP_VERSION = (5, 1)


def declared_functions(cc, defines):
    """The functions the headers declare with `defines`, by the compiler's own list."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "headers.c")
        listing = os.path.join(work, "declared.txt")
        with open(source, "w") as out:
            out.writelines("#include <%s>\n" % header for header in HEADERS)
        subprocess.run([cc, *defines, "-DUNICODE", "-fsyntax-only", "-aux-info", listing, source], check=True)
        names = set()
        with open(listing) as declared:
            for line in declared:
                # "/* FILE:LINE:NC */ extern DWORD GetTickCount (void);": the
                # name is the first word before a parenthesis that opens a
                # parameter list, not a declarator's "(*".
                if not line.startswith("/* ") or "*/" not in line:
                    continue
                declaration = line.split("*/", 1)[1]
                found = re.search(r"([A-Za-z_]\w*)\s*\((?!\s*\*)", declaration)
                if found:
                    names.add(found.group(1))
        return names


def exported_by_import_library(nm, library):
    """The names an import library imports: its __imp_ symbols, undecorated."""
    symbols = subprocess.run([nm, library], check=True, capture_output=True, text=True).stdout
    # i386 puts an underscore before every C name: __imp__NAME.
    return {line.split(" I __imp__", 1)[1] for line in symbols.splitlines() if " I __imp__" in line}


def make_baseline(arguments):
    os.makedirs(arguments.out_dir, exist_ok=True)
    xp = declared_functions(arguments.cc, XP)
    later = declared_functions(arguments.cc, LATER) - xp
    msvcrt = exported_by_import_library(arguments.nm, os.path.join(arguments.libdir, "libmsvcr70.a"))
    for name, names in (("xp.txt", xp), ("later.txt", later), ("msvcrt.txt", msvcrt)):
        with open(os.path.join(arguments.out_dir, name), "w") as out:
            out.writelines(n + "\n" for n in sorted(names))


class PeFile:
    """The parts of a 32-bit PE file's headers that say what it needs."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        if self.data[:2] != b"MZ":
            raise ValueError("not a Windows program")
        self.nt = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[self.nt:self.nt + 4] != b"PE\0\0":
            raise ValueError("not a Windows program")
        self.sections_count, = struct.unpack_from("<H", self.data, self.nt + 6)
        optional_size, = struct.unpack_from("<H", self.data, self.nt + 20)
        self.optional = self.nt + 24
        if struct.unpack_from("<H", self.data, self.optional)[0] != 0x10B:
            raise ValueError("not a 32-bit program")
        self.sections = self.optional + optional_size

    def versions(self):
        """(operating system, subsystem) versions the program asks for."""
        os_major, os_minor = struct.unpack_from("<HH", self.data, self.optional + 40)
        sub_major, sub_minor = struct.unpack_from("<HH", self.data, self.optional + 48)
        return (os_major, os_minor), (sub_major, sub_minor)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.optional + 96 + 8 * index)

    def offset(self, rva):
        for i in range(self.sections_count):
            virtual_size, address, raw_size, raw_at = struct.unpack_from("<IIII", self.data, self.sections + 40 * i + 8)
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_at + rva - address
        raise ValueError("address 0x%X is in no section" % rva)

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii", "replace")

    def thunks(self, rva):
        """The names (or ordinals, as numbers) of one DLL's import table."""
        at = self.offset(rva)
        while True:
            thunk, = struct.unpack_from("<I", self.data, at)
            if thunk == 0:
                return
            yield thunk & 0xFFFF if thunk & 0x80000000 else self.string(thunk + 2)
            at += 4

    def imports(self):
        """(DLL, name or ordinal) for the import table and the delay-load table."""
        address, size = self.directory(1)
        if size:
            at = self.offset(address)
            while True:
                lookup, _, _, name, first_thunk = struct.unpack_from("<IIIII", self.data, at)
                if name == 0:
                    break
                for function in self.thunks(lookup or first_thunk):
                    yield self.string(name), function
                at += 20
        address, size = self.directory(13)
        if size:
            at = self.offset(address)
            while True:
                _, name, _, _, lookup = struct.unpack_from("<IIIII", self.data, at)[:5]
                if name == 0:
                    break
                for function in self.thunks(lookup):
                    yield self.string(name), function
                at += 32

    def names(self):
        """Every run of four or more letters, digits and underscores in the file."""
        return set(re.findall(rb"[A-Za-z_][A-Za-z0-9_]{3,}", self.data))


def read_names(path):
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def check(arguments):
    xp = read_names(os.path.join(arguments.baseline, "xp.txt"))
    later = read_names(os.path.join(arguments.baseline, "later.txt"))
    msvcrt = read_names(os.path.join(arguments.baseline, "msvcrt.txt"))
    faults = 0
    for path in arguments.files:
        def fault(what):
            nonlocal faults
            faults += 1
            print("%s: %s" % (path, what))
        try:
            program = PeFile(path)
        except (OSError, ValueError) as error:
            fault(str(error))
            continue
        for kind, version in zip(("operating-system", "subsystem"), program.versions()):
            if version > XP_VERSION:
                fault("asks for Windows %d.%d in its %s version; Windows XP is %d.%d" % (*version, kind, *XP_VERSION))
        imported = set()
        for dll, function in program.imports():
            if isinstance(function, int):
                fault("imports %s by ordinal %d, which no baseline names" % (dll, function))
                continue
            imported.add(function)
            known = msvcrt if dll.lower() == "msvcrt.dll" else xp
            if function not in known:
                fault("imports %s!%s, which Windows XP lacks" % (dll, function))
        for name in sorted(later & {n.decode() for n in program.names()} - imported - set(arguments.looked_up)):
            fault("names %s, a function of later Windows only, perhaps to look it up at run time" % name)
    return 1 if faults else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    baseline = commands.add_parser("baseline")
    baseline.add_argument("--cc", required=True)
    baseline.add_argument("--nm", required=True)
    baseline.add_argument("--libdir", required=True)
    baseline.add_argument("out_dir")
    checking = commands.add_parser("check")
    checking.add_argument("baseline")
    checking.add_argument("--looked-up", action="append", default=[])
    checking.add_argument("files", nargs="+")
    arguments = parser.parse_args()
    if arguments.command == "baseline":
        make_baseline(arguments)
        return 0
    return check(arguments)


if __name__ == "__main__":
    sys.exit(main())
