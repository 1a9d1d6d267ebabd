// GetTickCount64 for every program of ours, Windows XP included.
#pragma once
#include <cstdint>

// The 64-bit count after `last` when the platform's 32-bit count reads
// `now`: the high half counts the wraps of the 32-bit count (every 49.7
// days) seen since the first call.
uint64_t WidenTickCount(uint64_t last, uint32_t now) noexcept;
