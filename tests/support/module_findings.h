// What the language-module reader found, as the reader tests compare it: the
// fault, the item and the id of each finding. Plain standard C++, for the
// tests that also run natively.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "module_reader.h"

struct TFound {
    TModuleFault fault;
    uint32_t item;
    uint32_t id;
    bool operator==(const TFound& other) const {
        return fault == other.fault && item == other.item && id == other.id;
    }
};

inline std::ostream& operator<<(std::ostream& out, const TFound& found) {
    return out << "{fault " << int(found.fault) << ", item " << found.item << ", id " << found.id << "}";
}

// Every finding of the reader on `size` bytes at `data` (the first 16), in
// the order it meets them; `full` (may be null) gets the whole records.
// The verdict must say the same as the list.
inline std::vector<TFound> CollectFindings(const uint8_t* data, uint32_t size,
                                           std::vector<TModuleFinding>* full = nullptr) {
    TModuleFinding items[16];
    TModuleFindings list = {items, 16, 0};
    const bool passed = CheckLanguageModule(data, size, &list, nullptr);
    EXPECT_EQ(passed, list.count == 0);
    std::vector<TFound> found;
    for (uint32_t i = 0; i < list.count && i < 16; ++i) {
        found.push_back({items[i].fault, items[i].item, items[i].id});
        if (full) full->push_back(items[i]);
    }
    return found;
}
