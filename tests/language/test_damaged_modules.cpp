// Damaged translations in the player's language directory, through the
// export: init, config until the dialog is ready, and quit. Every one gives
// our own dialog and texts, or the translation when the reader passes it, and
// the player lives on. The fixtures are made at build time from the shipped
// German translation (damaged_modules.cmake).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "check.h"
#include "checker_run.h"
#include "data_module.h"
#include "dialog_driver.h"
#include "dlgtemplate.h"
#include "fixture_path.h"
#include "import_hook.h"
#include "module_mutator.h"
#include "module_reader.h"
#include "player_host.h"
#include "resource.h"

namespace {

struct TDialogCall {
    HINSTANCE instance;
    INT_PTR result;
};
std::vector<TDialogCall> Calls;

using DialogBoxParamWProc = INT_PTR(WINAPI*)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
DialogBoxParamWProc RealDialogBoxParamW = nullptr;

INT_PTR WINAPI RecordDialogBox(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const INT_PTR result = RealDialogBoxParamW(instance, name, owner, proc, param);
    Calls.push_back({instance, result});
    return result;
}

enum TShown { shOwn, shTranslation };

struct TSeen {
    bool opened = false;
    std::wstring caption, title, maker, date;
    double readyMs = 0;  // from config until the dialog is ready
};

void HookDialogBox(const LoadedPlugin& plugin) {
    RealDialogBoxParamW = reinterpret_cast<DialogBoxParamWProc>(HookImport(
        plugin.module, "user32.dll", "DialogBoxParamW", reinterpret_cast<void*>(RecordDialogBox)));
    EXPECT_NE(RealDialogBoxParamW, nullptr);
}

// config, and what the dialog shows once it is ready; then Esc.
TSeen Configure(LoadedPlugin& plugin) {
    TSeen seen;
    LARGE_INTEGER frequency, start, ready;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    seen.opened = RunDialog(plugin, [&](HWND dialog) {
        QueryPerformanceCounter(&ready);
        seen.readyMs = 1000.0 * static_cast<double>(ready.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        seen.caption = WindowText(dialog);
        seen.title = ItemText(dialog, IDC_TITLE);
        seen.maker = ItemText(dialog, IDC_MAKER);
        seen.date = ItemText(dialog, IDC_BUILD_DATE);
        // What Esc gives: a damaged template may have lost its Cancel button.
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    return seen;
}

// A player whose language directory holds the module `bytes`.
class DamagedModule : public ::testing::Test {
protected:
    void SetUp() override {
        host.languagePackAnswer = 0;
        host.languageDirectoryNull = false;
        host.languageDirectory = language.Path();
        host.iniDirectory = WideToAnsi(settings.Path());
    }

    // init, config until the dialog is ready, and quit.
    TSeen Run(const std::string& bytes) {
        EXPECT_TRUE(WriteFileBytes(language / L"gen_quindle.lng", bytes));
        return RunWithModuleInPlace();
    }

    TSeen RunWithModuleInPlace() {
        Calls.clear();
        LoadedPlugin plugin;
        EXPECT_TRUE(plugin.Loaded());
        if (!plugin.Loaded()) return TSeen();
        module = plugin.module;
        HookDialogBox(plugin);
        EXPECT_EQ(plugin.Init(host.Window()), 0);
        const TSeen seen = Configure(plugin);
        plugin.Quit();
        // The player still answers, through its own procedure again.
        EXPECT_EQ(SendMessageW(host.Window(), WM_WA_IPC, 9, 4321), EchoAnswer(WM_WA_IPC, 9, 4321));
        return seen;
    }

    static void ExpectShown(const TSeen& seen, TShown shown) {
        EXPECT_TRUE(seen.opened);
        if (shown == shOwn) {
            EXPECT_EQ(seen.caption, L"Winamp Quindle: Preferences");
            EXPECT_EQ(seen.title, L"Winamp Quindle Module v1.2.0.0");
            EXPECT_EQ(seen.maker, L"Made by The Quindle developers");
            EXPECT_EQ(seen.date.substr(0, 12), L"Build date: ");
        } else {
            EXPECT_EQ(seen.caption, L"Winamp Quindle: Einstellungen");
            EXPECT_EQ(seen.title, L"Winamp Quindle Module v1.2.0.0");
            EXPECT_EQ(seen.maker, L"Entwickelt von The Quindle developers");
            EXPECT_EQ(seen.date.substr(0, 12), L"Erstellt um ");
        }
    }

    // Each fixture module in turn. Only a module the reader passes is shown;
    // all others give our own dialog.
    void ExpectEachShown(const std::vector<std::wstring>& modules, TShown shown) {
        for (const std::wstring& fixture : modules) {
            SCOPED_TRACE(WideToAnsi(fixture));
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(fixture, bytes));
            // What the translators' checker says is what the player shows.
            EXPECT_EQ(CheckLanguageModule(reinterpret_cast<const BYTE*>(bytes.data()),
                                          static_cast<uint32_t>(bytes.size()), nullptr, nullptr),
                      shown == shTranslation);
            ExpectShown(Run(bytes), shown);
            ASSERT_EQ(Calls.size(), 1u);
            EXPECT_EQ(Calls[0].instance == module, shown == shOwn);
        }
    }

    static std::vector<std::wstring> Damaged(std::initializer_list<const wchar_t*> names) {
        std::vector<std::wstring> modules;
        for (const wchar_t* name : names) modules.push_back(FixtureModule(L"damaged", name));
        return modules;
    }

    PlayerHost host;
    TempDirectory language;
    TempDirectory settings;
    HMODULE module = nullptr;
};

// A string block that the plug-in does not read may be damaged.
TEST_F(DamagedModule, SoundTranslationsAreShown) {
    ExpectEachShown({FixtureModule(L"modules", L"de"), FixtureModule(L"damaged", L"plain_form"),
                     FixtureModule(L"damaged", L"largest_font"), FixtureModule(L"damaged", L"string_block_2_cut")},
                    shTranslation);
}

TEST_F(DamagedModule, DamagedHeadersAndSectionsGiveOurOwnDialog) {
    ExpectEachShown(Damaged({L"nt_headers_outside", L"section_table_outside", L"section_outside_file",
                             L"sections_overlap", L"resources_outside_section", L"headers_over_resources",
                             L"cut_in_resources", L"cut_by_one_byte"}),
                    shOwn);
}

TEST_F(DamagedModule, DamagedResourceDirectoriesGiveOurOwnDialog) {
    ExpectEachShown(Damaged({L"directory_outside", L"directory_count_huge", L"directory_loop", L"entry_kind",
                             L"name_outside", L"entries_swapped", L"entry_duplicated", L"data_entry_outside",
                             L"dialog_data_outside", L"strings_size_huge", L"several_languages"}),
                    shOwn);
}

// Without dialog 1 the preferences still open: ours.
TEST_F(DamagedModule, MissingOrRefusedDialogsAndStringsGiveOurOwnDialog) {
    ExpectEachShown(Damaged({L"no_dialog", L"dialog_misaligned", L"dialog_count_huge", L"dialog_cut_in_caption",
                             L"dialog_cut_in_controls", L"dialog_version", L"menu", L"dialog_class",
                             L"message_box_font", L"huge_font", L"foreign_class", L"ordinal_title",
                             L"picture_title", L"creation_data", L"string_outside"}),
                    shOwn);
}

// A picture control whose title makes the platform load a picture of the
// module as it builds the dialog, a picture the reader does not check: before
// it refused these, the bitmap made the platform read 16 MiB past the file's
// view inside the player (Wine swallows that fault; the dialog did not open).
TEST_F(DamagedModule, PicturesThePlatformWouldLoadGiveOurOwnDialog) {
    ExpectEachShown(Damaged({L"picture_bitmap_empty_name", L"picture_bitmap_ordinal", L"picture_icon_empty_name",
                             L"picture_metafile_empty_name"}),
                    shOwn);
}

// More controls or longer texts than a translation needs: before the reader
// bounded them, 32,000 controls kept config busy, the player frozen, for 22
// to 144 s.
TEST_F(DamagedModule, DialogsPastTheBoundsGiveOurOwnDialog) {
    ExpectEachShown(Damaged({L"controls_32000", L"control_text_too_long", L"dialog_texts_too_long"}), shOwn);
}

// The largest dialog 1 that the reader passes (64 controls, texts of 1024
// units together, in multi-line edits, which take the platform longest)
// opens as the translation in less than ten times the time of our own: each
// opened three times in turn, the medians compared.
TEST_F(DamagedModule, LargestDialogThatPassesOpensWithinTenTimesOurOwn) {
    std::string largest;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"damaged", L"largest_dialog"), largest));
    std::vector<double> own, translated;
    for (int round = 0; round < 3; ++round) {
        DeleteFileW((language / L"gen_quindle.lng").c_str());
        const TSeen ours = RunWithModuleInPlace();
        ExpectShown(ours, shOwn);
        own.push_back(ours.readyMs);
        const TSeen theirs = Run(largest);
        ExpectShown(theirs, shTranslation);
        translated.push_back(theirs.readyMs);
    }
    std::sort(own.begin(), own.end());
    std::sort(translated.begin(), translated.end());
    std::printf("config until ready: our own %.1f ms, the largest translation %.1f ms (medians of 3)\n", own[1],
                translated[1]);
    EXPECT_LT(translated[1], 10 * own[1]);
}

