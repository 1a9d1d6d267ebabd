// The release's installer and uninstaller, run silently as a user, a script
// or a deployment tool would, and through the installer's own windows, into
// player folders of the test's own. The Wine prefix is the release tests' own
// (run_in_prefix.sh): an install writes the list of installed programs and
// the Windows folder, which no other test may see.
//   QUINDLE_RELEASE_DIR  the host path of the packed release (release/out)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "player_host.h"
#include "scoped.h"

// After the platform's own headers, which it needs.
#include <commctrl.h>

namespace {

constexpr wchar_t kUninstallList[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The entry of the first player folder; a second one's is kSecondEntry.
constexpr wchar_t kFirstEntry[] = L"gen_quindle";
constexpr wchar_t kSecondEntry[] = L"gen_quindle_2";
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

std::wstring WindowsDir() {
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    return windows;
}

std::wstring SystemDir() {
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    return system;
}

// The helper of an entry's quiet uninstall, in the Windows folder.
std::wstring HelperOf(const std::wstring& key) { return WindowsDir() + L"\\uninstall_" + key + L".exe"; }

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

// The temporary folder's contents.
std::vector<std::wstring> TempEntries() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    return Sorted(EntriesIn(temp));
}

// The Windows folder's files that the installer may have left: helpers.
std::vector<std::wstring> HelpersLeft() {
    std::vector<std::wstring> helpers;
    for (const std::wstring& name : EntriesIn(WindowsDir()))
        if (name.compare(0, 10, L"uninstall_") == 0) helpers.push_back(name);
    return Sorted(helpers);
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

std::wstring EntryPath(const std::wstring& key) { return std::wstring(kUninstallList) + L"\\" + key; }

bool EntryExists(const std::wstring& key = kFirstEntry) {
    HKEY entry = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, EntryPath(key).c_str(), 0, KEY_READ, &entry) != ERROR_SUCCESS) return false;
    RegCloseKey(entry);
    return true;
}

std::wstring EntryText(const wchar_t* name, const std::wstring& key = kFirstEntry) {
    wchar_t value[1024] = L"<missing>";
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, EntryPath(key).c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size);
    return value;
}

DWORD EntryNumber(const wchar_t* name, const std::wstring& key = kFirstEntry) {
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, EntryPath(key).c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

void SetEntryText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, EntryPath(key).c_str(), name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// The keys of the entries in the list of installed programs that bear the
// plug-in's name.
std::vector<std::wstring> PluginEntries() {
    HKEY list = nullptr;
    std::vector<std::wstring> keys;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallList, 0, KEY_READ, &list) != ERROR_SUCCESS) return keys;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        wchar_t value[256] = L"";
        DWORD size = sizeof(value);
        if (RegGetValueW(list, name, L"DisplayName", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS &&
            std::wstring(value) == L"Winamp Quindle Module")
            keys.push_back(name);
    }
    RegCloseKey(list);
    return Sorted(keys);
}

void RemovePluginEntries() {
    for (const std::wstring& key : PluginEntries()) RegDeleteKeyW(HKEY_LOCAL_MACHINE, EntryPath(key).c_str());
    for (const std::wstring& helper : HelpersLeft()) DeleteFileW((WindowsDir() + L"\\" + helper).c_str());
}

// A program started into a job of its own, so that whatever it starts can be
// waited for, and ended should a case give up on it.
class Program {
public:
    explicit Program(std::wstring commandLine) : commandLine_(std::move(commandLine)) {
        job_.reset(CreateJobObjectW(nullptr, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        std::wstring line = commandLine_;
        if (!job_ || !CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                     nullptr, &startup, &process)) {
            ADD_FAILURE() << "cannot start: " << WideToAnsi(commandLine_);
            return;
        }
        process_.reset(process.hProcess);
        ScopedHandle thread(process.hThread);
        AssignProcessToJobObject(job_.get(), process.hProcess);
        ResumeThread(process.hThread);
        id_ = process.dwProcessId;
    }
    ~Program() {
        if (job_) TerminateJobObject(job_.get(), 1);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.get(); }
    // The program's exit code; 0xFFFFFFFF when it did not end within 60 s.
    DWORD WaitForExit() {
        DWORD code = 0xFFFFFFFF;
        if (!process_ || WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "still running after 60 s: " << WideToAnsi(commandLine_);
            return code;
        }
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }
    // Processes of the job that still run.
    DWORD Running() const {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &accounting,
                                  sizeof(accounting), nullptr);
        return accounting.ActiveProcesses;
    }
    void WaitForTheRest() {
        for (int i = 0; i < 600 && Running() > 0; ++i) Sleep(100);
        if (Running() > 0) ADD_FAILURE() << "a process it started still runs after 60 s: " << WideToAnsi(commandLine_);
    }

private:
    std::wstring commandLine_;
    ScopedHandle job_, process_;
    DWORD id_ = 0;
};

// What a command line did: its exit code, and whether a process it had
// started still ran when it ended (as an uninstaller that goes on from a copy
// of itself does).
struct Outcome {
    DWORD code;
    bool leftRunning;
};

// Runs a command line and waits for it, then for every process it started.
Outcome RunCommand(const std::wstring& commandLine) {
    Program program(commandLine);
    const DWORD code = program.WaitForExit();
    const bool leftRunning = program.Running() > 0;
    program.WaitForTheRest();
    return {code, leftRunning};
}

DWORD RunAndWait(const std::wstring& commandLine) { return RunCommand(commandLine).code; }

// A silent install; `switches` end with the folder's /D=.
DWORD InstallWith(const std::wstring& switches) { return RunAndWait(L"\"" + InstallerPath() + L"\" /S " + switches); }

DWORD Install(const std::wstring& folder) {
    // /D= comes last and takes the rest of the line, spaces included.
    return InstallWith(L"/D=" + folder);
}

// The two ways a deployment tool runs an entry's quiet command.
enum class Way { AsItStands, ThroughCmd };

