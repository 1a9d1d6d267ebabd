// Scoped owners: one deleter per kind of platform object, so that every path
// out of a routine releases what it took.
#pragma once
#include <windows.h>
#include <memory>
#include <type_traits>

struct FontDeleter { void operator()(HFONT font) const noexcept { DeleteObject(font); } };
struct BitmapDeleter { void operator()(HBITMAP bitmap) const noexcept { DeleteObject(bitmap); } };
struct IconDeleter { void operator()(HICON icon) const noexcept { DestroyIcon(icon); } };
struct ModuleDeleter { void operator()(HMODULE module) const noexcept { FreeLibrary(module); } };
struct HandleDeleter { void operator()(HANDLE handle) const noexcept { CloseHandle(handle); } };
struct HeapBlockDeleter { void operator()(void* block) const noexcept { HeapFree(GetProcessHeap(), 0, block); } };

using ScopedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
using ScopedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;
using ScopedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using ScopedModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;
using ScopedHeapBlock = std::unique_ptr<void, HeapBlockDeleter>;

// A file handle; INVALID_HANDLE_VALUE is kept as "nothing owned".
inline std::unique_ptr<void, HandleDeleter> ScopedFileHandle(HANDLE handle) noexcept {
    return std::unique_ptr<void, HandleDeleter>(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
using ScopedHandle = std::unique_ptr<void, HandleDeleter>;

// A device context taken with GetDC, given back with ReleaseDC.
struct WindowDC {
    HWND window;
    HDC dc;
    explicit WindowDC(HWND w) noexcept : window(w), dc(GetDC(w)) {}
    ~WindowDC() { if (dc) ReleaseDC(window, dc); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
};