// A resource section whose addresses pass 2^32: before the reader bounded
// every area by the section's bytes, these faulted init (far_read), read past
// the file's copy (end_read), faulted only the checker's path (list_read),
// or passed a directory the platform does not find (sound_tree).
TEST_F(DamagedModule, ResourceSectionsPastTheTopGiveOurOwnDialog) {
    ExpectEachShown(Damaged({L"section_wraps_far_read", L"section_wraps_end_read", L"section_wraps_list_read",
                             L"section_wraps_sound_tree"}),
                    shOwn);
}

// The mutants the soak found taking the player down: crashes before the
// plug-in read its modules itself, and a font that kept config busy.
TEST_F(DamagedModule, MutantsThatOnceTookThePlayerDownGiveOurOwnDialog) {
    std::vector<std::wstring> mutants;
    for (const std::wstring& name : EntriesIn(FixtureFolder(L"damaged")))
        if (name.rfind(L"mutant_", 0) == 0) mutants.push_back(FixtureModule(L"damaged", name));
    EXPECT_EQ(mutants.size(), 8u);
    ExpectEachShown(mutants, shOwn);
}

// A translation that passes every check but that the platform will not build
// (DialogBoxParamW returns -1): our own dialog opens in its place, with our
// own texts, and the translation is not tried again.
TEST_F(DamagedModule, DialogThePlatformCannotBuildGivesWayToOurOwn) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"damaged", L"platform_refuses"), bytes));
    ASSERT_TRUE(CheckLanguageModule(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), nullptr, nullptr));
    EXPECT_TRUE(WriteFileBytes(language / L"gen_quindle.lng", bytes));
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    HookDialogBox(plugin);
    plugin.Init(host.Window());
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        Calls.clear();
        ExpectShown(Configure(plugin), shOwn);
        ASSERT_EQ(Calls.size(), opening == 0 ? 2u : 1u);
        if (opening == 0) {
            EXPECT_NE(Calls[0].instance, plugin.module);
            EXPECT_EQ(Calls[0].result, -1);
        }
        EXPECT_EQ(Calls.back().instance, plugin.module);
        EXPECT_EQ(Calls.back().result, 0);
    }
    // Given up at the first opening: nothing maps or holds the module now, so
    // it can be replaced while the player runs.
    EXPECT_TRUE(DeleteFileW((language / L"gen_quindle.lng").c_str()));
    plugin.Quit();
}

