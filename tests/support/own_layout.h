// The plug-in's own dialog as its script writes it (res/gen_quindle.rc, which
// the build makes into layout_table.h), for the tests that name its controls:
// they take places, sizes and the order of the controls from here, so that a
// control added or moved changes only the tests about that control.
#pragma once
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "layout_table.h"

inline constexpr int kOwnControlCount = static_cast<int>(std::size(kOwnControls));

// The index, from 0, of the control the script names `name` (IDC_SECONDS_LABEL).
inline int OwnIndex(const char* name) {
    for (int i = 0; i < kOwnControlCount; ++i)
        if (std::string(kOwnControls[i].name) == name) return i;
    ADD_FAILURE() << "the plug-in's own dialog has no control " << name;
    return -1;
}

// Its number as the checker gives it, counted from 1: "#14".
inline std::string OwnNumber(const char* name) { return "#" + std::to_string(OwnIndex(name) + 1); }

inline const TLayoutControl& Own(const char* name) {
    const int index = OwnIndex(name);
    return kOwnControls[index < 0 ? 0 : index];
}

// "12, 174, 162, 10": a place and a size as a script writes them.
inline std::string Rectangle(int x, int y, int cx, int cy) {
    return std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(cx) + ", " + std::to_string(cy);
}
inline std::string Rectangle(const TLayoutControl& c) { return Rectangle(c.x, c.y, c.cx, c.cy); }
