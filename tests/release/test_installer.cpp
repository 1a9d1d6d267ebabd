// The release's installer and uninstaller, run silently as a user or a
// packager would, into player folders of the test's own. The Wine prefix is
// the release tests' own (run_in_prefix.sh): an install writes the list of
// installed programs, which no other test may see.
//   QUINDLE_RELEASE_DIR  the host path of the packed release (release/out)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "player_host.h"
#include "scoped.h"

namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\gen_quindle";
constexpr wchar_t kUninstallList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kUninstaller[] = L"gen_quindle_uninstall.exe";
// What the installer exits with when it gives up (a section's Abort).
constexpr DWORD kGaveUp = 2;

// A host path as this process sees it: Wine maps the host's root to Z:.
std::wstring HostPath(const char* path) {
    std::wstring result = L"Z:";
    for (const char* c = path; *c; ++c) result += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return result;
}

std::wstring ReleaseDir() {
    const char* dir = std::getenv("QUINDLE_RELEASE_DIR");
    return dir ? HostPath(dir) : std::wstring();
}

// The one installer of the release.
std::wstring InstallerPath() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((ReleaseDir() + L"\\gen_quindle-*-setup.exe").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::wstring();
    FindClose(search);
    return ReleaseDir() + L"\\" + found.cFileName;
}

FILETIME LastWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }

DWORD FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

std::string Bytes(const std::wstring& path) {
    std::string bytes;
    return ReadFileBytes(path, bytes) ? bytes : std::string("<unreadable>");
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The file version of a module's version resource, as a.b.c.d.
std::wstring FileVersionOf(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    std::vector<char> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return std::wstring();
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

bool EntryExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::wstring EntryText(const wchar_t* name) {
    wchar_t value[1024] = L"<missing>";
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

DWORD EntryNumber(const wchar_t* name) {
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

// Entries in the list of installed programs that bear the plug-in's name.
int EntriesNamed(const std::wstring& displayName) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallList, 0, KEY_READ, &list) != ERROR_SUCCESS) return -1;
    int count = 0;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        wchar_t value[256] = L"";
        DWORD size = sizeof(value);
        if (RegGetValueW(list, name, L"DisplayName", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS &&
            displayName == value)
            ++count;
    }
    RegCloseKey(list);
    return count;
}

// Runs a command line and waits for it and every process it starts (an
// uninstaller runs on from a copy of itself and returns at once); the exit
// code is the first process's.
DWORD RunAndWait(std::wstring commandLine) {
    ScopedHandle job(CreateJobObjectW(nullptr, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!job || !CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start: " << WideToAnsi(commandLine);
        return 0xFFFFFFFF;
    }
    ScopedHandle processHandle(process.hProcess), thread(process.hThread);
    AssignProcessToJobObject(job.get(), process.hProcess);
    ResumeThread(process.hThread);
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "still running after 60 s: " << WideToAnsi(commandLine);
        TerminateJobObject(job.get(), 1);
        return code;
    }
    GetExitCodeProcess(process.hProcess, &code);
    for (int i = 0; i < 600; ++i) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                  sizeof(accounting), nullptr);
        if (accounting.ActiveProcesses == 0) return code;
        Sleep(100);
    }
    ADD_FAILURE() << "a process it started still runs after 60 s: " << WideToAnsi(commandLine);
    TerminateJobObject(job.get(), 1);
    return code;
}

DWORD Install(const std::wstring& folder) {
    // /D= comes last and takes the rest of the line, spaces included.
    return RunAndWait(L"\"" + InstallerPath() + L"\" /S /D=" + folder);
}

class Installer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(InstallerPath().empty()) << "no installer in QUINDLE_RELEASE_DIR";
        // One list of installed programs for all cases: each starts without the entry.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
        player_ = folder_ / L"Winamp Player";
        plugins_ = player_ + L"\\Plugins";
        ASSERT_TRUE(CreateDirectoryW(player_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(plugins_.c_str(), nullptr));
    }
    std::wstring Plugin() const { return plugins_ + L"\\gen_quindle.dll"; }
    std::wstring Uninstaller() const { return plugins_ + L"\\" + kUninstaller; }
    std::wstring ReleasePlugin() const { return ReleaseDir() + L"\\gen_quindle.dll"; }

    TempDirectory folder_;
    std::wstring player_, plugins_;
};

TEST_F(Installer, SilentInstallPutsThePluginUninstallerAndEntry) {
    ASSERT_EQ(Install(player_), 0u);

    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_EQ(EntriesIn(player_), std::vector<std::wstring>{L"Plugins"});
    EXPECT_TRUE(Bytes(Plugin()) == Bytes(ReleasePlugin())) << "the installed DLL differs from the release's";
    // The dialog shows the file's time as the build date.
    EXPECT_TRUE(SameTime(LastWriteTime(Plugin()), LastWriteTime(ReleasePlugin())))
        << "the installed DLL does not keep the release's file time";

    const std::wstring uninstall = L"\"" + Uninstaller() + L"\"";
    EXPECT_EQ(EntryText(L"DisplayName"), L"Winamp Quindle Module");
    EXPECT_EQ(EntryText(L"DisplayVersion"), FileVersionOf(ReleasePlugin()));
    EXPECT_EQ(EntryText(L"Publisher"), L"The Quindle developers");
    EXPECT_EQ(EntryText(L"UninstallString"), uninstall);
    EXPECT_EQ(EntryText(L"QuietUninstallString"), uninstall + L" /S");
    EXPECT_EQ(EntryText(L"InstallLocation"), player_);
    EXPECT_EQ(EntryText(L"DisplayIcon"), Plugin() + L",0");
    EXPECT_EQ(EntryNumber(L"EstimatedSize"), (FileSize(Plugin()) + FileSize(Uninstaller()) + 1023) / 1024);
    EXPECT_EQ(EntryNumber(L"NoModify"), 1u);
    EXPECT_EQ(EntryNumber(L"NoRepair"), 1u);
}

