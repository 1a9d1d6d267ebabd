// Language module files as a user may have them in the player's language
// directory (cut short, damaged, with code, with odd templates or entries),
// each through the export: the plug-in loads what loads as data, runs none of
// its code, frees it at quit, and the player goes on.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cwctype>
#include <random>

#include "dialog_driver.h"
#include "fixture_path.h"
#include "module_mutator.h"
#include "resource.h"
#include "player_host.h"

namespace {

std::string OwnModuleBytes() {
    std::string bytes;
    ReadFileBytes(LoadedPlugin::DefaultPath(), bytes);
    return bytes;
}


// File offsets of a PE file's resource data-directory entry and of the
// resource section's raw data.
struct ResourcePlaces {
    size_t directoryEntry = 0;  // RVA and size of the resource directory
    size_t rawStart = 0;
    size_t rawSize = 0;
};

ResourcePlaces FindResources(const std::string& bytes) {
    ResourcePlaces places;
    const TByteView view = ViewOf(bytes);
    const size_t pe = Read32(view, kDosNewHeader);
    const size_t optional = pe + kNtOptionalHeader;
    places.directoryEntry = optional + kOptional32ResourceEntry;
    const uint32_t resourceRva = Read32(view, places.directoryEntry + kDataDirectoryAddress);
    const size_t sections = optional + Read16(view, pe + kNtOptionalSize);
    const size_t count = Read16(view, pe + kNtSectionCount);
    for (size_t i = 0; i < count; ++i) {
        const size_t header = sections + i * kSectionHeaderSize;
        const uint32_t rva = Read32(view, header + kSectionAddress);
        const uint32_t rawSize = Read32(view, header + kSectionRawSize);
        if (resourceRva >= rva && resourceRva - rva < rawSize) {
            places.rawStart = Read32(view, header + kSectionRawStart) + (resourceRva - rva);
            places.rawSize = rawSize - (resourceRva - rva);
        }
    }
    return places;
}

struct LanguageSetup {
    PlayerHost host;
    TempDirectory dir;
    std::wstring ModulePath() const { return dir / L"gen_quindle.lng"; }
    LanguageSetup() {
        host.tracks = {600000};
        host.languagePackAnswer = 0;
        host.languageDirectoryNull = false;
        host.languageDirectory = dir.Path();
        host.iniDirectoryNull = true;
    }
};

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Regions of this process's memory that map the file, as the platform names them.
int RegionsMapping(const std::wstring& path) {
    const std::wstring tail = Lower(path.substr(path.find_last_of(L'\\', path.size() - 17)));
    int regions = 0;
    MEMORY_BASIC_INFORMATION info;
    for (char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);
         at = static_cast<char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State != MEM_COMMIT || info.Type == MEM_PRIVATE || info.AllocationBase != info.BaseAddress)
            continue;
        wchar_t name[1024];
        const DWORD n = GetMappedFileNameW(GetCurrentProcess(), info.BaseAddress, name, 1024);
        const std::wstring mapped = Lower(std::wstring(name, n));
        if (mapped.size() >= tail.size() && mapped.compare(mapped.size() - tail.size(), tail.size(), tail) == 0)
            ++regions;
        if (reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize >= 0x7FFF0000u) break;
    }
    return regions;
}

