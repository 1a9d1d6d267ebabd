/*
 * Reads little-endian fields and cuts sub-views out of a byte run, checking bounds through Inside
 * first.
 */
#include "module_bytes.h"

uint32_t ReadBytes(const TByteView& view, uint32_t offset, uint32_t width) noexcept {
    if (!view.data || width > 4 || !Inside(offset, width, view.size)) return 0;
    uint32_t value = 0;
    // Goes from the last byte down, so bytes 4D 5A give 0x5A4D.
    for (uint32_t i = width; i-- > 0;) value = (value << 8) | view.data[offset + i];
    return value;
}

uint32_t Read16(const TByteView& view, uint32_t offset) noexcept { return ReadBytes(view, offset, 2); }
uint32_t Read32(const TByteView& view, uint32_t offset) noexcept { return ReadBytes(view, offset, 4); }

TByteView Slice(const TByteView& view, uint32_t offset, uint32_t length) noexcept {
    // An offset equal to the size passes with length 0: empty, but data is not null.
    if (!view.data || !Inside(offset, length, view.size)) return TByteView{nullptr, 0};
    return TByteView{view.data + offset, length};
}
