// The language module as the player meets it: looked up in the player's
// language directory at init, used for the dialog, freed at quit. The
// plug-in's calls of LoadLibraryExW, SetErrorMode, FreeLibrary and
// DialogBoxParamW are recorded (and the dialog is not run, but reported as
// closed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_path.h"
#include "import_hook.h"
#include "player_folder.h"
#include "player_host.h"

namespace {

struct TLoad {
    std::wstring path;
    DWORD flags;
    HMODULE result;
};

struct TDialogCall {
    HINSTANCE instance;
    ULONG_PTR templateId;
};

std::vector<TLoad> Loads;
std::vector<HMODULE> Frees;
std::vector<UINT> ErrorModes;
std::vector<TDialogCall> Dialogs;

using LoadLibraryExWProc = HMODULE(WINAPI*)(LPCWSTR, HANDLE, DWORD);
using FreeLibraryProc = BOOL(WINAPI*)(HMODULE);
using SetErrorModeProc = UINT(WINAPI*)(UINT);
LoadLibraryExWProc RealLoadLibraryExW;
FreeLibraryProc RealFreeLibrary;
SetErrorModeProc RealSetErrorMode;

HMODULE WINAPI RecordLoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags) {
    const HMODULE result = RealLoadLibraryExW(path, file, flags);
    Loads.push_back({path ? path : L"", flags, result});
    return result;
}

// The plug-in's own module is recorded but never freed: freed under its own
// running code it would crash the test instead of letting it say what it saw.
HMODULE PluginModule;

BOOL WINAPI RecordFreeLibrary(HMODULE module) {
    Frees.push_back(module);
    return module == PluginModule ? TRUE : RealFreeLibrary(module);
}

UINT WINAPI RecordSetErrorMode(UINT mode) {
    ErrorModes.push_back(mode);
    return RealSetErrorMode(mode);
}

INT_PTR WINAPI RecordDialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND, DLGPROC, LPARAM) {
    Dialogs.push_back({instance, reinterpret_cast<ULONG_PTR>(name)});
    return 0;
}

// The platform cannot build a translated dialog: -1, as DialogBoxParamW gives
// then; our own dialog is reported as closed.
INT_PTR WINAPI RefuseTranslatedDialog(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc,
                                      LPARAM param) {
    RecordDialogBoxParamW(instance, name, owner, proc, param);
    return instance == PluginModule ? 0 : -1;
}

template <typename Proc>
Proc Hook(HMODULE module, const char* dll, const char* function, Proc replacement) {
    return reinterpret_cast<Proc>(
        HookImport(module, dll, function, reinterpret_cast<void*>(replacement)));
}

std::wstring Fixture(const std::wstring& name) { return FixtureFolder(L"modules", name); }

bool IsMapped(HMODULE module) {
    MEMORY_BASIC_INFORMATION info = {};
    const auto base = reinterpret_cast<void*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR(0xFFFF));
    return VirtualQuery(base, &info, sizeof(info)) != 0 && info.State != MEM_FREE;
}

class LanguageModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.Loaded());
        PluginModule = plugin.module;
        Loads.clear();
        Frees.clear();
        ErrorModes.clear();
        Dialogs.clear();
        RealLoadLibraryExW = Hook(plugin.module, "kernel32.dll", "LoadLibraryExW", RecordLoadLibraryExW);
        RealFreeLibrary = Hook(plugin.module, "kernel32.dll", "FreeLibrary", RecordFreeLibrary);
        RealSetErrorMode = Hook(plugin.module, "kernel32.dll", "SetErrorMode", RecordSetErrorMode);
        ASSERT_NE(RealLoadLibraryExW, nullptr);
        ASSERT_NE(RealFreeLibrary, nullptr);
        ASSERT_NE(RealSetErrorMode, nullptr);
        ASSERT_NE(Hook(plugin.module, "user32.dll", "DialogBoxParamW", RecordDialogBoxParamW), nullptr);
        folder.Tell(host);
    }

    void AnswerDirectory(const std::wstring& directory) {
        host.languageDirectoryNull = false;
        host.languageDirectory = directory;
    }

    // init, config, quit; the dialog's template module is what config used.
    // `given` is the module handle the player writes into the record.
    HINSTANCE RunPlugin(HMODULE given = nullptr) {
        plugin.record->hwndParent = host.Window();
        plugin.record->hDllInstance = given ? given : plugin.module;
        plugin.record->init();
        plugin.Config();
        plugin.Quit();
        return Dialogs.size() == 1 ? Dialogs[0].instance : nullptr;
    }

    // The own resources come from the handle the player gave in the record.
    void ExpectOwnResourcesOnly(HMODULE given = nullptr) {
        EXPECT_TRUE(Loads.empty());
        EXPECT_TRUE(ErrorModes.empty());
        EXPECT_TRUE(Frees.empty());
        ASSERT_EQ(Dialogs.size(), 1u);
        EXPECT_EQ(Dialogs[0].instance, given ? given : plugin.module);
        EXPECT_EQ(Dialogs[0].templateId, 1u);
        // Our own module was not freed: the test's reference still holds it.
        EXPECT_EQ(GetModuleHandleW(LoadedPlugin::DefaultPath().c_str()), plugin.module);
    }

    PlayerFolder folder;
    PlayerHost host;
    LoadedPlugin plugin;
};

TEST_F(LanguageModule, PlayerWithItsOwnLanguagePackIsNotAskedForADirectory) {
    host.languagePackAnswer = 0x5A5A;
    AnswerDirectory(Fixture(L"de"));
    RunPlugin();
    const auto asked = host.RecordsOf(WM_WA_IPC, 621);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wParam, 1u);
    ExpectOwnResourcesOnly();
}

TEST_F(LanguageModule, TranslationServesTheDialogAndIsFreedOnceAtQuit) {
    for (const wchar_t* suffix : {L"", L"\\"}) {
        SCOPED_TRACE(suffix);
        Loads.clear();
        Frees.clear();
        ErrorModes.clear();
        Dialogs.clear();
        AnswerDirectory(Fixture(L"de") + suffix);
        plugin.Init(host.Window());
        ASSERT_EQ(Loads.size(), 1u);
        EXPECT_EQ(Loads[0].path, Fixture(L"de") + L"\\gen_quindle.lng");
        EXPECT_EQ(Loads[0].flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE));
        const HMODULE translation = Loads[0].result;
        ASSERT_NE(translation, nullptr);
        EXPECT_EQ(ErrorModes, (std::vector<UINT>{SEM_FAILCRITICALERRORS, 0}));

        plugin.Config();
        plugin.Config();
        ASSERT_EQ(Dialogs.size(), 2u);
        EXPECT_EQ(Dialogs[1].instance, translation);
        EXPECT_EQ(Dialogs[1].templateId, 1u);
        EXPECT_TRUE(IsMapped(translation));
        EXPECT_TRUE(Frees.empty());

        plugin.Quit();
        EXPECT_EQ(Frees, std::vector<HMODULE>{translation});
        EXPECT_FALSE(IsMapped(translation));
        // The plug-in itself is still loaded and still answers.
        EXPECT_EQ(GetModuleHandleW(LoadedPlugin::DefaultPath().c_str()), plugin.module);
    }
}

// A translation that passes every check but whose dialog the platform cannot
// build is given up in config, and our own dialog opens. Only the translation
// is freed, once; quit then frees nothing, above all not our own module,
// which the plug-in's handle now names.
TEST_F(LanguageModule, TranslationThePlatformRefusesIsFreedOnceAndNeverOurOwnModule) {
    ASSERT_NE(Hook(plugin.module, "user32.dll", "DialogBoxParamW", RefuseTranslatedDialog), nullptr);
    AnswerDirectory(Fixture(L"de"));
    plugin.Init(host.Window());
    ASSERT_EQ(Loads.size(), 1u);
    const HMODULE translation = Loads[0].result;
    ASSERT_NE(translation, nullptr);

    plugin.Config();
    ASSERT_EQ(Dialogs.size(), 2u);
    EXPECT_EQ(Dialogs[0].instance, translation);
    EXPECT_EQ(Dialogs[1].instance, plugin.module);
    EXPECT_EQ(Frees, std::vector<HMODULE>{translation});
    EXPECT_FALSE(IsMapped(translation));

    plugin.Config();  // ours from now on
    ASSERT_EQ(Dialogs.size(), 3u);
    EXPECT_EQ(Dialogs[2].instance, plugin.module);
    plugin.Quit();
    EXPECT_EQ(Frees, std::vector<HMODULE>{translation});
    EXPECT_EQ(GetModuleHandleW(LoadedPlugin::DefaultPath().c_str()), plugin.module);
}

