// lngcheck [--plugin FILE.dll] FILE.lng...: says, for each language module,
// what the plug-in will make of it: its language and the header lines as the
// plug-in fills them, one line per finding (error: or warning:), then a
// verdict line. Exit code 0 when no file has an error, 1 when one has, 2 when
// a file cannot be read at all or the command line is wrong.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"

namespace {

// Text goes to a console as it is, and anywhere else as UTF-8.
void WriteLine(HANDLE out, const std::wstring& text) {
    const std::wstring line = text + L"\r\n";
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], size, nullptr,
                        nullptr);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Print(const std::wstring& text) { WriteLine(GetStdHandle(STD_OUTPUT_HANDLE), text); }

std::wstring Count(size_t n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
}

std::wstring Verdict(const std::wstring& path, const ModuleReport& report) {
    size_t errors = 0, warnings = 0;
    for (const Finding& finding : report.findings) ++(finding.severity == Severity::error ? errors : warnings);
    std::wstring counts = Count(errors, L"error", L"errors");
    if (warnings) counts += L" and " + Count(warnings, L"warning", L"warnings");
    switch (report.use) {
    case ModuleUse::unreadable: return path + L": cannot be read";
    case ModuleUse::refused: return path + L": refused with " + counts + L": the plug-in shows its own dialog and texts";
    case ModuleUse::used: break;
    }
    if (errors) return path + L": failed with " + counts + L": the plug-in shows this translation with the faults above";
    if (warnings) return path + L": passed with " + Count(warnings, L"warning", L"warnings") +
                         L": the plug-in shows this translation";
    return path + L": passed: the plug-in shows this translation";
}

int ExitCodeOf(const ModuleReport& report) {
    if (report.use == ModuleUse::unreadable) return 2;
    for (const Finding& finding : report.findings)
        if (finding.severity == Severity::error) return 1;
    return 0;
}

// What the plug-in shows of a module it uses: its language and the header lines.
void PrintShown(const ModuleReport& report, const std::wstring& dateSource) {
    if (report.use != ModuleUse::used) return;
    if (report.dialogLanguage == report.stringLanguage)
        Print(L"language: " + LanguageName(report.dialogLanguage));
    else
        Print(L"language: dialog 1 " + LanguageName(report.dialogLanguage) + L"; string entries " +
              LanguageName(report.stringLanguage));
    Print(L"title line: \"" + report.lines[0] + L"\"");
    Print(L"maker line: \"" + report.lines[1] + L"\"");
    Print(L"build-date line: \"" + report.lines[2] + L"\" (" + dateSource + L")");
}

const wchar_t kUsage[] =
    L"usage: lngcheck [--plugin FILE.dll] FILE.lng...\r\n"
    L"Says what the Winamp Quindle plug-in will make of each language module: its\r\n"
    L"language, the three header lines as the plug-in fills them, one line per finding\r\n"
    L"(error: or warning:) and a verdict.\r\n"
    L"  --plugin FILE.dll  the plug-in whose version and last-write time fill the header\r\n"
    L"                     lines; without it gen_quindle.dll beside lngcheck.exe, or,\r\n"
    L"                     without that, the release's time stamp\r\n"
    L"  --help, -h, /?     this text\r\n"
    L"  --version          the checker's version\r\n"
    L"Exit code: 0 when no file has an error, 1 when one has, 2 when a file cannot be\r\n"
    L"read or the command line is wrong.";

int UsageError(const std::wstring& what) {
    WriteLine(GetStdHandle(STD_ERROR_HANDLE), L"lngcheck: " + what + L"\r\n" + kUsage);
    return 2;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// gen_quindle.dll in the folder of this program, as the release and dist/ hold them.
std::wstring PluginBeside() {
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    std::wstring path(name, length < MAX_PATH ? length : 0);
    path.erase(path.find_last_of(L'\\') + 1);
    return path + L"gen_quindle.dll";
}

// The plug-in's reader stands before every read of a module, and the checker
// reads nothing of it that the reader did not check. Should reading one still
// fault, that file is reported, and a fresh run of this program checks the
// files after it: one damaged file never keeps the others from their check.
std::vector<std::wstring> files;
size_t currentFile = 0;
std::wstring givenPlugin;  // --plugin's file, when one is given
int exitCode = 0;

// An argument as the platform's command-line parser splits it off again:
// quoted, each quote after a backslash, and the backslashes before a quote
// or the closing quote doubled. A file name then reaches the run as it is.
std::wstring QuotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The files after the current one, checked by a run of this program with the
// same options; its exit code (a run that ends otherwise counts as an error).
int CheckTheRest() {
    if (currentFile + 1 >= files.size()) return 0;
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = QuotedArgument(std::wstring(self, length < MAX_PATH ? length : 0));
    if (!givenPlugin.empty()) command += L" --plugin " + QuotedArgument(givenPlugin);
    command += L" --";
    for (size_t i = currentFile + 1; i < files.size(); ++i) command += L" " + QuotedArgument(files[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (length == 0 || length >= MAX_PATH ||
        !CreateProcessW(self, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        for (size_t i = currentFile + 1; i < files.size(); ++i) Print(files[i] + L": not checked");
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code <= 2 ? static_cast<int>(code) : 1;
}

LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) noexcept {
    wchar_t code[16];
    swprintf(code, 16, L"0x%08lX", fault->ExceptionRecord->ExceptionCode);
    Print(std::wstring(L"error: file: reading it faulted (exception ") + code + L"), so it is damaged");
    Print(files[currentFile] + L": damaged: not checked to the end");
    const int rest = CheckTheRest();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(std::max(std::max(exitCode, 1), rest)));
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring pluginFile;
    bool pluginGiven = false, optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        const bool help = argument == L"--help" || argument == L"-h" || argument == L"/?";
        if (!optionsEnded && help) {
            Print(kUsage);
            return 0;
        }
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, L"--") != 0) {
            files.push_back(argument);
        } else if (argument == L"--") {
            optionsEnded = true;
        } else if (argument == L"--version") {
            Print(VersionLine());
            return 0;
        } else if (argument == L"--plugin") {
            if (++i == argc) return UsageError(L"--plugin needs the plug-in's file");
            pluginFile = argv[i];
            givenPlugin = pluginFile;
            pluginGiven = true;
        } else {
            return UsageError(L"unknown option " + argument);
        }
    }
    if (files.empty()) return UsageError(L"no file to check");
    if (pluginGiven && !IsFile(pluginFile)) return UsageError(L"--plugin " + pluginFile + L": no such file");
    if (!pluginGiven && IsFile(PluginBeside())) pluginFile = PluginBeside();
    const std::wstring dateSource = pluginFile.empty()
                                        ? L"the release's time stamp: no gen_quindle.dll beside lngcheck.exe"
                                        : L"the last-write time of " + pluginFile;

    SetUnhandledExceptionFilter(ReportFault);
    for (currentFile = 0; currentFile < files.size(); ++currentFile) {
        const std::wstring& file = files[currentFile];
        const ModuleReport report = CheckModuleFile(file, pluginFile);
        PrintShown(report, dateSource);
        for (const Finding& finding : report.findings) {
            Print(std::wstring(finding.severity == Severity::error ? L"error: " : L"warning: ") + finding.where +
                  L": " + finding.what + L", so " + finding.effect);
        }
        Print(Verdict(file, report));
        exitCode = std::max(exitCode, ExitCodeOf(report));
    }
    return exitCode;
}