TEST_F(Installer, RefusesAFolderWithoutPluginsAndWritesNothing) {
    const std::wstring empty = folder_ / L"empty folder", missing = folder_ / L"missing folder",
                       pluginsFile = folder_ / L"Plugins is a file";
    ASSERT_TRUE(CreateDirectoryW(empty.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(pluginsFile.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(pluginsFile + L"\\Plugins", "not a folder"));

    EXPECT_EQ(Install(empty), kGaveUp);
    EXPECT_EQ(EntriesIn(empty), std::vector<std::wstring>{});
    EXPECT_EQ(Install(missing), kGaveUp);
    EXPECT_FALSE(PathExists(missing));
    EXPECT_EQ(Install(pluginsFile), kGaveUp);
    EXPECT_EQ(EntriesIn(pluginsFile), std::vector<std::wstring>{L"Plugins"});
    EXPECT_EQ(Bytes(pluginsFile + L"\\Plugins"), "not a folder");
    EXPECT_FALSE(EntryExists());
}

TEST_F(Installer, LeavesAHeldPluginAsItWasThenReplacesItOnceFree) {
    const std::string old = "MZ an earlier gen_quindle.dll";
    ASSERT_TRUE(WriteFileBytes(Plugin(), old));
    {
        // The running player holds its plug-ins; this holder shares nothing.
        ScopedHandle holder(ScopedFileHandle(
            CreateFileW(Plugin().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
        ASSERT_TRUE(holder);

        EXPECT_EQ(Install(player_), kGaveUp);
    }
    EXPECT_EQ(Bytes(Plugin()), old);
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{L"gen_quindle.dll"});
    EXPECT_FALSE(EntryExists());

    ASSERT_EQ(Install(player_), 0u);
    EXPECT_TRUE(Bytes(Plugin()) == Bytes(ReleasePlugin())) << "the earlier copy was not replaced";
    EXPECT_TRUE(EntryExists());
}

TEST_F(Installer, LeavesAPluginThePlayerHasLoaded) {
    ASSERT_EQ(Install(player_), 0u);
    const FILETIME before = LastWriteTime(Plugin());
    {
        // As the player loads its plug-ins.
        ScopedModule loaded(LoadLibraryW(Plugin().c_str()));
        ASSERT_TRUE(loaded);

        EXPECT_EQ(Install(player_), kGaveUp);
        EXPECT_EQ(RunAndWait(L"\"" + Uninstaller() + L"\" /S _?=" + plugins_), kGaveUp);
    }
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_TRUE(SameTime(before, LastWriteTime(Plugin())));
    EXPECT_TRUE(EntryExists());
}

TEST_F(Installer, InstallingAgainKeepsOneEntry) {
    ASSERT_EQ(Install(player_), 0u);
    ASSERT_EQ(Install(player_), 0u);

    EXPECT_EQ(EntriesNamed(L"Winamp Quindle Module"), 1);
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_EQ(EntryText(L"InstallLocation"), player_);
}

TEST_F(Installer, SilentUninstallRemovesWhatItInstalledAndKeepsTheSettings) {
    ASSERT_EQ(Install(player_), 0u);
    // The player's settings directory can be its install folder.
    const std::string settings = "[gen_quindle_config]\r\nEnableQuindle=1\r\nTimerValue=10\r\n";
    ASSERT_TRUE(WriteFileBytes(plugins_ + L"\\gen_quindle.ini", settings));
    ASSERT_TRUE(WriteFileBytes(plugins_ + L"\\gen_other.dll", "another plug-in"));

    // As the list of installed programs runs it.
    EXPECT_EQ(RunAndWait(EntryText(L"QuietUninstallString")), 0u);

    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_other.dll", L"gen_quindle.ini"}));
    EXPECT_EQ(Bytes(plugins_ + L"\\gen_quindle.ini"), settings);
    EXPECT_FALSE(EntryExists());
}

TEST_F(Installer, UninstallLeavesAHeldPluginAndEverythingElse) {
    ASSERT_EQ(Install(player_), 0u);
    {
        ScopedHandle holder(ScopedFileHandle(
            CreateFileW(Plugin().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
        ASSERT_TRUE(holder);
        // _?= keeps the uninstaller in place, so that its exit code is its own.
        EXPECT_EQ(RunAndWait(L"\"" + Uninstaller() + L"\" /S _?=" + plugins_), kGaveUp);
    }
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_TRUE(Bytes(Plugin()) == Bytes(ReleasePlugin()));
    EXPECT_TRUE(EntryExists());
}

TEST_F(Installer, UninstallingAnOlderCopyKeepsTheEntryOfTheNewerOne) {
    const std::wstring other = folder_ / L"Other Player";
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((other + L"\\Plugins").c_str(), nullptr));
    ASSERT_EQ(Install(player_), 0u);
    ASSERT_EQ(Install(other), 0u);

    EXPECT_EQ(RunAndWait(L"\"" + Uninstaller() + L"\" /S"), 0u);

    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(EntryText(L"InstallLocation"), other);
    EXPECT_TRUE(PathExists(other + L"\\Plugins\\gen_quindle.dll"));
}

}  // namespace