std::wstring CommandFor(Way way, const std::wstring& value) {
    return way == Way::AsItStands ? value : L"cmd.exe /c " + value;
}

// The quiet uninstall command an entry holds: it names the entry, never the
// player's folder.
std::wstring QuietUninstallCommand(const std::wstring& key) {
    return SystemDir() + L"\\cmd.exe /d /c \"" + HelperOf(key) + L" " + key + L" & if not errorlevel 1 del " +
           HelperOf(key) + L"\"";
}

// The host path of a file or folder under the prefix.
std::wstring UnixPathOf(const std::wstring& path) {
    using Converter = char*(CDECL*)(LPCWSTR);
    static const auto convert = reinterpret_cast<Converter>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return std::wstring();
    char* unix = convert(path.c_str());
    if (!unix) return std::wstring();
    std::wstring result(unix, unix + lstrlenA(unix));
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

constexpr wchar_t kProbe[] = L"\\quindle-probe.tmp";

// Whether a new file can be made in the folder; the probe goes again at once.
bool CanWriteInto(const std::wstring& folder) {
    const std::wstring probe = folder + kProbe;
    const ScopedHandle file(ScopedFileHandle(
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr)));
    return file != nullptr;
}

// A folder that nothing may change while this lives, not even its owner
// (chattr +i: root ignores modes), and that is writable again afterwards,
// however the case ends short of a crash (run_in_prefix.sh undoes it after a
// crash). Wine's start /unix runs the host's chattr and does not wait for it,
// so the host's shell leaves a mark beside the folder once chattr is done:
// probing the folder meanwhile could leave a probe behind in it, made just
// before it became unwritable. The host path must hold no blank or quote.
class Unwritable {
public:
    explicit Unwritable(std::wstring folder) : folder_(std::move(folder)), unix_(UnixPathOf(folder_)) {
        if (unix_.empty() || unix_.find_first_of(L" '") != std::wstring::npos) return;
        made_ = Chattr(L"+i") && !CanWriteInto(folder_);
    }
    ~Unwritable() {
        if (made_) Chattr(L"-i");
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool Made() const { return made_; }

private:
    // Whether chattr ran to its end within ten seconds.
    bool Chattr(const wchar_t* change) const {
        const std::wstring mark = folder_ + L".chattr-done";
        DeleteFileW(mark.c_str());
        RunAndWait(L"start.exe /unix /bin/sh -c \"chattr " + std::wstring(change) + L" '" + unix_ +
                   L"' && touch '" + unix_ + L".chattr-done'\"");
        bool done = false;
        for (int i = 0; i < 100 && !(done = GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES); ++i)
            Sleep(100);
        DeleteFileW(mark.c_str());
        return done;
    }

    std::wstring folder_, unix_;
    bool made_ = false;
};

class Installer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(InstallerPath().empty()) << "no installer in QUINDLE_RELEASE_DIR";
        // One list of installed programs for all cases: each starts without the entries.
        RemovePluginEntries();
        player_ = folder_ / L"Winamp Player";
        plugins_ = player_ + L"\\Plugins";
        ASSERT_TRUE(CreateDirectoryW(player_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(plugins_.c_str(), nullptr));
        // A copy of the uninstaller that a failed case left would hide one
        // that this case leaves: the installer system may name it alike.
        wchar_t temp[MAX_PATH] = L"";
        GetTempPathW(MAX_PATH, temp);
        for (const std::wstring& name : EntriesIn(temp))
            if (name.compare(0, 4, L"~nsu") == 0) RemoveTree(temp + name);
        tempBefore_ = TempEntries();
    }
    void TearDown() override { RemovePluginEntries(); }
    // A player folder of the case's own, with its Plugins folder.
    std::wstring MakePlayer(const std::wstring& name) const {
        const std::wstring folder = folder_ / name;
        EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        EXPECT_TRUE(CreateDirectoryW((folder + L"\\Plugins").c_str(), nullptr));
        return folder;
    }
    std::wstring Plugin() const { return plugins_ + L"\\gen_quindle.dll"; }
    std::wstring Uninstaller() const { return plugins_ + L"\\" + kUninstaller; }
    std::wstring ReleasePlugin() const { return ReleaseDir() + L"\\gen_quindle.dll"; }
    // The entry as an install into `player` writes it.
    void ExpectEntry(const std::wstring& key, const std::wstring& player) const {
        const std::wstring plugins = player + L"\\Plugins";
        EXPECT_EQ(EntryText(L"DisplayName", key), L"Winamp Quindle Module");
        EXPECT_EQ(EntryText(L"DisplayVersion", key), FileVersionOf(ReleasePlugin()));
        EXPECT_EQ(EntryText(L"Publisher", key), L"The Quindle developers");
        EXPECT_EQ(EntryText(L"InstallLocation", key), player);
        EXPECT_EQ(EntryText(L"UninstallString", key), L"\"" + plugins + L"\\" + kUninstaller + L"\"");
        EXPECT_EQ(EntryText(L"QuietUninstallString", key), QuietUninstallCommand(key));
        EXPECT_EQ(EntryText(L"DisplayIcon", key), plugins + L"\\gen_quindle.dll,0");
        EXPECT_EQ(EntryNumber(L"EstimatedSize", key),
                  (FileSize(plugins + L"\\gen_quindle.dll") + FileSize(plugins + L"\\" + kUninstaller) +
                   FileSize(HelperOf(key)) + 1023) / 1024);
        EXPECT_EQ(EntryNumber(L"NoModify", key), 1u);
        EXPECT_EQ(EntryNumber(L"NoRepair", key), 1u);
    }
    void ExpectTempAsBefore() const {
        EXPECT_EQ(TempEntries(), tempBefore_) << "the temporary folder holds other files than before";
    }

    TempDirectory folder_;
    std::wstring player_, plugins_;
    std::vector<std::wstring> tempBefore_;
};

