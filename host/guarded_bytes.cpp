/*
 * Maps one block with an unreadable last page, then copies each input flush against that page, so
 * unused room lies in front of the data, not behind it.
 */
#include "guarded_bytes.h"

#include <algorithm>
#include <cstdio>

namespace {

// A read past the end ends the program at once, as a failure, instead of
// waiting for the platform's crash handling.
LONG WINAPI EndOnFault(EXCEPTION_POINTERS* fault) noexcept {
    std::fprintf(stderr, "fault 0x%08lX at %p\n", fault->ExceptionRecord->ExceptionCode,
                 fault->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

GuardedBytes::GuardedBytes(size_t capacity) {
    // The filter holds for the whole process and outlives this object.
    SetUnhandledExceptionFilter(EndOnFault);
    const size_t page = PageSize();
    // Whole pages, at least one: with 4096-byte pages 65537 gives 69632 and 0 gives 4096.
    span_ = std::max<size_t>((capacity + page - 1) / page * page, page);
    base_ = static_cast<char*>(VirtualAlloc(nullptr, span_ + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + span_, page, PAGE_NOACCESS, &old);
}

GuardedBytes::~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }

const BYTE* GuardedBytes::Place(const std::string& bytes) {
    if (bytes.size() > span_) return nullptr;
    // Empty input gives the border itself: not null, but with no byte to read.
    char* start = base_ + span_ - bytes.size();
    std::copy(bytes.begin(), bytes.end(), start);
    return reinterpret_cast<const BYTE*>(start);
}
