#!/usr/bin/env python3
"""Writes the small image files the image tests embed as resources.

Run from anywhere: python3 common/tests/data/make_fixtures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def png(width, height, colour_type, rows, extra_chunks=(), declared=None):
    """rows: top-down list of raw scanline bytes (no filter byte)."""
    w, h = declared or (width, height)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + b"".join(chunk(k, v) for k, v in extra_chunks)
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def rgba_png(pixels):
    """pixels: top-down rows of (r, g, b, a)."""
    rows = [bytes(c for p in row for c in p) for row in pixels]
    return png(len(pixels[0]), len(pixels), 6, rows)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# 2 x 2: half-transparent, opaque red / fully transparent white, opaque blue.
write("half.png", rgba_png([
    [(200, 100, 50, 128), (255, 0, 0, 255)],
    [(255, 255, 255, 0), (0, 0, 255, 255)],
]))

# 2 x 1 palette image with a transparency table: half-transparent blue, opaque green.
write("palette.png", png(2, 1, 3, [bytes([0, 1])], extra_chunks=[
    (b"PLTE", bytes([0, 0, 255, 0, 255, 0])),
    (b"tRNS", bytes([128, 255])),
]))

# Declares 50000 x 50000 RGBA (10 GB of pixels) but carries a single row.
write("huge.png", png(1, 1, 6, [bytes(4)], declared=(50000, 50000)))

# 2 x 2 24-bit bottom-up BMP: bottom row blue, green; top row red, white.
def bmp24(rows_bottom_up):
    width = len(rows_bottom_up[0])
    stride = (width * 3 + 3) & ~3
    body = b""
    for row in rows_bottom_up:
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        body += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, len(rows_bottom_up), 1, 24, 0,
                         len(body), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    return file_header + header + body

write("opaque.bmp", bmp24([[(0, 0, 255), (0, 255, 0)], [(255, 0, 0), (255, 255, 255)]]))

# 2 x 1 GIF: red, then palette entry 1 marked transparent by the control extension.
write("transparent.gif", b"GIF89a" + struct.pack("<HHBBB", 2, 1, 0x80, 0, 0)
      + bytes([255, 0, 0, 0, 255, 0])
      + bytes([0x21, 0xF9, 4, 1, 0, 0, 1, 0])
      + b"\x2c" + struct.pack("<HHHHB", 0, 0, 2, 1, 0)
      # LZW, minimum code size 2: clear (4), 0, 1, end (5) as 3-bit codes, low bits first.
      + bytes([2, 2, 0x44, 0x0A, 0]) + b"\x3b")

# 2 x 1 icon with a 32-bit image: (200, 100, 50) at alpha 128, then opaque blue.
def ico32(pixels):
    width, height = len(pixels[0]), len(pixels)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    and_mask = bytes(((width + 31) // 32) * 4 * height)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    return (struct.pack("<HHH", 0, 1, 1)
            + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 22) + image)

write("alpha.ico", ico32([[(200, 100, 50, 128), (0, 0, 255, 255)]]))

# 24 x 24 skin frame with 8-pixel margins: rounded dark border, soft shadowed edge,
# translucent light centre.
def frame_pixel(x, y, size=24, radius=7.5):
    cx = min(max(x + 0.5, radius), size - radius)
    cy = min(max(y + 0.5, radius), size - radius)
    distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    if distance > radius:
        return (0, 0, 0, 0)
    inner = min(x, y, size - 1 - x, size - 1 - y)
    if inner < 2 or distance > radius - 2:
        return (20, 50, 120, 255)
    if inner < 8:
        shade = 150 + 10 * inner
        return (shade - 60, shade - 20, 255, 230)
    return (235, 240, 250, 200)

write("frame.png", rgba_png([[frame_pixel(x, y) for x in range(24)] for y in range(24)]))

# Crafted files that once broke the decoder; the loader must refuse each quickly.
# An icon whose image header claims -1 rows: the decoder sized its buffer for one row
# and then copied the whole rest of the entry into it.
def negative_height_icon():
    header = struct.pack("<IiiHHIIiiII", 40, 4, -2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + bytes([0x41]) * 120
    return (struct.pack("<HHH", 0, 1, 1)
            + struct.pack("<BBBBHHII", 4, 1, 0, 0, 1, 32, len(image), 22) + image)

write("hostile-negative-height.ico", negative_height_icon())

# An icon image of 64 bits per pixel: the decoder made 8-bit rows and copied 64-bit
# rows into them, and the damaged heap then had it read through a null pointer.
def wide_pixel_icon():
    image = struct.pack("<IiiHHIIiiII", 40, 4, 8, 1, 64, 0, 0, 0, 0, 0, 0) + bytes(64)
    return (struct.pack("<HHH", 0, 1, 1)
            + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, 40, 22) + image)

write("hostile-null-read.ico", wide_pixel_icon())
# Formats the programs never use, each of which made the decoder loop forever:
# an IFF whose chunk sizes never add up to its form size,
write("hostile-spin.iff", b"FORM" + struct.pack(">I", 17) + b"ILBM" + b"ABCD"
      + struct.pack(">I", 4) + b"WXYZ")
# a Sun raster of 65536 rows, more than its 16-bit row counter can reach,
write("hostile-spin.ras", struct.pack(">8I", 0x59A66A95, 1, 65536, 8, 0, 1, 0, 0))
# an X bitmap whose data ends before its declared size.
write("hostile-spin.xbm", b"#define a_width 64\n#define a_height 64\nstatic char a_bits[] = {\n")