TEST_F(LanguageModule, DoubledTrailingBackslashKeepsOneInThePath) {
    AnswerDirectory(Fixture(L"de") + L"\\\\");
    RunPlugin();
    ASSERT_EQ(Loads.size(), 1u);
    EXPECT_EQ(Loads[0].path, Fixture(L"de") + L"\\\\gen_quindle.lng");
    // The platform collapses the two backslashes, so the module is found; it
    // is freed like any other.
    EXPECT_EQ(Frees, std::vector<HMODULE>{Loads[0].result});
}

TEST_F(LanguageModule, NoFileToLoadMeansOwnResources) {
    // A relative lookup for an absent directory would end in "(null)\..."
    // or "\..." below the current directory; both hold a translation here.
    TempDirectory current;
    CreateDirectoryW((current / L"(null)").c_str(), nullptr);
    CopyFileW((Fixture(L"de") + L"\\gen_quindle.lng").c_str(),
              (current / L"(null)\\gen_quindle.lng").c_str(), FALSE);
    CopyFileW((Fixture(L"de") + L"\\gen_quindle.lng").c_str(), (current / L"gen_quindle.lng").c_str(),
              FALSE);
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(current.Path().c_str());

    TempDirectory empty;
    TempDirectory holder;
    CreateDirectoryW((holder / L"gen_quindle.lng").c_str(), nullptr);
    // A handle with the plug-in's resources other than the module's base: a
    // copy of its file, mapped as data.
    TempDirectory copy;
    ASSERT_TRUE(CopyFileW(LoadedPlugin::DefaultPath().c_str(), (copy / L"gen_quindle.dll").c_str(), FALSE));
    const HMODULE otherHandle =
        LoadLibraryExW((copy / L"gen_quindle.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(otherHandle, nullptr);
    ASSERT_NE(otherHandle, plugin.module);
    struct TCase {
        const char* name;
        bool nullAddress;
        std::wstring directory;
        HMODULE given;  // the handle the player writes into the record; null: the module's
    };
    const TCase cases[] = {
        {"null address", true, L"", nullptr},
        {"empty text", false, L"", nullptr},
        {"directory without the file", false, empty.Path(), nullptr},
        {"gen_quindle.lng is a directory", false, holder.Path(), nullptr},
        {"the player's handle is not the module's base", false, empty.Path(), otherHandle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Loads.clear();
        Frees.clear();
        ErrorModes.clear();
        Dialogs.clear();
        host.languageDirectoryNull = c.nullAddress;
        host.languageDirectory = c.directory;
        RunPlugin(c.given);
        ExpectOwnResourcesOnly(c.given);
    }
    SetCurrentDirectoryW(previous);
    FreeLibrary(otherHandle);
}

TEST_F(LanguageModule, FileThatIsNotAModuleLeavesOwnResourcesAndErrorModeZero) {
    AnswerDirectory(Fixture(L"not_a_module"));
    RealSetErrorMode(SEM_NOGPFAULTERRORBOX);
    plugin.Init(host.Window());
    // Its bytes are read and refused: it is not even handed to the platform.
    EXPECT_TRUE(Loads.empty());
    EXPECT_EQ(ErrorModes, (std::vector<UINT>{SEM_FAILCRITICALERRORS, 0}));
    EXPECT_EQ(GetErrorMode(), 0u);
    plugin.Config();
    plugin.Quit();
    Loads.clear();
    ErrorModes.clear();
    ExpectOwnResourcesOnly();
}

}  // namespace
