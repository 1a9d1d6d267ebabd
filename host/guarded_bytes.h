// Bytes placed so that the first byte after them is a page that cannot be
// read: a reader that goes past their end faults at once, and the fault ends
// the test program as a failure instead of going unnoticed.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

class GuardedBytes {
public:
    explicit GuardedBytes(size_t capacity = 64 * 1024);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // A copy of `bytes` that ends right before the page that cannot be read,
    // valid until the next call; null when they exceed the capacity.
    const BYTE* Place(const std::string& bytes);

private:
    size_t span_;
    char* base_ = nullptr;
};
