#!/usr/bin/env python3
"""Draws the plug-in's pictures and writes them into res/:

  banner.bmp  the dialog's header banner, 278 x 52, 8 bits per pixel
  plugin.ico  the dialog's icon: 32 x 32 and 16 x 16, each in 8 and 32 bits

Python 3 standard library only; the output is the same on every run.
Run it again after changing the drawing:  python3 tools/pictures/make_pictures.py
"""
import os
import struct

RES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")

# LoadImage with LR_LOADMAP3DCOLORS swaps these table entries for the system's
# 3-D colours, so no picture of ours may hold them.
MAPPED_3D_COLOURS = {(128, 128, 128), (192, 192, 192), (223, 223, 223)}

BANNER_WIDTH, BANNER_HEIGHT = 278, 52
BANNER_PLAIN_FROM = 106            # columns from here on lie under the header lines
BANNER_PLAIN = (244, 244, 244)

# The emblem: four squares 2 x 2, each an outline, a body and a lighter inner square.
SQUARES = [  # (outline, body, inner), top left, top right, bottom left, bottom right
    ((86, 94, 24), (128, 140, 40), (186, 198, 110)),     # olive green
    ((60, 132, 186), (128, 196, 240), (204, 234, 252)),  # light blue
    ((196, 96, 8), (248, 148, 40), (252, 204, 140)),     # orange
    ((124, 100, 176), (178, 158, 226), (224, 212, 246)), # lavender
]


def draw_emblem(put, left, top, square, gap, border, inset):
    """Four squares of `square` pixels, `gap` apart, each with an outline of
    `border` pixels and an inner square `inset` pixels inside the outline."""
    for n, (outline, body, inner) in enumerate(SQUARES):
        x0 = left + (n % 2) * (square + gap)
        y0 = top + (n // 2) * (square + gap)
        for y in range(square):
            for x in range(square):
                edge = min(x, y, square - 1 - x, square - 1 - y)
                if edge < border:
                    colour = outline
                elif edge >= border + inset:
                    colour = inner
                else:
                    colour = body
                put(x0 + x, y0 + y, colour)


def noise(x, y):
    """A fixed pseudo-random number 0..255 for a pixel."""
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFF


def banner_pixels():
    rows = [[BANNER_PLAIN] * BANNER_WIDTH for _ in range(BANNER_HEIGHT)]
    # Soft gray texture: faint diagonal weave with a little grain, fading into
    # the plain colour towards column 106.
    fade_from = BANNER_PLAIN_FROM - 24
    for y in range(BANNER_HEIGHT):
        for x in range(BANNER_PLAIN_FROM):
            weave = 4 if ((x + y) // 3) % 2 else 0
            level = 230 + weave + noise(x, y) % 5
            if x >= fade_from:
                t = (x - fade_from) / (BANNER_PLAIN_FROM - fade_from)
                level = round(level + (BANNER_PLAIN[0] - level) * t)
            rows[y][x] = (level, level, level)

    def put(x, y, colour):
        rows[y][x] = colour

    # A soft shadow under each square, then the emblem, centred in the left part.
    size, gap = 19, 4
    extent = 2 * size + gap
    left, top = (BANNER_PLAIN_FROM - extent) // 2, (BANNER_HEIGHT - extent) // 2
    for y in range(extent):
        for x in range(extent):
            if x % (size + gap) < size and y % (size + gap) < size:
                put(left + x + 2, top + y + 2, (206, 206, 206))
    draw_emblem(put, left, top, size, gap, border=1, inset=4)
    return rows


def palette_of(pixels):
    """The 256-entry colour table for the given rows: their colours first, the
    rest black."""
    colours = sorted({c for row in pixels for c in row})
    assert len(colours) <= 256, "more than 256 colours"
    assert not MAPPED_3D_COLOURS & set(colours), "a colour that LR_LOADMAP3DCOLORS replaces"
    return colours + [(0, 0, 0)] * (256 - len(colours))


def colour_table(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)


def info_header(width, height, bits, image_size, colours_used):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size,
                       3780, 3780, colours_used, 0)


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def indexed_rows(pixels, palette):
    """Bottom-up 8-bit rows, each padded to four bytes."""
    index = {}
    for i, colour in enumerate(palette):
        index.setdefault(colour, i)
    width = len(pixels[0])
    pad = bytes(stride(width, 8) - width)
    return b"".join(bytes(index[c] for c in row) + pad for row in reversed(pixels))


def write_banner(path):
    pixels = banner_pixels()
    palette = palette_of(pixels)
    bits = indexed_rows(pixels, palette)
    dib = info_header(BANNER_WIDTH, BANNER_HEIGHT, 8, len(bits), 256) + colour_table(palette) + bits
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + 40 + 1024)
    with open(path, "wb") as f:
        f.write(file_header + dib)


def icon_pixels(size):
    """Rows of colours, None where the icon is transparent."""
    rows = [[None] * size for _ in range(size)]

    def put(x, y, colour):
        rows[y][x] = colour

    if size == 32:
        draw_emblem(put, 1, 1, 14, 2, border=1, inset=3)
    else:
        draw_emblem(put, 1, 1, 6, 2, border=1, inset=1)
    return rows


def mask_rows(pixels):
    """The 1-bit AND mask, bottom-up: 1 where the icon is transparent."""
    size = len(pixels)
    out = b""
    for row in reversed(pixels):
        bits = bytearray(stride(size, 1))
        for x, c in enumerate(row):
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def icon_image(size, bits):
    pixels = icon_pixels(size)
    mask = mask_rows(pixels)
    if bits == 8:
        palette = palette_of([[c or (0, 0, 0) for c in row] for row in pixels])
        colour = indexed_rows([[c or (0, 0, 0) for c in row] for row in pixels], palette)
        table = colour_table(palette)
        used = 256
    else:
        colour = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 255) if c else bytes(4)
                          for row in reversed(pixels) for c in row)
        table = b""
        used = 0
    # An icon image is as tall as its colour rows and its mask rows together.
    header = info_header(size, 2 * size, bits, len(colour) + len(mask), used)
    return header + table + colour + mask


def write_icon(path):
    images = [(32, 8), (16, 8), (32, 32), (16, 32)]
    data = [icon_image(size, bits) for size, bits in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits), image in zip(images, data):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(data))


if __name__ == "__main__":
    write_banner(os.path.join(RES_DIR, "banner.bmp"))
    write_icon(os.path.join(RES_DIR, "plugin.ico"))