// init, a track start, quit and unload with the module in place. Returns the
// regions that mapped the module while the plug-in ran; after quit none is
// left, and the player is still answering.
// When the module yields a dialog, `inDialog` sees it, and the dialog is then
// closed as its close box closes it.
int StartAndStop(LanguageSetup& setup, const std::string& what,
                 const std::function<void(HWND)>& inDialog = [](HWND) {}) {
    int mapped = -1;
    {
        LoadedPlugin plugin;
        EXPECT_TRUE(plugin.Loaded());
        if (!plugin.Loaded()) return mapped;
        EXPECT_EQ(plugin.Init(setup.host.Window()), 0) << what;
        EXPECT_EQ(SetErrorMode(0), 0u) << what;
        mapped = RegionsMapping(setup.ModulePath());
        setup.host.StartTrack(0);
        RunDialog(plugin, [&](HWND dialog) {
            inDialog(dialog);
            SendMessageW(dialog, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(FindOpenDialog(), nullptr) << what;
        plugin.Quit();
        EXPECT_EQ(RegionsMapping(setup.ModulePath()), 0) << what << ": still mapped after quit";
    }
    EXPECT_EQ(SendMessageW(setup.host.Window(), WM_WA_IPC, 9, 4321), EchoAnswer(WM_WA_IPC, 9, 4321));
    return mapped;
}

TEST(LanguageFile, TruncatedModules) {
    const std::string own = OwnModuleBytes();
    ASSERT_GT(own.size(), 4096u);
    const ResourcePlaces places = FindResources(own);
    ASSERT_GT(places.rawStart, 0u);
    for (size_t size : {size_t(0), size_t(2), size_t(64), size_t(512), own.size() / 2,
                        places.rawStart + 16, places.rawStart + places.rawSize / 2, own.size() - 1}) {
        LanguageSetup setup;
        ASSERT_TRUE(WriteFileBytes(setup.ModulePath(), own.substr(0, size)));
        StartAndStop(setup, "cut to " + std::to_string(size));
    }
}

// A translation cut short is not taken, wherever the cut: the dialog that
// opens is the plug-in's own. Whole, the same file gives its own dialog.
TEST(LanguageFile, CutTranslationGivesWayToTheOwnResources) {
    std::string french;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"modules", L"dialog_full"), french));
    const ResourcePlaces places = FindResources(french);
    ASSERT_GT(places.rawSize, 64u);
    struct Cut {
        size_t size;
        const wchar_t* caption;
    };
    for (const Cut& cut : {Cut{french.size(), L"Winamp Quindle : r\u00e9glages"},
                           Cut{french.size() - 1, L"Winamp Quindle: Preferences"},
                           Cut{places.rawStart + places.rawSize / 2, L"Winamp Quindle: Preferences"},
                           Cut{places.rawStart + 40, L"Winamp Quindle: Preferences"}}) {
        LanguageSetup setup;
        ASSERT_TRUE(WriteFileBytes(setup.ModulePath(), french.substr(0, cut.size)));
        std::wstring caption;
        StartAndStop(setup, "cut to " + std::to_string(cut.size),
                     [&](HWND dialog) { caption = WindowText(dialog); });
        EXPECT_EQ(caption, cut.caption) << "cut to " << cut.size << " of " << french.size();
    }
}

// A language directory longer than the platform's loader takes (about 500
// characters to the file): the path is looked up as it is, the load fails,
// and the plug-in's own resources serve.
TEST(LanguageFile, LongLanguageDirectory) {
    std::string french;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"modules", L"dialog_full"), french));
    LanguageSetup setup;
    std::wstring dir = setup.dir.Path();
    while (dir.size() < 400) {
        dir += L"\\" + std::wstring(150, L'l');
        CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr);
    }
    const std::wstring module = dir + L"\\gen_quindle.lng";
    ASSERT_TRUE(WriteFileBytes(L"\\\\?\\" + module, french));
    setup.host.languageDirectory = dir;
    std::wstring caption;
    {
        LoadedPlugin plugin;
        plugin.Init(setup.host.Window());
        RunDialog(plugin, [&](HWND dialog) {
            caption = WindowText(dialog);
            SendMessageW(dialog, WM_CLOSE, 0, 0);
        });
        plugin.Quit();
        EXPECT_EQ(RegionsMapping(module), 0);
    }
    EXPECT_EQ(caption, L"Winamp Quindle: Preferences");
}

TEST(LanguageFile, CorruptedResourceSections) {
    const std::string own = OwnModuleBytes();
    const ResourcePlaces places = FindResources(own);
    ASSERT_GT(places.rawSize, 0u);
    std::mt19937 random(1024);
    for (int round = 0; round < 12; ++round) {
        std::string bytes = own;
        const int flips = 1 << (round % 6);
        for (int i = 0; i < flips; ++i)
            bytes[places.rawStart + random() % places.rawSize] = static_cast<char>(random());
        LanguageSetup setup;
        ASSERT_TRUE(WriteFileBytes(setup.ModulePath(), bytes));
        StartAndStop(setup, "round " + std::to_string(round));
    }
}

TEST(LanguageFile, ResourceDirectoryPointingOutsideTheFile) {
    const std::string own = OwnModuleBytes();
    const ResourcePlaces places = FindResources(own);
    struct Patch {
        const char* name;
        size_t at;
        uint32_t value;
    };
    for (const Patch& patch : {Patch{"directory far outside", places.directoryEntry, 0x7FFFFF00u},
                               Patch{"directory at the end", places.directoryEntry,
                                     Read32(ViewOf(own), places.directoryEntry) + 0x100000u},
                               Patch{"directory size huge", places.directoryEntry + 4, 0xFFFFFFF0u},
                               // The first entry of the root directory: its subdirectory offset.
                               Patch{"entry outside", places.rawStart + 16 + 4, 0x80FFFFF0u},
                               Patch{"entry looping to the root", places.rawStart + 16 + 4, 0x80000000u}}) {
        std::string bytes = own;
        WriteField(bytes, patch.at, 4, patch.value);
        LanguageSetup setup;
        ASSERT_TRUE(WriteFileBytes(setup.ModulePath(), bytes));
        StartAndStop(setup, patch.name);
    }
}

