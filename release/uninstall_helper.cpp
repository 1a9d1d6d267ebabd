// The installer's helper, a console program without the C runtime that
// imports only what Windows XP has. It has two tasks:
//
//   uninstall_helper.exe KEY
//     The quiet uninstall of one player's copy, KEY being the name of its
//     entry in the list of installed programs. It runs that copy's
//     uninstaller silently in place (_?=), waits for it, deletes it once it
//     has removed the plug-in (an uninstaller cannot delete itself while it
//     runs), and exits with its exit code: 0 removed, 2 nothing removed (the
//     DLL is held); 1 when there is no such entry or no uninstaller to run.
//     The player's folder comes from the entry, never from a command line,
//     so that no command interpreter ever reads it.
//
//   uninstall_helper.exe --wait HANDLE
//     Waits until the process of the inherited handle HANDLE (a decimal
//     number) has ended. The uninstaller's copy in the temporary folder
//     starts it through the command interpreter, which then deletes that
//     copy, this helper and their folder.
#include <windows.h>

namespace {

constexpr wchar_t kUninstallList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kUninstaller[] = L"\\gen_quindle_uninstall.exe";
constexpr UINT kNotRun = 1;
constexpr DWORD kPathChars = 32768;

// The command line's arguments after the program's own name, split at
// blanks; the program's name may stand in quotes, the arguments never do.
struct Arguments {
    const wchar_t* first = nullptr;
    int firstLength = 0;
    const wchar_t* second = nullptr;
    int count = 0;
};

Arguments ReadArguments() noexcept {
    const wchar_t* c = GetCommandLineW();
    if (*c == L'"') {
        ++c;
        while (*c && *c != L'"') ++c;
        if (*c) ++c;
    } else {
        while (*c && *c != L' ' && *c != L'\t') ++c;
    }
    Arguments arguments;
    for (;;) {
        while (*c == L' ' || *c == L'\t') ++c;
        if (!*c) break;
        const wchar_t* start = c;
        while (*c && *c != L' ' && *c != L'\t') ++c;
        if (arguments.count == 0) {
            arguments.first = start;
            arguments.firstLength = static_cast<int>(c - start);
        } else if (arguments.count == 1) {
            arguments.second = start;
        }
        ++arguments.count;
    }
    return arguments;
}

bool SameText(const wchar_t* a, int length, const wchar_t* b) noexcept {
    for (int i = 0; i < length; ++i, ++b)
        if (!*b || a[i] != *b) return false;
    return *b == 0;
}

UINT WaitForHandle(const wchar_t* digits) noexcept {
    UINT_PTR value = 0;
    for (; *digits >= L'0' && *digits <= L'9'; ++digits) value = value * 10 + static_cast<UINT_PTR>(*digits - L'0');
    WaitForSingleObject(reinterpret_cast<HANDLE>(value), INFINITE);
    return 0;
}

// A path or command line being put together, as long as the platform allows.
struct Text {
    wchar_t* chars;
    DWORD capacity;
    DWORD length;
};

// Appends `count` characters of `text` (all when negative); false when they do not fit.
bool Append(Text& to, const wchar_t* text, int count = -1) noexcept {
    for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i) {
        if (to.length + 1 >= to.capacity) return false;
        to.chars[to.length++] = text[i];
    }
    to.chars[to.length] = 0;
    return true;
}

// The entry's player folder (InstallLocation), appended to `folder`.
bool ReadPlayerFolder(const wchar_t* key, int keyLength, Text& folder) noexcept {
    wchar_t name[256];
    Text entryName{name, 256, 0};
    if (keyLength <= 0 || !Append(entryName, kUninstallList) || !Append(entryName, key, keyLength)) return false;
    HKEY entry = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) return false;
    DWORD type = 0, bytes = (folder.capacity - 1) * sizeof(wchar_t);
    const LONG result =
        RegQueryValueExW(entry, L"InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(folder.chars), &bytes);
    RegCloseKey(entry);
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    folder.length = bytes / sizeof(wchar_t);
    while (folder.length > 0 && folder.chars[folder.length - 1] == 0) --folder.length;
    folder.chars[folder.length] = 0;
    return folder.length > 0;
}

UINT Uninstall(const wchar_t* key, int keyLength, Text& plugins, Text& uninstaller, Text& commandLine) noexcept {
    if (!ReadPlayerFolder(key, keyLength, plugins) || !Append(plugins, L"\\Plugins") ||
        !Append(uninstaller, plugins.chars) || !Append(uninstaller, kUninstaller))
        return kNotRun;
    // "UNINSTALLER" /S _?=PLUGINS: the uninstaller takes the rest of the line
    // after _?= as its folder, as it stands.
    if (!Append(commandLine, L"\"") || !Append(commandLine, uninstaller.chars) ||
        !Append(commandLine, L"\" /S _?=") || !Append(commandLine, plugins.chars))
        return kNotRun;

    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&startup, sizeof(startup));
    ZeroMemory(&process, sizeof(process));
    startup.cb = sizeof(startup);
    if (!CreateProcessW(uninstaller.chars, commandLine.chars, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return kNotRun;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = kNotRun;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (code == 0) {
        // The file may stay locked a moment after its process has ended.
        for (int attempt = 0; attempt < 50 && !DeleteFileW(uninstaller.chars); ++attempt) Sleep(100);
    }
    return code;
}

}  // namespace

// The entry point: no C runtime starts before it.
extern "C" void __stdcall HelperMain() noexcept {
    const Arguments arguments = ReadArguments();
    UINT code = kNotRun;
    if (arguments.count == 2 && SameText(arguments.first, arguments.firstLength, L"--wait")) {
        code = WaitForHandle(arguments.second);
    } else if (arguments.count == 1) {
        // Paths as long as the platform allows, off the stack: the Plugins
        // folder, the uninstaller in it and the command line that names both.
        HANDLE heap = GetProcessHeap();
        auto* chars = static_cast<wchar_t*>(HeapAlloc(heap, 0, 4 * kPathChars * sizeof(wchar_t)));
        if (chars) {
            Text plugins{chars, kPathChars, 0}, uninstaller{chars + kPathChars, kPathChars, 0},
                commandLine{chars + 2 * kPathChars, 2 * kPathChars, 0};
            code = Uninstall(arguments.first, arguments.firstLength, plugins, uninstaller, commandLine);
            HeapFree(heap, 0, chars);
        }
    }
    ExitProcess(code);
}