TEST_F(Installer, SilentInstallPutsThePluginUninstallerHelperAndEntry) {
    ASSERT_EQ(Install(player_), 0u);

    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_EQ(EntriesIn(player_), std::vector<std::wstring>{L"Plugins"});
    EXPECT_TRUE(Bytes(Plugin()) == Bytes(ReleasePlugin())) << "the installed DLL differs from the release's";
    // The dialog shows the file's time as the build date.
    EXPECT_TRUE(SameTime(LastWriteTime(Plugin()), LastWriteTime(ReleasePlugin())))
        << "the installed DLL does not keep the release's file time";
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{L"uninstall_gen_quindle.exe"});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
    ExpectEntry(kFirstEntry, player_);
    ExpectTempAsBefore();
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
    // The Plugins folder itself is refused as well.
    EXPECT_EQ(Install(plugins_), kGaveUp);
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
}

// A drive holds no player folder: C:\Plugins would be the player's Plugins
// folder, and the entry could not name the drive as a folder (C: is the
// drive's current folder).
TEST_F(Installer, RefusesAWholeDrive) {
    const std::wstring drivePlugins = L"C:\\Plugins";
    // The prefix is the tests' own: a folder left by a run that was cut short goes.
    RemoveTree(drivePlugins);
    ASSERT_TRUE(CreateDirectoryW(drivePlugins.c_str(), nullptr));

    EXPECT_EQ(Install(L"C:\\"), kGaveUp);
    EXPECT_EQ(Install(L"C:\\\\"), kGaveUp);

    EXPECT_EQ(EntriesIn(drivePlugins), std::vector<std::wstring>{});
    RemoveDirectoryW(drivePlugins.c_str());
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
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
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});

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
        EXPECT_EQ(RunAndWait(EntryText(L"QuietUninstallString")), kGaveUp);
    }
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_TRUE(SameTime(before, LastWriteTime(Plugin())));
    EXPECT_TRUE(EntryExists());
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{L"uninstall_gen_quindle.exe"});
}

// A Plugins folder that cannot be written (read-only, or the user may not
// change it): a silent install ends with exit code 2, having changed nothing,
// an earlier install included.
TEST_F(Installer, GivesUpOnAPluginsFolderItCannotWrite) {
    // A host path without blanks, for chattr.
    player_ = MakePlayer(L"LockedPlayer");
    plugins_ = player_ + L"\\Plugins";
    {
        const Unwritable locked(plugins_);
        ASSERT_TRUE(locked.Made()) << "chattr +i failed";
        EXPECT_EQ(Install(player_), kGaveUp);
    }
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});

    ASSERT_EQ(Install(player_), 0u);
    const FILETIME pluginTime = LastWriteTime(Plugin()), uninstallerTime = LastWriteTime(Uninstaller());
    const std::string uninstaller = Bytes(Uninstaller());
    const std::wstring quiet = EntryText(L"QuietUninstallString");
    {
        const Unwritable locked(plugins_);
        ASSERT_TRUE(locked.Made()) << "chattr +i failed";
        EXPECT_EQ(Install(player_), kGaveUp);
    }
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_TRUE(SameTime(LastWriteTime(Plugin()), pluginTime));
    EXPECT_TRUE(SameTime(LastWriteTime(Uninstaller()), uninstallerTime));
    EXPECT_TRUE(Bytes(Uninstaller()) == uninstaller);
    EXPECT_EQ(EntryText(L"QuietUninstallString"), quiet);
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{L"uninstall_gen_quindle.exe"});
    ExpectTempAsBefore();
}

TEST_F(Installer, InstallingAgainKeepsOneEntry) {
    ASSERT_EQ(Install(player_), 0u);
    ASSERT_EQ(Install(player_), 0u);

    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    ExpectEntry(kFirstEntry, player_);
}

// The entry the release before wrote, under the one fixed key, its folder as
// the user gave it: the new installer takes it over, and its quiet command
// then removes all.
TEST_F(Installer, TakesOverTheEntryOfTheReleaseBefore) {
    ASSERT_TRUE(WriteFileBytes(Plugin(), "MZ the release before's DLL"));
    ASSERT_TRUE(WriteFileBytes(Uninstaller(), "MZ the release before's uninstaller"));
    SetEntryText(kFirstEntry, L"DisplayName", L"Winamp Quindle Module");
    SetEntryText(kFirstEntry, L"InstallLocation", folder_.Path() + L"\\\\Winamp Player\\");
    SetEntryText(kFirstEntry, L"UninstallString", L"\"" + Uninstaller() + L"\"");
    SetEntryText(kFirstEntry, L"QuietUninstallString",
                 L"\"" + SystemDir() + L"\\cmd.exe\" /d /c start \"\" /wait \"" + Uninstaller() + L"\" /S _?=" +
                     plugins_ + L"& if not errorlevel 1 del \"" + Uninstaller() + L"\"");

    ASSERT_EQ(Install(player_), 0u);

    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
    ExpectEntry(kFirstEntry, player_);
    EXPECT_TRUE(Bytes(Plugin()) == Bytes(ReleasePlugin()));
    EXPECT_EQ(RunAndWait(EntryText(L"QuietUninstallString")), 0u);
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
}

// Two players on one machine: each keeps an entry of its own, and each
// uninstall removes its own copy and entry only, from the list of installed
// programs (the uninstaller alone, which goes on from a copy of itself in the
// temporary folder) and by the quiet command.
TEST_F(Installer, TwoPlayersKeepAnEntryEachAndUninstallTheirOwn) {
    const std::wstring other = MakePlayer(L"Other Player");
    ASSERT_EQ(Install(player_), 0u);
    ASSERT_EQ(Install(other), 0u);

    EXPECT_EQ(PluginEntries(), Sorted({kFirstEntry, kSecondEntry}));
    ExpectEntry(kFirstEntry, player_);
    ExpectEntry(kSecondEntry, other);
    EXPECT_EQ(HelpersLeft(), Sorted({L"uninstall_gen_quindle.exe", L"uninstall_gen_quindle_2.exe"}));

    // RunAndWait waits for the uninstaller's copy too.
    EXPECT_EQ(RunAndWait(EntryText(L"UninstallString") + L" /S"), 0u);

    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kSecondEntry});
    ExpectEntry(kSecondEntry, other);
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{L"uninstall_gen_quindle_2.exe"});
    ExpectTempAsBefore();

    EXPECT_EQ(RunAndWait(EntryText(L"QuietUninstallString", kSecondEntry)), 0u);
    EXPECT_EQ(EntriesIn(other + L"\\Plugins"), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
    ExpectTempAsBefore();
}

