// lngcheck FILE.lng...: says, for each language module, what the plug-in will
// make of it: one line per finding (error: or warning:), then a verdict line.
// Exit code 0 when no file has an error, 1 when one has, 2 when a file cannot
// be read at all.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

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

// The plug-in's reader stands before every read of a module; should reading
// one still fault, that file is reported, not the checker's crash, and the
// checker ends.
int fileCount = 0;
wchar_t** files = nullptr;
int currentFile = 0;

LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) noexcept {
    wchar_t code[16];
    swprintf(code, 16, L"0x%08lX", fault->ExceptionRecord->ExceptionCode);
    Print(std::wstring(L"error: file: reading it faulted (exception ") + code + L"), so it is damaged");
    Print(std::wstring(files[currentFile]) + L": damaged: not checked to the end");
    for (int i = currentFile + 1; i < fileCount; ++i) Print(std::wstring(files[i]) + L": not checked");
    TerminateProcess(GetCurrentProcess(), 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        WriteLine(GetStdHandle(STD_ERROR_HANDLE),
                  L"usage: lngcheck FILE.lng...\r\n"
                  L"Says what the Winamp Quindle plug-in will make of each language module.");
        return 2;
    }
    fileCount = argc;
    files = argv;
    SetUnhandledExceptionFilter(ReportFault);
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        currentFile = i;
        const ModuleReport report = CheckModuleFile(argv[i]);
        for (const Finding& finding : report.findings) {
            Print(std::wstring(finding.severity == Severity::error ? L"error: " : L"warning: ") + finding.where +
                  L": " + finding.what + L", so " + finding.effect);
        }
        Print(Verdict(argv[i], report));
        exitCode = std::max(exitCode, ExitCodeOf(report));
    }
    return exitCode;
}
