/*
 * Runs the checker as a child process, gathers its piped output as lines, and locates the shipped
 * translations. ShippedCodes splits a space-separated list into codes, and ShippedModule turns one
 * code into a path relative to the test program's directory. The functions share no state.
 */
#include "checker_run.h"

#include "player_host.h"

CheckerRun RunChecker(const std::vector<std::wstring>& arguments, const std::wstring& program) {
    CheckerRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // If the pipe or the process cannot be created, the exit code stays 99 and there are no lines.
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + (program.empty() ? ProgramDirectory() + L"\\lngcheck.exe" : program) + L"\"";
    for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    // The parent's copy must go before reading, or ReadFile would never see the pipe end once the
    // child exits.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
        // Waiting comes after draining, since a child blocked on a full pipe would never exit.
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    // A trailing CRLF adds no empty line, and an unterminated last line still counts: "a\r\nb"
    // yields "a", then "b" from offset 3.
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find("\r\n", start);
        if (end == std::string::npos) end = output.size();
        run.lines.push_back(output.substr(start, end - start));
        start = end + 2;
    }
    return run;
}

std::string Utf8(const std::wstring& text) {
    // The size includes the terminating null: one two-byte character gives 3, hence a string of 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

std::vector<std::wstring> ShippedCodes() {
    std::vector<std::wstring> codes;
    const std::wstring all = SHIPPED_TRANSLATIONS;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(L' ', start);
        if (end == std::wstring::npos) end = all.size();
        codes.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return codes;
}

std::wstring ShippedModule(const std::wstring& code) {
    return ProgramDirectory() + L"\\..\\lang\\" + code + L"\\gen_quindle.lng";
}
