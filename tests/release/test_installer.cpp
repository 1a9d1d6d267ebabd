// The release's installer and uninstaller, run silently as a user, a script
// or a deployment tool would, and once through the installer's own windows,
// into player folders of the test's own. The Wine prefix is the release
// tests' own (run_in_prefix.sh): an install writes the list of installed
// programs, which no other test may see.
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

// The quiet uninstall command the entry holds for an install into `player`,
// whose Plugins folder stands after _?= as `escapedPlugins`.
std::wstring QuietUninstallCommand(const std::wstring& player, const std::wstring& escapedPlugins) {
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring uninstaller = L"\"" + player + L"\\Plugins\\" + kUninstaller + L"\"";
    return L"\"" + std::wstring(system) + L"\\cmd.exe\" /d /c start \"\" /wait " + uninstaller + L" /S _?=" +
           escapedPlugins + L"& if not errorlevel 1 del " + uninstaller;
}

// The copies of an uninstaller in the temporary folder (~nsu*.tmp).
std::vector<std::wstring> UninstallerCopies() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    std::vector<std::wstring> copies;
    for (const std::wstring& name : EntriesIn(temp))
        if (name.compare(0, 4, L"~nsu") == 0) copies.push_back(name);
    return Sorted(copies);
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
    EXPECT_EQ(EntryText(L"QuietUninstallString"), QuietUninstallCommand(player_, plugins_));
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
        EXPECT_EQ(RunAndWait(EntryText(L"QuietUninstallString")), kGaveUp);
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

TEST_F(Installer, QuietUninstallWaitsRemovesWhatItInstalledAndKeepsTheSettings) {
    // The second folder holds the characters a file name can have that the
    // command prompt reads as its own outside quotes, and the parentheses of
    // "Program Files (x86)".
    const struct {
        std::wstring name, escapedName;
    } players[] = {{L"Plain Player", L"Plain Player"},
                   {L"Tom & Jerry ^ Player (x86)", L"Tom ^& Jerry ^^ Player (x86)"}};
    for (const auto& player : players) {
        SCOPED_TRACE(WideToAnsi(player.name));
        const std::wstring folder = folder_ / player.name, plugins = folder + L"\\Plugins";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(plugins.c_str(), nullptr));
        ASSERT_EQ(Install(folder), 0u);
        EXPECT_EQ(EntryText(L"QuietUninstallString"),
                  QuietUninstallCommand(folder, (folder_ / player.escapedName) + L"\\Plugins"));
        // The player's settings directory can be its install folder.
        const std::string settings = "[gen_quindle_config]\r\nEnableQuindle=1\r\nTimerValue=10\r\n";
        ASSERT_TRUE(WriteFileBytes(plugins + L"\\gen_quindle.ini", settings));
        ASSERT_TRUE(WriteFileBytes(plugins + L"\\gen_other.dll", "another plug-in"));
        const std::vector<std::wstring> copiesBefore = UninstallerCopies();

        // As a deployment tool runs it from the list of installed programs.
        const Outcome outcome = RunCommand(EntryText(L"QuietUninstallString"));

        EXPECT_EQ(outcome.code, 0u);
        EXPECT_FALSE(outcome.leftRunning) << "the command returned before the uninstall was done";
        EXPECT_EQ(Sorted(EntriesIn(plugins)), Sorted({L"gen_other.dll", L"gen_quindle.ini"}));
        EXPECT_EQ(Bytes(plugins + L"\\gen_quindle.ini"), settings);
        EXPECT_FALSE(EntryExists());
        EXPECT_EQ(UninstallerCopies(), copiesBefore) << "a copy of the uninstaller is left in the temporary folder";
    }
}