// The quiet command in player folders whose names hold what the command
// interpreter reads as its own (& ^ and the parentheses of "Program Files
// (x86)", a set variable between %, !) and letters beyond ASCII, run both
// ways a deployment tool runs it.
struct QuietCase {
    const char* name;
    const wchar_t* folder;
    Way way;
};

void PrintTo(const QuietCase& each, std::ostream* out) { *out << each.name; }

class QuietUninstall : public Installer, public testing::WithParamInterface<QuietCase> {
protected:
    void SetUp() override {
        Installer::SetUp();
        // The interpreter would put this in place of %OS% in a command that named the folder.
        SetEnvironmentVariableW(L"OS", L"Windows_NT");
    }
};

TEST_P(QuietUninstall, WaitsRemovesWhatItInstalledAndKeepsTheSettings) {
    const QuietCase& each = GetParam();
    const std::wstring folder = MakePlayer(each.folder), plugins = folder + L"\\Plugins";
    ASSERT_EQ(Install(folder), 0u);
    ExpectEntry(kFirstEntry, folder);
    // The player's settings directory can be its install folder.
    const std::string settings = "[gen_quindle_config]\r\nEnableQuindle=1\r\nTimerValue=10\r\n";
    ASSERT_TRUE(WriteFileBytes(plugins + L"\\gen_quindle.ini", settings));
    ASSERT_TRUE(WriteFileBytes(plugins + L"\\gen_other.dll", "another plug-in"));

    const Outcome outcome = RunCommand(CommandFor(each.way, EntryText(L"QuietUninstallString")));

    EXPECT_EQ(outcome.code, 0u);
    EXPECT_FALSE(outcome.leftRunning) << "the command returned before the uninstall was done";
    EXPECT_EQ(Sorted(EntriesIn(plugins)), Sorted({L"gen_other.dll", L"gen_quindle.ini"}));
    EXPECT_EQ(Bytes(plugins + L"\\gen_quindle.ini"), settings);
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
    ExpectTempAsBefore();
}

const QuietCase kQuietCases[] = {
    {"PlainAsItStands", L"Plain Player", Way::AsItStands},
    {"PlainThroughCmd", L"Plain Player", Way::ThroughCmd},
    {"AmpersandCaretParenthesesAsItStands", L"Tom & Jerry ^ Player (x86)", Way::AsItStands},
    {"AmpersandCaretParenthesesThroughCmd", L"Tom & Jerry ^ Player (x86)", Way::ThroughCmd},
    {"PercentAsItStands", L"Win%OS%amp", Way::AsItStands},
    {"PercentThroughCmd", L"Win%OS%amp", Way::ThroughCmd},
    {"BangAsItStands", L"Bang! Player", Way::AsItStands},
    {"BangThroughCmd", L"Bang! Player", Way::ThroughCmd},
    {"BeyondAsciiAsItStands", L"M\u00fcller \u00c6\u00f8 \u0416 Player", Way::AsItStands},
    {"BeyondAsciiThroughCmd", L"M\u00fcller \u00c6\u00f8 \u0416 Player", Way::ThroughCmd},
};
INSTANTIATE_TEST_SUITE_P(Folder, QuietUninstall, testing::ValuesIn(kQuietCases),
                         [](const testing::TestParamInfo<QuietCase>& each) { return std::string(each.param.name); });

