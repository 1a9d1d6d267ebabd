/*
 * Compares the fixtures made with the build's names in both directions, and writes to disk only
 * once every check has passed.
 */
#include "named_fixtures.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "player_host.h"

// Widens each char by value, without a code page, so only ASCII is sure to keep its meaning.
std::wstring FixtureName(const std::string& name) { return std::wstring(name.begin(), name.end()); }

int WriteNamedFixtures(const char* maker, const std::wstring& directory, const std::vector<std::wstring>& named,
                       const TMadeFixtures& made) {
    for (const std::wstring& name : named) {
        if (std::none_of(made.begin(), made.end(), [&](const auto& each) { return each.first == name; })) {
            std::fprintf(stderr, "%s: no fixture %ls\n", maker, name.c_str());
            return 1;
        }
    }
    for (const auto& each : made) {
        if (std::find(named.begin(), named.end(), each.first) == named.end()) {
            std::fprintf(stderr, "%s: the build does not name %ls\n", maker, each.first.c_str());
            return 1;
        }
        // A maker such as LargestDialog returns an empty string when it cannot build its module;
        // that stops here instead of becoming a file of no bytes.
        if (each.second.empty()) {
            std::fprintf(stderr, "%s: %ls came out empty\n", maker, each.first.c_str());
            return 1;
        }
    }
    // The result is ignored because the directory may exist from an earlier run. Only the last
    // level is created, so the parent must exist.
    CreateDirectoryW(directory.c_str(), nullptr);
    bool written = true;
    for (const auto& [name, bytes] : made) {
        const std::wstring folder = directory + L"\\" + name;
        CreateDirectoryW(folder.c_str(), nullptr);
        // The write stands left of && so that the remaining fixtures are still written after one
        // fails.
        written = WriteFileBytes(folder + L"\\gen_quindle.lng", bytes) && written;
    }
    return written ? 0 : 1;
}
