// The static thread library that the C++ runtime links into every program
// (it guards function-local statics) times its waits with GetTickCount64,
// which Windows XP lacks: importing it, a program would not start there. Each
// program defines that import's slot itself, with a count widened from
// GetTickCount, which every Windows has, so that the linker takes no
// GetTickCount64 from kernel32. The platform's own is not looked up: one way
// to count, the same on every Windows, and the one the tests run.
#include "tick_count.h"

#include <windows.h>

#include <atomic>

namespace {

// The last count handed out, for any thread.
std::atomic<uint64_t> lastCount{0};

ULONGLONG WINAPI TickCount64() noexcept {
    uint64_t last = lastCount.load();
    for (;;) {
        // Widened from the count that every caller saw last, or again.
        const uint64_t widened = WidenTickCount(last, GetTickCount());
        if (lastCount.compare_exchange_weak(last, widened)) return widened;
    }
}

}  // namespace

uint64_t WidenTickCount(uint64_t last, uint32_t now) noexcept {
    uint64_t widened = (last & ~uint64_t{0xFFFFFFFF}) | now;
    // A call further than 49.7 days from the one before misses a wrap: the
    // thread library measures only waits in progress with it.
    if (now < static_cast<uint32_t>(last)) widened += uint64_t{1} << 32;
    return widened;
}

// The slot a call through the import table reads (its decorated name).
extern "C" ULONGLONG(WINAPI* const kTickCount64Slot)() __asm__("__imp__GetTickCount64@0");
extern "C" ULONGLONG(WINAPI* const kTickCount64Slot)() = TickCount64;