// The bytes the platform reads at config are the bytes that were checked: a
// writer who comes after init is refused while the player holds the
// translation, which shows as it was; after quit the file is free again.
TEST_F(DamagedModule, AWriterCannotChangeTheTranslationWhileThePlayerHoldsIt) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"modules", L"de"), bytes));
    TModuleResources resources;
    ASSERT_TRUE(CheckLanguageModule(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), nullptr, &resources));
    uint32_t offset = 0, length = 0;
    ASSERT_TRUE(StringBlockEntry(reinterpret_cast<const BYTE*>(bytes.data()), resources, 0, offset, length));
    ASSERT_EQ(bytes.substr(offset, 2 * length), std::string("%\0s\0 \0v\0%\0s\0", 12));
    const std::wstring path = language / L"gen_quindle.lng";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    // Entry 0 as a writer would change it: "%s w%s" takes the same values.
    auto write = [&]() {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return GetLastError();
        SetFilePointer(file, static_cast<LONG>(offset + 6), nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(file, "w", 1, &written, nullptr);
        CloseHandle(file);
        return static_cast<DWORD>(ERROR_SUCCESS);
    };

    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    HookDialogBox(plugin);
    EXPECT_EQ(plugin.Init(host.Window()), 0);
    EXPECT_EQ(write(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(MoveFileW(path.c_str(), (language / L"moved.lng").c_str()));
    Calls.clear();
    ExpectShown(Configure(plugin), shTranslation);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_NE(Calls[0].instance, plugin.module);
    // Still refused after the dialog closed: the translation is used until quit.
    EXPECT_EQ(write(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    plugin.Quit();
    EXPECT_EQ(write(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// A module someone loaded to run comes back from the platform as that image,
// not as the file the reader checked: our own dialog.
TEST_F(DamagedModule, TranslationAlreadyLoadedAsAnImageIsNotUsed) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"modules", L"de"), bytes));
    ASSERT_TRUE(WriteFileBytes(language / L"gen_quindle.lng", bytes));
    HMODULE image = LoadLibraryW((language / L"gen_quindle.lng").c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(reinterpret_cast<ULONG_PTR>(image) & 3, 0u);
    ExpectShown(RunWithModuleInPlace(), shOwn);
    FreeLibrary(image);
}

// --- What the translators' checker says, against what the player shows ---------

// A module's caption and entries 0 to 2, read only when the plug-in's reader
// passes its bytes.
struct TModuleTexts {
    bool passed = false;
    std::wstring caption;
    std::wstring entries[3];
};

// Read through the platform: only for a module that passed, or our own.
TModuleTexts TextsIn(HMODULE module) {
    TModuleTexts texts;
    const HRSRC dialog = FindResourceW(module, MAKEINTRESOURCEW(IDD_PREFERENCES), RT_DIALOG);
    DialogRecords parsed;
    if (dialog && ReadDialogRecords(LockResource(LoadResource(module, dialog)), SizeofResource(module, dialog), parsed))
        texts.caption = TextOf(parsed, parsed.header.title);
    for (UINT id = 0; id < 3; ++id) {
        const wchar_t* chars = nullptr;
        const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&chars), 0);
        if (length > 0) texts.entries[id] = std::wstring(chars, static_cast<size_t>(length));
    }
    return texts;
}

TModuleTexts TextsOf(const std::wstring& path, const std::string& bytes) {
    TModuleTexts texts;
    if (!CheckLanguageModule(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                             nullptr, nullptr))
        return texts;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return texts;
    texts = TextsIn(module);
    texts.passed = true;
    FreeLibrary(module);
    return texts;
}

class CheckerAgreement : public DamagedModule {
protected:
    void SetUp() override {
        DamagedModule::SetUp();
        const DataModule dll;
        ASSERT_NE(dll.Handle(), nullptr);
        own = TextsIn(dll.Handle());
        const TSeen seen = RunWithModuleInPlace();  // no module yet: our own
        ownLines[0] = seen.title;
        ownLines[1] = seen.maker;
        ownLines[2] = seen.date;
    }

    // Each file through the checker's own checks and through the player.
    void ExpectAgreement(const std::vector<std::wstring>& files) {
        for (const std::wstring& file : files) {
            SCOPED_TRACE(Utf8(file));
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(file, bytes));
            // The header lines dated by the DLL the player loads, as the checker dates them by the DLL beside it.
            const ModuleReport report = CheckModuleFile(file, LoadedPlugin::DefaultPath());
            ASSERT_NE(report.use, ModuleUse::unreadable);
            const TSeen seen = Run(bytes);
            EXPECT_TRUE(seen.opened);
            if (report.use == ModuleUse::refused) {
                ExpectShown(seen, shOwn);
                continue;
            }
            const TModuleTexts texts = TextsOf(language / L"gen_quindle.lng", bytes);
            EXPECT_TRUE(texts.passed);
            EXPECT_EQ(seen.caption, texts.caption);
            const std::wstring shown[3] = {seen.title, seen.maker, seen.date};
            for (int entry = 0; entry < 3; ++entry) {
                SCOPED_TRACE("string entry " + std::to_string(entry));
                ExpectLine(shown[entry], report.entries[entry], texts.entries[entry], entry);
                EXPECT_EQ(Utf8(report.lines[entry]), Utf8(shown[entry]));
            }
        }
    }

    // A line from the translation starts with the entry's text up to its
    // first value, and differs from our own unless the entry is our own.
    void ExpectLine(const std::wstring& line, EntryUse use, const std::wstring& entry, int id) {
        switch (use) {
        case EntryUse::empty: EXPECT_EQ(line, L""); break;
        case EntryUse::own: EXPECT_EQ(line, ownLines[id]); break;
        case EntryUse::translation:
            EXPECT_NE(line, L"");
            EXPECT_EQ(line.substr(0, entry.find(L'%')), entry.substr(0, entry.find(L'%')));
            if (entry != own.entries[id]) {
                EXPECT_NE(line, ownLines[id]);
            }
            break;
        }
    }

    TModuleTexts own;  // our own, read from the DLL
    std::wstring ownLines[3];
};

std::vector<std::wstring> ModulesIn(const std::wstring& folder) {
    std::vector<std::wstring> modules;
    for (const std::wstring& name : EntriesIn(folder)) {
        const std::wstring module = folder + L"\\" + name + L"\\gen_quindle.lng";
        if (GetFileAttributesW(module.c_str()) != INVALID_FILE_ATTRIBUTES) modules.push_back(module);
    }
    std::sort(modules.begin(), modules.end());
    return modules;
}

// Every file the agreement cases take, in a fixed order: the checker's
// fixtures, the shipped translations (strings files), strings files and a
// whole script as translators send them in, and the damaged modules.
std::vector<std::wstring> AgreementFiles() {
    std::vector<std::wstring> files = ModulesIn(FixtureFolder(L"checker"));
    for (const std::wstring& code : ShippedCodes()) files.push_back(ShippedModule(code));
    for (const std::wstring& module : ModulesIn(FixtureFolder(L"sent_in"))) files.push_back(module);
    for (const std::wstring& module : ModulesIn(FixtureFolder(L"damaged"))) files.push_back(module);
    return files;
}

// The files are taken kFilesPerCase to a case, so that the cases run side by side.
constexpr size_t kFilesPerCase = 12;
constexpr size_t kFileCases = 9;

TEST(CheckerAgreementFiles, AreAllTakenByTheCases) {
    const std::vector<std::wstring> files = AgreementFiles();
    EXPECT_EQ(files.size(), 42u + 3u + 3u + 58u);
    EXPECT_LE(files.size(), kFilesPerCase * kFileCases);
    EXPECT_GT(files.size(), kFilesPerCase * (kFileCases - 1));
}

class FileAgreement : public CheckerAgreement, public ::testing::WithParamInterface<size_t> {};

TEST_P(FileAgreement, CheckerSaysWhatThePlayerShows) {
    const std::vector<std::wstring> files = AgreementFiles();
    const size_t first = GetParam() * kFilesPerCase;
    ASSERT_LT(first, files.size());
    const size_t last = std::min(first + kFilesPerCase, files.size());
    ExpectAgreement(std::vector<std::wstring>(files.begin() + static_cast<std::ptrdiff_t>(first),
                                              files.begin() + static_cast<std::ptrdiff_t>(last)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FileAgreement, ::testing::Range<size_t>(0, kFileCases));

// Mutants of a shipped translation as the soak makes them, from a seed of
// their own: each case takes kMutantsPerCase of one translation.
constexpr uint64_t kAgreementSeed = 11;
constexpr int kMutantsPerCase = 20;

struct TMutantBatch {
    const wchar_t* code;
    int first;
};

class MutantAgreement : public CheckerAgreement, public ::testing::WithParamInterface<TMutantBatch> {};

TEST_P(MutantAgreement, CheckerSaysWhatThePlayerShows) {
    std::string translation;
    ASSERT_TRUE(ReadFileBytes(ShippedModule(GetParam().code), translation));
    TModuleLayout layout;
    ASSERT_TRUE(FindLayout(translation, layout));
    TempDirectory mutants;
    std::vector<std::wstring> files;
    for (int number = GetParam().first; number < GetParam().first + kMutantsPerCase; ++number) {
        files.push_back(mutants / (std::to_wstring(number) + L".lng"));
        ASSERT_TRUE(WriteFileBytes(files.back(), MakeMutant(translation, layout, kAgreementSeed, number).bytes));
    }
    ExpectAgreement(files);
}

// 80 mutants of each translation.
std::vector<TMutantBatch> MutantBatches() {
    std::vector<TMutantBatch> batches;
    for (const wchar_t* code : {L"de", L"fr", L"ru"})
        for (int first = 0; first < 80; first += kMutantsPerCase) batches.push_back({code, first});
    return batches;
}

INSTANTIATE_TEST_SUITE_P(Translations, MutantAgreement, ::testing::ValuesIn(MutantBatches()),
                         [](const ::testing::TestParamInfo<TMutantBatch>& each) {
                             return Utf8(each.param.code) + "_" + std::to_string(each.param.first);
                         });

}  // namespace
