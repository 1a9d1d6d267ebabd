// GetTickCount64 in every program of ours (lib/tick_count): the program's own
// code, widened from the 32-bit GetTickCount across its wraps.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "tick_count.h"

namespace {

struct WideningCase {
    const char* name;
    uint64_t last;
    uint32_t now;
    uint64_t widened;
};

const WideningCase kWideningCases[] = {
    {"the first call", 0, 1000, 1000},
    {"the same count again", 1000, 1000, 1000},
    {"later", 1000, 5000, 5000},
    {"the first wrap", 0xFFFFFFF0, 0x10, 0x100000010},
    {"after the wrap", 0x100000010, 0x20, 0x100000020},
    {"the last count before the next wrap", 0x100000020, 0xFFFFFFFF, 0x1FFFFFFFF},
    {"the next wrap to 0", 0x1FFFFFFFF, 0, 0x200000000},
};

TEST(TickCount, WidensAcrossTheWraps) {
    for (const WideningCase& c : kWideningCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidenTickCount(c.last, c.now), c.widened);
    }
}

// The program's import of GetTickCount64 leads into the program itself, not
// to the platform's, and counts as GetTickCount does.
TEST(TickCount, TheProgramsGetTickCount64IsItsOwn) {
    const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    const auto* code = reinterpret_cast<const BYTE*>(&GetTickCount64);
    EXPECT_GE(code, image);
    EXPECT_LT(code, image + headers->OptionalHeader.SizeOfImage);

    const DWORD before = GetTickCount();
    const ULONGLONG first = GetTickCount64();
    const ULONGLONG second = GetTickCount64();
    const DWORD after = GetTickCount();
    EXPECT_LE(first, second);
    // Both read GetTickCount between `before` and `after`.
    EXPECT_LE(static_cast<DWORD>(first) - before, after - before);
    EXPECT_LE(static_cast<DWORD>(second) - before, after - before);
    EXPECT_EQ(first >> 32, 0u);  // no wrap seen since this program started
}

}  // namespace
