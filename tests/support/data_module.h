// The built DLL loaded as a data file, for the tests that read its resources
// (the preferences dialog template, the banner and the icon group).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "player_host.h"

const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

class DataModule {
public:
    DataModule()
        : module_(LoadLibraryExW(LoadedPlugin::DefaultPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataModule() { if (module_) FreeLibrary(module_); }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE Handle() const { return module_; }

    // The bytes of resource `type`/`id` in US English; empty when absent.
    std::string Resource(LPCWSTR type, WORD id) const {
        HRSRC found = FindResourceExW(module_, type, MAKEINTRESOURCEW(id), kEnglishUs);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (!bytes) return {};
        return std::string(static_cast<const char*>(bytes), SizeofResource(module_, found));
    }

private:
    HMODULE module_;
};

inline BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) noexcept {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

// The languages resource `type`/`id` stands in, in the order the module lists them.
inline std::vector<WORD> LanguagesOf(HMODULE module, LPCWSTR type, WORD id) {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(module, type, MAKEINTRESOURCEW(id), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}