TEST(LanguageFile, ModuleWithCodeRunsNoneOfIt) {
    std::string code;
    ASSERT_TRUE(ReadFileBytes(FixtureModule(L"modules", L"with_code"), code));
    LanguageSetup setup;
    ASSERT_TRUE(WriteFileBytes(setup.ModulePath(), code));
    const std::wstring marker = setup.ModulePath() + L".ran";
    EXPECT_EQ(StartAndStop(setup, "module with code"), 1) << "loaded while the plug-in ran";
    EXPECT_FALSE(PathExists(marker));

    // The fixture does leave its mark when its code runs.
    const std::wstring runnable = setup.dir / L"runnable.dll";
    ASSERT_TRUE(WriteFileBytes(runnable, code));
    HMODULE loaded = LoadLibraryW(runnable.c_str());
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    EXPECT_TRUE(PathExists(runnable + L".ran"));
}

bool InstallFixture(LanguageSetup& setup, const wchar_t* name) {
    std::string bytes;
    return ReadFileBytes(FixtureModule(L"modules", name), bytes) &&
           WriteFileBytes(setup.ModulePath(), bytes);
}

// A dialog 1 without a single control the dialog procedure reaches.
TEST(LanguageFile, TemplateWithoutControlsOpensAndCloses) {
    LanguageSetup setup;
    ASSERT_TRUE(InstallFixture(setup, L"odd_language"));
    bool opened = false;
    EXPECT_EQ(StartAndStop(setup, "no controls",
                           [&](HWND dialog) {
                               opened = true;
                               EXPECT_EQ(WindowText(dialog), L"Odd translation");
                               EXPECT_EQ(GetDlgItem(dialog, IDC_TITLE), nullptr);
                               EXPECT_EQ(GetDlgItem(dialog, IDOK), nullptr);
                           }),
              1);
    EXPECT_TRUE(opened);
}

// Entries of 1500 to 3000 characters: read cut to what the string buffer
// holds, formatted cut to what the format buffer holds.
TEST(LanguageFile, EntriesLongerThanTheBuffersAreCut) {
    LanguageSetup setup;
    ASSERT_TRUE(InstallFixture(setup, L"long_entries"));
    std::wstring title, maker, date;
    StartAndStop(setup, "long entries", [&](HWND dialog) {
        title = ItemText(dialog, IDC_TITLE);
        maker = ItemText(dialog, IDC_MAKER);
        date = ItemText(dialog, IDC_BUILD_DATE);
    });
    EXPECT_EQ(title.size(), 1023u);
    EXPECT_EQ(title.substr(0, 32), L"Winamp Quindle Module v1.2.0.0 L");
    EXPECT_EQ(title.find_first_not_of(L'L', 31), std::wstring::npos);
    // "Maker %s " and 1014 of the 1500 M fit the string buffer.
    EXPECT_EQ(maker, L"Maker The Quindle developers " + std::wstring(1023 - 29, L'M'));
    // The 42 characters of the format before the D give 32 of the line.
    EXPECT_EQ(date.size(), 32u + (1023 - 42));
    EXPECT_EQ(date.substr(0, 12), L"Build date: ");
    EXPECT_EQ(date.substr(32), std::wstring(1023 - 42, L'D'));
}

// Directives that would make the formatter read texts from values or past its
// argument block: the plug-in's own entries serve instead.
TEST(LanguageFile, EntriesWithWrongDirectivesFallBackToTheOwnEntries) {
    LanguageSetup setup;
    ASSERT_TRUE(InstallFixture(setup, L"wrong_directives"));
    std::wstring title, maker, date, caption;
    StartAndStop(setup, "wrong directives", [&](HWND dialog) {
        caption = WindowText(dialog);
        title = ItemText(dialog, IDC_TITLE);
        maker = ItemText(dialog, IDC_MAKER);
        date = ItemText(dialog, IDC_BUILD_DATE);
    });
    EXPECT_EQ(caption, L"Winamp Quindle : r\u00e9glages") << "the translated template is used";
    EXPECT_EQ(title, L"Winamp Quindle Module v1.2.0.0");
    EXPECT_EQ(maker, L"Made by The Quindle developers");
    EXPECT_EQ(date.substr(0, 12), L"Build date: ");
    EXPECT_EQ(date.size(), 31u);
}

}  // namespace