TEST_F(Installer, QuietUninstallOfAHeldPluginSaysSoAndLeavesEverything) {
    const std::wstring folder = MakePlayer(L"Tom & Jerry ^ Player (x86)"), plugin = folder + L"\\Plugins\\gen_quindle.dll";
    ASSERT_EQ(Install(folder), 0u);
    for (Way way : {Way::AsItStands, Way::ThroughCmd}) {
        SCOPED_TRACE(way == Way::AsItStands ? "as it stands" : "through cmd /c");
        Outcome outcome{};
        {
            ScopedHandle holder(ScopedFileHandle(
                CreateFileW(plugin.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
            ASSERT_TRUE(holder);
            outcome = RunCommand(CommandFor(way, EntryText(L"QuietUninstallString")));
        }
        EXPECT_EQ(outcome.code, kGaveUp);
        EXPECT_FALSE(outcome.leftRunning);
        EXPECT_EQ(Sorted(EntriesIn(folder + L"\\Plugins")), Sorted({L"gen_quindle.dll", kUninstaller}));
        EXPECT_TRUE(Bytes(plugin) == Bytes(ReleasePlugin()));
        EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
        EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{L"uninstall_gen_quindle.exe"});
    }
    ExpectTempAsBefore();
}

// An entry whose helper or uninstaller is gone: the quiet command says so
// with exit code 1 and leaves the entry.
TEST_F(Installer, QuietUninstallWithoutItsUninstallerSaysSo) {
    ASSERT_EQ(Install(player_), 0u);
    ASSERT_TRUE(DeleteFileW(Uninstaller().c_str()));

    EXPECT_EQ(RunAndWait(EntryText(L"QuietUninstallString")), 1u);

    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{L"gen_quindle.dll"});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
}

// The folder of a silent install as a user or a tool may write it: taken in
// its one form (full, without . or .., doubled or closing backslashes), or
// refused with exit code 2. A refused one leaves nothing anywhere, and none
// lands in the proposed folder, made here to hold Plugins as a player's
// folder does.
struct FolderForm {
    const char* name;
    std::wstring (*switchFor)(const TempDirectory& parent);
    DWORD code;
};

void PrintTo(const FolderForm& form, std::ostream* out) { *out << form.name; }

class InstallerFolderForm : public Installer, public testing::WithParamInterface<FolderForm> {
protected:
    void SetUp() override {
        Installer::SetUp();
        wchar_t programFiles[MAX_PATH] = L"";
        ASSERT_NE(GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH), 0u);
        proposed_ = std::wstring(programFiles) + L"\\Winamp";
        // The prefix is the tests' own: a folder left by a run that was cut short goes.
        RemoveTree(proposed_);
        ASSERT_TRUE(CreateDirectoryW(proposed_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((proposed_ + L"\\Plugins").c_str(), nullptr));
    }
    void TearDown() override {
        if (!proposed_.empty()) RemoveTree(proposed_);
        Installer::TearDown();
    }
    std::wstring proposed_;
};

TEST_P(InstallerFolderForm, IsTakenInItsOneFormOrRefused) {
    const FolderForm& form = GetParam();

    EXPECT_EQ(InstallWith(form.switchFor(folder_)), form.code);

    EXPECT_EQ(EntriesIn(proposed_ + L"\\Plugins"), std::vector<std::wstring>{});
    if (form.code == 0) {
        EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
        ExpectEntry(kFirstEntry, player_);
    } else {
        EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
        EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    }
}

const FolderForm kFolderForms[] = {
    {"Unquoted", [](const TempDirectory& d) { return L"/D=" + (d / L"Winamp Player"); }, 0},
    {"QuotedFolder", [](const TempDirectory& d) { return L"/D=\"" + (d / L"Winamp Player") + L"\""; }, 0},
    // As most tools quote an argument that holds a space.
    {"QuotedSwitch", [](const TempDirectory& d) { return L"\"/D=" + (d / L"Winamp Player") + L"\""; }, 0},
    {"LowerCaseClosingBackslashAndBlanks",
     [](const TempDirectory& d) { return L"/d=\"" + (d / L"Winamp Player") + L"\\\\\"  "; }, 0},
    {"DotDot",
     [](const TempDirectory& d) { return L"/D=" + d.Path() + L"\\Winamp Player\\..\\.\\Winamp Player"; }, 0},
    {"DoubledBackslashesAndSlashes",
     [](const TempDirectory& d) { return L"/D=" + d.Path() + L"\\\\Winamp Player/"; }, 0},
    {"QuoteNotClosed", [](const TempDirectory& d) { return L"/D=\"" + (d / L"Winamp Player"); }, kGaveUp},
    {"QuoteWithin", [](const TempDirectory& d) { return L"/D=\"" + (d / L"Winamp Player") + L"\"\\Plugins"; },
     kGaveUp},
    {"RelativeFolder", [](const TempDirectory&) { return std::wstring(L"/D=Winamp Player"); }, kGaveUp},
    {"NoFolder", [](const TempDirectory&) { return std::wstring(L"/D="); }, kGaveUp},
};
INSTANTIATE_TEST_SUITE_P(Switch, InstallerFolderForm, testing::ValuesIn(kFolderForms),
                         [](const testing::TestParamInfo<FolderForm>& each) { return std::string(each.param.name); });

// A folder given with .. or doubled backslashes is stored in its one form,
// and the uninstall from the list of installed programs finds its entry by
// that form: no entry is left behind.
TEST_F(Installer, UninstallFindsTheEntryOfAFolderGivenInAnotherForm) {
    for (const std::wstring& given : {player_ + L"\\..\\Winamp Player", folder_.Path() + L"\\\\Winamp Player\\\\"}) {
        SCOPED_TRACE(WideToAnsi(given));
        ASSERT_EQ(Install(given), 0u);
        ASSERT_EQ(EntryText(L"InstallLocation"), player_);

        EXPECT_EQ(RunAndWait(EntryText(L"UninstallString") + L" /S"), 0u);

        EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
        EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
        EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
    }
    ExpectTempAsBefore();
}

// The installer system reads only /S, in capitals and before /D=; any other
// way of asking for a silent run would open the windows and wait for a user.
// The installer ends such a run by itself, with exit code 2, writing nothing.
TEST_F(Installer, RefusesASilentSwitchTheInstallerSystemDoesNotRead) {
    for (const std::wstring& switches :
         {L"/s /D=" + player_, L"/D=" + player_ + L" /S", L"\"/D=" + player_ + L"\" /s", L"/D=\"" + player_ + L" /S\""}) {
        SCOPED_TRACE(WideToAnsi(switches));
        EXPECT_EQ(RunAndWait(L"\"" + InstallerPath() + L"\" " + switches), kGaveUp);
    }
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
}

// The installer's windows, driven as a user drives them: the buttons pressed,
// the folder typed, keys given to the folder tree.
struct WindowSearch {
    DWORD process;
    bool (*fits)(HWND);
    HWND found;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = L"";
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

struct ControlSearch {
    const wchar_t* className;
    int id;
    HWND found;
};

BOOL CALLBACK TakeControlThatFits(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<ControlSearch*>(data);
    if ((search->id != 0 && GetDlgCtrlID(child) != search->id) || ClassOf(child) != search->className ||
        !IsWindowVisible(child))
        return TRUE;
    search->found = child;
    return FALSE;
}

// A shown control among the window's descendants, by class and id (0: any).
HWND ControlOf(HWND window, const wchar_t* className, int id) {
    ControlSearch search{className, id, nullptr};
    EnumChildWindows(window, TakeControlThatFits, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK TakeWindowThatFits(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const bool ours = search->process != 0 ? owner == search->process : owner != GetCurrentProcessId();
    if (!ours || !IsWindowVisible(window) || !search->fits(window)) return TRUE;
    search->found = window;
    return FALSE;
}

// A shown top-level window of the process (0: of any other) that fits,
// waited for up to 20 s.
HWND WaitForWindow(DWORD process, bool (*fits)(HWND)) {
    for (int i = 0; i < 200; ++i) {
        WindowSearch search{process, fits, nullptr};
        EnumWindows(TakeWindowThatFits, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(100);
    }
    return nullptr;
}

// A control of the window, waited for up to 20 s (a page comes up after its button).
HWND WaitForControl(HWND window, const wchar_t* className, int id) {
    for (int i = 0; i < 200; ++i) {
        if (HWND control = ControlOf(window, className, id)) return control;
        Sleep(100);
    }
    return nullptr;
}

// The installer's own controls: the page buttons at the foot of its window,
// the folder field and Browse on the folder page.
constexpr int kNextButton = 1, kCancelButton = 2, kFolderField = 1019, kBrowseButton = 1001;
// The header's two lines, and on the folder page its text, the box around the
// field and the space the install takes.
constexpr int kHeaderTitle = 1037, kHeaderSubtitle = 1038, kPageText = 1006, kFolderBox = 1020,
              kSpaceRequired = 1023;
// A message box's text.
constexpr int kMessageText = 0xFFFF;

// The text of a tree item in another process, read through memory lent
// there for the message.
std::wstring TreeItemText(HANDLE process, HWND tree, HTREEITEM item) {
    struct Remote {
        TVITEMW item;
        wchar_t text[MAX_PATH];
    };
    void* remote = VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return L"<no memory>";
    Remote local{};
    local.item.mask = TVIF_TEXT;
    local.item.hItem = item;
    local.item.pszText = static_cast<Remote*>(remote)->text;
    local.item.cchTextMax = MAX_PATH;
    std::wstring text = L"<unreadable>";
    if (WriteProcessMemory(process, remote, &local, sizeof(local), nullptr) &&
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote, &local, sizeof(local), nullptr))
        text = local.text;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

HTREEITEM Selected(HWND tree) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The names of the selected item and its parent, as the tree shows them.
std::wstring SelectedAndParent(HANDLE process, HWND tree) {
    const HTREEITEM selected = Selected(tree);
    const auto parent = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(selected)));
    return TreeItemText(process, tree, parent) + L"\\" + TreeItemText(process, tree, selected);
}

// A message box the installer shows over its window: an owned dialog with a
// text and no folder tree.
bool IsMessageBox(HWND window) {
    return GetWindow(window, GW_OWNER) != nullptr && ControlOf(window, L"Static", kMessageText) != nullptr &&
           ControlOf(window, L"SysTreeView32", 0) == nullptr;
}

// The setup window as a user meets it, opened on its folder page once the
// page shows its proposed folder.
class SetupWindow {
public:
    SetupWindow() : setup_(L"\"" + InstallerPath() + L"\"") {
        // The setup window holds the page buttons; the folder dialog, a tree.
        window_ = WaitForWindow(setup_.Id(), [](HWND w) {
            return !IsMessageBox(w) && ControlOf(w, L"Button", kCancelButton) != nullptr;
        });
        if (!window_) return;
        // The license page: Next.
        Press(kNextButton);
        field_ = WaitForControl(window_, L"Edit", kFolderField);
        for (int i = 0; field_ && i < 100 && TextOf(field_).empty(); ++i) Sleep(100);
    }
    // Whether the folder page came up with a folder in its field.
    bool Open() const { return field_ && !TextOf(field_).empty(); }
    Program& Process() { return setup_; }
    HWND Window() const { return window_; }
    HWND Field() const { return field_; }
    std::wstring Text(int id) const { return TextOf(ControlOf(window_, L"Static", id)); }
    std::wstring Box() const { return TextOf(ControlOf(window_, L"Button", kFolderBox)); }
    void Press(int button) const { PostMessageW(ControlOf(window_, L"Button", button), BM_CLICK, 0, 0); }
    void Type(const std::wstring& folder) const {
        SendMessageW(field_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    }
    // The text of the message box that comes up, which `button` then closes;
    // "<no message>" when none comes.
    std::wstring AnswerMessage(int button) {
        const HWND box = WaitForWindow(setup_.Id(), IsMessageBox);
        if (!box) return L"<no message>";
        const std::wstring text = TextOf(ControlOf(box, L"Static", kMessageText));
        PostMessageW(ControlOf(box, L"Button", button), BM_CLICK, 0, 0);
        for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(100);
        return text;
    }
    // Waits until the install page has ended, then leaves it as a user does:
    // with Close after an install, with Cancel after one that gave up (Close
    // stays grey then); the installer's exit code.
    DWORD Close() {
        const HWND next = ControlOf(window_, L"Button", kNextButton), cancel = ControlOf(window_, L"Button", kCancelButton);
        bool done = false;
        for (int i = 0; i < 300 && !done; ++i) {
            Sleep(100);
            done = ControlOf(window_, L"msctls_progress32", 0) != nullptr &&
                   IsWindowEnabled(next) != IsWindowEnabled(cancel) && !WaitForWindowNow(IsMessageBox);
        }
        if (!done) ADD_FAILURE() << "the install page did not end";
        closingTitle_ = Text(kHeaderTitle);
        PostMessageW(IsWindowEnabled(next) ? next : cancel, BM_CLICK, 0, 0);
        return setup_.WaitForExit();
    }
    // The header's title as the install page ended.
    const std::wstring& ClosingTitle() const { return closingTitle_; }

private:
    bool WaitForWindowNow(bool (*fits)(HWND)) const {
        WindowSearch search{setup_.Id(), fits, nullptr};
        EnumWindows(TakeWindowThatFits, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }

    Program setup_;
    HWND window_ = nullptr, field_ = nullptr;
    std::wstring closingTitle_;
};

// A folder made for a case and removed with its contents after it.
struct OwnFolder {
    explicit OwnFolder(std::wstring p) : path(std::move(p)) { CreateDirectoryW(path.c_str(), nullptr); }
    ~OwnFolder() { RemoveTree(path); }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    std::wstring path;
};

TEST_F(Installer, BrowseGivesTheFolderChosenAndInstallPutsThePluginThere) {
    // A player folder at the top of the drive: the platform's folder tree
    // under the temporary folder (inside the user's profile) does not always
    // open at the folder given.
    const OwnFolder root(L"C:\\quindle-browse-" + std::to_wstring(GetCurrentProcessId()));
    const std::wstring player = root.path + L"\\Player", plugins = player + L"\\Plugins";
    ASSERT_TRUE(CreateDirectoryW(player.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(plugins.c_str(), nullptr));

    SetupWindow setup;
    ASSERT_TRUE(setup.Open()) << "no folder page";
    // The user is in the player's Plugins folder, opens Browse, goes up one
    // level in the tree, to the player's folder, and presses OK.
    setup.Type(plugins);
    // Under Wine the folder dialog now and then opens at the desktop instead
    // of the folder in the field; the user closes it and tries again.
    HANDLE process = setup.Process().Handle();
    HWND browse = nullptr, tree = nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        setup.Press(kBrowseButton);
        browse = WaitForWindow(setup.Process().Id(), [](HWND w) { return ControlOf(w, L"SysTreeView32", 0) != nullptr; });
        ASSERT_TRUE(browse) << "no folder dialog";
        tree = ControlOf(browse, L"SysTreeView32", 0);
        for (int i = 0; i < 30 && SelectedAndParent(process, tree) != L"Player\\Plugins"; ++i) Sleep(100);
        if (SelectedAndParent(process, tree) == L"Player\\Plugins") break;
        PostMessageW(ControlOf(browse, L"Button", IDCANCEL), BM_CLICK, 0, 0);
        for (int i = 0; i < 100 && IsWindow(browse); ++i) Sleep(100);
    }
    ASSERT_EQ(WideToAnsi(SelectedAndParent(process, tree)), "Player\\Plugins");
    PostMessageW(tree, WM_KEYDOWN, VK_LEFT, 0);
    PostMessageW(tree, WM_KEYUP, VK_LEFT, 0);
    for (int i = 0; i < 100 && SelectedAndParent(process, tree) == L"Player\\Plugins"; ++i) Sleep(100);
    ASSERT_EQ(WideToAnsi(TreeItemText(process, tree, Selected(tree))), "Player");
    PostMessageW(ControlOf(browse, L"Button", IDOK), BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && IsWindow(browse); ++i) Sleep(100);
    ASSERT_FALSE(IsWindow(browse)) << "the folder dialog stays open";

    // The page shows a folder with a closing backslash, which the install drops.
    ASSERT_EQ(WideToAnsi(TextOf(setup.Field())), WideToAnsi(player + L"\\"));

    setup.Press(kNextButton);
    EXPECT_EQ(setup.Close(), 0u);

    EXPECT_EQ(Sorted(EntriesIn(plugins)), Sorted({L"gen_quindle.dll", kUninstaller}));
    ExpectEntry(kFirstEntry, player);
}

// In the windows too, a Plugins folder that cannot be written stops the
// install: Retry and Cancel (never Ignore), and Cancel ends on "Installation
// Aborted" with exit code 2 and nothing written.
TEST_F(Installer, WindowsStopOnAPluginsFolderTheyCannotWrite) {
    // A host path without blanks, for chattr.
    player_ = MakePlayer(L"LockedPlayer");
    plugins_ = player_ + L"\\Plugins";
    const Unwritable locked(plugins_);
    ASSERT_TRUE(locked.Made()) << "chattr +i failed";
    SetupWindow setup;
    ASSERT_TRUE(setup.Open()) << "no folder page";
    setup.Type(player_);
    setup.Press(kNextButton);

    const std::wstring message = setup.AnswerMessage(IDRETRY);
    EXPECT_EQ(setup.AnswerMessage(IDCANCEL), message) << "Retry did not ask again";

    EXPECT_EQ(setup.Close(), kGaveUp);
    EXPECT_EQ(WideToAnsi(setup.ClosingTitle()), "Installation Aborted");
    EXPECT_EQ(WideToAnsi(message), WideToAnsi(L"Setup cannot write into the folder " + plugins_ +
                                             L": it is read-only, or you may not change it.\r\n\r\nNothing has "
                                             L"been changed. Press Retry to try again, or Cancel to stop."));
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{});
    EXPECT_EQ(HelpersLeft(), std::vector<std::wstring>{});
}

// The uninstaller's own windows, cancelled: its copy in the temporary folder
// goes as well, and everything stays.
TEST_F(Installer, CancelledUninstallLeavesNothingInTheTemporaryFolder) {
    ASSERT_EQ(Install(player_), 0u);
    {
        Program uninstall(L"\"" + Uninstaller() + L"\"");
        // Its copy in the temporary folder shows the windows.
        const HWND window = WaitForWindow(0, [](HWND w) {
            return !IsMessageBox(w) && ControlOf(w, L"Button", kCancelButton) != nullptr &&
                   ControlOf(w, L"Button", kNextButton) != nullptr;
        });
        ASSERT_TRUE(window) << "no uninstall window";
        PostMessageW(ControlOf(window, L"Button", kCancelButton), BM_CLICK, 0, 0);
        uninstall.WaitForTheRest();
    }
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_EQ(PluginEntries(), std::vector<std::wstring>{kFirstEntry});
    ExpectTempAsBefore();
}

// The folder page's texts and its refusals, in the user's language (the
// pages speak English or German): they ask for the player's folder, the one
// that holds Plugins, and say what is wrong with another.
struct PageTexts {
    const wchar_t* title;
    const wchar_t* subtitle;
    const wchar_t* text;
    const wchar_t* box;
    const wchar_t* browse;
    const wchar_t* spacePrefix;
    // Each with the folder in front (and for Plugins, its parent at the end).
    const wchar_t* missing;
    const wchar_t* noPlugins;
    const wchar_t* isPlugins;
};

const PageTexts kEnglish = {
    L"Choose the Player's Folder",
    L"Choose the folder the player is installed in: the one that holds its Plugins folder.",
    L"Setup copies Winamp Quindle Module (gen_quindle.dll) into the player's Plugins folder. Choose the player's "
    L"folder below: the one that holds its Plugins folder, not Plugins itself.",
    L"Player's folder",
    L"Select the player's folder, the one that holds its Plugins folder:",
    L"Space required: ",
    L" does not exist.\r\n\r\nChoose the folder the player is installed in.",
    L" holds no Plugins folder: it is not the player's folder.\r\n\r\nChoose the folder the player is installed in.",
    L" is the Plugins folder itself.\r\n\r\nChoose the player's folder, the one that holds it: ",
};

const PageTexts kGerman = {
    L"Ordner des Players w\u00e4hlen",
    L"W\u00e4hlen Sie den Ordner, in dem der Player installiert ist: den Ordner, der seinen Ordner Plugins "
    L"enth\u00e4lt.",
    L"Setup kopiert Winamp Quindle Module (gen_quindle.dll) in den Ordner Plugins des Players. W\u00e4hlen Sie "
    L"unten den Ordner des Players: den Ordner, der seinen Ordner Plugins enth\u00e4lt, nicht Plugins selbst.",
    L"Ordner des Players",
    L"W\u00e4hlen Sie den Ordner des Players, der seinen Ordner Plugins enth\u00e4lt:",
    L"Ben\u00f6tigter Speicher: ",
    L" ist nicht vorhanden.\r\n\r\nW\u00e4hlen Sie den Ordner, in dem der Player installiert ist.",
    L" enth\u00e4lt keinen Ordner Plugins und ist daher nicht der Ordner des Players.\r\n\r\nW\u00e4hlen Sie den "
    L"Ordner, in dem der Player installiert ist.",
    L" ist der Ordner Plugins selbst.\r\n\r\nW\u00e4hlen Sie den Ordner des Players, der ihn enth\u00e4lt: ",
};

// The statics of the folder dialog: its prompt among them.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM data) {
    if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(data) += TextOf(child) + L"|";
    return TRUE;
}

TEST_F(Installer, FolderPageAndRefusalsSpeakOfThePlayersFolder) {
    // The German run gives the locale (release.cmake); Wine takes the user's language from it.
    const char* locale = std::getenv("LC_ALL");
    const bool german = locale && std::string(locale).compare(0, 3, "de_") == 0;
    ASSERT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN, german) << "LC_ALL=" << (locale ? locale : "");
    const PageTexts& expected = german ? kGerman : kEnglish;
    const std::wstring missing = folder_ / L"missing folder";
    SetupWindow setup;
    ASSERT_TRUE(setup.Open()) << "no folder page";

    EXPECT_EQ(WideToAnsi(setup.Text(kHeaderTitle)), WideToAnsi(expected.title));
    EXPECT_EQ(WideToAnsi(setup.Text(kHeaderSubtitle)), WideToAnsi(expected.subtitle));
    EXPECT_EQ(WideToAnsi(setup.Text(kPageText)), WideToAnsi(expected.text));
    EXPECT_EQ(WideToAnsi(setup.Box()), WideToAnsi(expected.box));
    const std::wstring space = setup.Text(kSpaceRequired);

    setup.Press(kBrowseButton);
    const HWND browse =
        WaitForWindow(setup.Process().Id(), [](HWND w) { return ControlOf(w, L"SysTreeView32", 0) != nullptr; });
    ASSERT_TRUE(browse) << "no folder dialog";
    std::wstring statics;
    EnumChildWindows(browse, CollectStaticText, reinterpret_cast<LPARAM>(&statics));
    EXPECT_NE(statics.find(std::wstring(expected.browse) + L"|"), std::wstring::npos) << WideToAnsi(statics);
    PostMessageW(ControlOf(browse, L"Button", IDCANCEL), BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && IsWindow(browse); ++i) Sleep(100);

    // What a user may pick instead of the player's folder.
    const struct {
        std::wstring typed, message;
    } refused[] = {
        {missing, missing + expected.missing},
        {folder_.Path(), folder_.Path() + expected.noPlugins},
        {plugins_ + L"\\", plugins_ + expected.isPlugins + player_},
    };
    for (const auto& each : refused) {
        SCOPED_TRACE(WideToAnsi(each.typed));
        setup.Type(each.typed);
        setup.Press(kNextButton);
        EXPECT_EQ(WideToAnsi(setup.AnswerMessage(IDOK)), WideToAnsi(each.message));
        EXPECT_EQ(WideToAnsi(setup.Text(kHeaderTitle)), WideToAnsi(expected.title)) << "the page went on";
    }
    EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
    // A whole drive: the installer system keeps Next grey.
    setup.Type(L"C:\\");
    const HWND next = ControlOf(setup.Window(), L"Button", kNextButton);
    for (int i = 0; i < 50 && IsWindowEnabled(next); ++i) Sleep(100);
    EXPECT_FALSE(IsWindowEnabled(next)) << "Next can be pressed for C:\\";

    setup.Type(player_);
    setup.Press(kNextButton);
    EXPECT_EQ(setup.Close(), 0u);
    // The space told is what the install wrote, each file to the kilobyte above.
    const auto kilobytes = [](const std::wstring& file) { return (FileSize(file) + 1023) / 1024; };
    const DWORD written = kilobytes(Plugin()) + kilobytes(Uninstaller()) + kilobytes(HelperOf(kFirstEntry));
    EXPECT_EQ(WideToAnsi(space), WideToAnsi(expected.spacePrefix + std::to_wstring(written) + L".0 KB"));
}

}  // namespace
