// Where the build put a fixture (cmake/fixture.cmake): the folder of
// set/name under bin/fixtures beside the test program, which holds it as
// gen_quindle.lng, as a player's language directory would.
#pragma once
#include <string>

#include "player_host.h"

// The folder of the set, or of one fixture in it.
inline std::wstring FixtureFolder(const std::wstring& set, const std::wstring& name = L"") {
    const std::wstring folder = ProgramDirectory() + L"\\fixtures\\" + set;
    return name.empty() ? folder : folder + L"\\" + name;
}

inline std::wstring FixtureModule(const std::wstring& set, const std::wstring& name) {
    return FixtureFolder(set, name) + L"\\gen_quindle.lng";
}
