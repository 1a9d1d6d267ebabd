// What a fixture maker (make_fixtures.cpp, make_platform_reads_fixtures.cpp)
// made, written for the build, which names every fixture (cmake/fixture.cmake).
#pragma once
#include <string>
#include <utility>
#include <vector>

// Each fixture's name and bytes.
using TMadeFixtures = std::vector<std::pair<std::wstring, std::string>>;

// An ASCII name as a wide one.
std::wstring FixtureName(const std::string& name);

// Each fixture as DIRECTORY\<name>\gen_quindle.lng, once the names the build
// gives are exactly those made: a name the maker does not make, or one it
// makes that the build does not name, fails the build. The maker's exit code.
int WriteNamedFixtures(const char* maker, const std::wstring& directory, const std::vector<std::wstring>& named,
                       const TMadeFixtures& made);