TEST_F(Installer, QuietUninstallOfAHeldPluginSaysSoAndLeavesEverything) {
    ASSERT_EQ(Install(player_), 0u);
    Outcome outcome{};
    {
        ScopedHandle holder(ScopedFileHandle(
            CreateFileW(Plugin().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
        ASSERT_TRUE(holder);
        outcome = RunCommand(EntryText(L"QuietUninstallString"));
    }
    EXPECT_EQ(outcome.code, kGaveUp);
    EXPECT_FALSE(outcome.leftRunning);
    EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_TRUE(Bytes(Plugin()) == Bytes(ReleasePlugin()));
    EXPECT_TRUE(EntryExists());
}

// The uninstaller alone returns at once and goes on from a copy of itself:
// RunAndWait waits for that copy too.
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

// The folder of a silent install as a user or a tool may write it: taken as
// given, or refused with exit code 2. A refused one leaves nothing anywhere,
// and none lands in the proposed folder, made here to hold Plugins as a
// player's folder does.
struct FolderForm {
    const char* name;
    std::wstring (*switchFor)(const std::wstring& folder);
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
    }
    std::wstring proposed_;
};

TEST_P(InstallerFolderForm, IsTakenAsGivenOrRefused) {
    const FolderForm& form = GetParam();

    EXPECT_EQ(InstallWith(form.switchFor(player_)), form.code);

    EXPECT_EQ(EntriesIn(proposed_ + L"\\Plugins"), std::vector<std::wstring>{});
    if (form.code == 0) {
        EXPECT_EQ(Sorted(EntriesIn(plugins_)), Sorted({L"gen_quindle.dll", kUninstaller}));
        EXPECT_EQ(EntryText(L"InstallLocation"), player_);
        EXPECT_EQ(EntryText(L"UninstallString"), L"\"" + Uninstaller() + L"\"");
    } else {
        EXPECT_EQ(EntriesIn(plugins_), std::vector<std::wstring>{});
        EXPECT_FALSE(EntryExists());
    }
}

const FolderForm kFolderForms[] = {
    {"Unquoted", [](const std::wstring& f) { return L"/D=" + f; }, 0},
    {"QuotedFolder", [](const std::wstring& f) { return L"/D=\"" + f + L"\""; }, 0},
    // As most tools quote an argument that holds a space.
    {"QuotedSwitch", [](const std::wstring& f) { return L"\"/D=" + f + L"\""; }, 0},
    {"LowerCaseClosingBackslashAndBlanks", [](const std::wstring& f) { return L"/d=\"" + f + L"\\\\\"  "; }, 0},
    {"QuoteNotClosed", [](const std::wstring& f) { return L"/D=\"" + f; }, kGaveUp},
    {"QuoteWithin", [](const std::wstring& f) { return L"/D=\"" + f + L"\"\\Plugins"; }, kGaveUp},
    {"RelativeFolder", [](const std::wstring&) { return std::wstring(L"/D=Winamp Player"); }, kGaveUp},
    {"NoFolder", [](const std::wstring&) { return std::wstring(L"/D="); }, kGaveUp},
};
INSTANTIATE_TEST_SUITE_P(Switch, InstallerFolderForm, testing::ValuesIn(kFolderForms),
                         [](const testing::TestParamInfo<FolderForm>& each) { return std::string(each.param.name); });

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
    if (owner != search->process || !IsWindowVisible(window) || !search->fits(window)) return TRUE;
    search->found = window;
    return FALSE;
}

// A shown top-level window of the process that fits, waited for up to 20 s.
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

    Program setup(L"\"" + InstallerPath() + L"\"");
    // The setup window holds the page buttons; the folder dialog, a tree.
    const HWND window =
        WaitForWindow(setup.Id(), [](HWND w) { return ControlOf(w, L"Button", kCancelButton) != nullptr; });
    ASSERT_TRUE(window) << "no setup window";
    // The license page: Next.
    PostMessageW(ControlOf(window, L"Button", kNextButton), BM_CLICK, 0, 0);
    const HWND field = WaitForControl(window, L"Edit", kFolderField);
    ASSERT_TRUE(field) << "no folder page";

    // The user is in the player's Plugins folder, opens Browse, goes up one
    // level in the tree, to the player's folder, and presses OK.
    // Once the page has shown its proposed folder.
    for (int i = 0; i < 100 && TextOf(field).empty(); ++i) Sleep(100);
    ASSERT_FALSE(TextOf(field).empty());
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(plugins.c_str()));
    // Under Wine the folder dialog now and then opens at the desktop instead
    // of the folder in the field; the user closes it and tries again.
    HWND browse = nullptr, tree = nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        PostMessageW(ControlOf(window, L"Button", kBrowseButton), BM_CLICK, 0, 0);
        browse = WaitForWindow(setup.Id(), [](HWND w) { return ControlOf(w, L"SysTreeView32", 0) != nullptr; });
        ASSERT_TRUE(browse) << "no folder dialog";
        tree = ControlOf(browse, L"SysTreeView32", 0);
        for (int i = 0; i < 30 && SelectedAndParent(setup.Handle(), tree) != L"Player\\Plugins"; ++i) Sleep(100);
        if (SelectedAndParent(setup.Handle(), tree) == L"Player\\Plugins") break;
        PostMessageW(ControlOf(browse, L"Button", IDCANCEL), BM_CLICK, 0, 0);
        for (int i = 0; i < 100 && IsWindow(browse); ++i) Sleep(100);
    }
    ASSERT_EQ(WideToAnsi(SelectedAndParent(setup.Handle(), tree)), "Player\\Plugins");
    PostMessageW(tree, WM_KEYDOWN, VK_LEFT, 0);
    PostMessageW(tree, WM_KEYUP, VK_LEFT, 0);
    for (int i = 0; i < 100 && SelectedAndParent(setup.Handle(), tree) == L"Player\\Plugins"; ++i) Sleep(100);
    ASSERT_EQ(WideToAnsi(TreeItemText(setup.Handle(), tree, Selected(tree))), "Player");
    PostMessageW(ControlOf(browse, L"Button", IDOK), BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && IsWindow(browse); ++i) Sleep(100);
    ASSERT_FALSE(IsWindow(browse)) << "the folder dialog stays open";

    // The page shows a folder with a closing backslash, which the install drops.
    ASSERT_EQ(WideToAnsi(TextOf(field)), WideToAnsi(player + L"\\"));

    // Install, then Close once Cancel has gone grey and Close can be pressed.
    const HWND next = ControlOf(window, L"Button", kNextButton), cancel = ControlOf(window, L"Button", kCancelButton);
    PostMessageW(next, BM_CLICK, 0, 0);
    bool done = false;
    for (int i = 0; i < 300 && !done; ++i) {
        Sleep(100);
        done = PathExists(plugins + L"\\" + kUninstaller) && !IsWindowEnabled(cancel) && IsWindowEnabled(next);
    }
    ASSERT_TRUE(done) << "the install did not finish";
    PostMessageW(next, BM_CLICK, 0, 0);
    EXPECT_EQ(setup.WaitForExit(), 0u);

    EXPECT_EQ(Sorted(EntriesIn(plugins)), Sorted({L"gen_quindle.dll", kUninstaller}));
    EXPECT_EQ(EntryText(L"InstallLocation"), player);
    EXPECT_EQ(EntryText(L"UninstallString"), L"\"" + plugins + L"\\" + kUninstaller + L"\"");
}

}  // namespace
