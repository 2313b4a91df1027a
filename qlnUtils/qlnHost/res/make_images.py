#!/usr/bin/env python3
"""Draws the host's dialog images: the hot key field's clear icon in 24, 20 and 16
pixels, the clear button's background strip (normal, hot, pressed, stacked), the skin
preview's desktop tile and the About tab's picture.

    python3 make_images.py [output folder]     (default: this script's folder)

Plain Python (zlib for the PNG data); shapes are supersampled 4 x 4 for smooth edges.
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first, straight alpha."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def coverage(width, height, inside):
    """Fraction of each pixel's samples for which inside(x, y) holds."""
    grid = []
    for py in range(height):
        row = []
        for px in range(width):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                        hits += 1
            row.append(hits / (SAMPLES * SAMPLES))
        grid.append(row)
    return grid


def segment_distance(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))


def clear_icon(size):
    """A dark grey cross with round ends inside a light disc."""
    centre = size / 2.0
    radius = size * 0.46
    arm = size * 0.2
    stroke = max(1.0, size / 12.0)

    def in_disc(x, y):
        return math.hypot(x - centre, y - centre) <= radius

    def in_cross(x, y):
        a = segment_distance(x, y, centre - arm, centre - arm, centre + arm, centre + arm)
        b = segment_distance(x, y, centre - arm, centre + arm, centre + arm, centre - arm)
        return min(a, b) <= stroke

    disc = coverage(size, size, in_disc)
    cross = coverage(size, size, in_cross)
    disc_colour = (208, 208, 208)
    cross_colour = (80, 80, 80)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            c, d = cross[y][x], disc[y][x]
            # The cross over the disc, "over" compositing with straight alpha.
            alpha = c + d * (1 - c)
            if alpha <= 0:
                row.append((0, 0, 0, 0))
                continue
            rgb = tuple(round((cross_colour[i] * c + disc_colour[i] * d * (1 - c)) / alpha) for i in range(3))
            row.append(rgb + (round(alpha * 255),))
        pixels.append(row)
    return pixels


def button_frame(size, fill, border):
    """A rounded square (corner radius 3, within the nine-slice margin) or nothing."""
    if fill is None:
        return [[(0, 0, 0, 0)] * size for _ in range(size)]
    r = 3.0

    def inside_rounded(x, y, inset):
        lo, hi = inset, size - inset
        rr = r - inset
        cx = min(max(x, lo + rr), hi - rr)
        cy = min(max(y, lo + rr), hi - rr)
        return lo <= x <= hi and lo <= y <= hi and math.hypot(x - cx, y - cy) <= rr

    outer = coverage(size, size, lambda x, y: inside_rounded(x, y, 0.0))
    inner = coverage(size, size, lambda x, y: inside_rounded(x, y, 1.0))
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            o, i = outer[y][x], inner[y][x]
            if o <= 0:
                row.append((0, 0, 0, 0))
                continue
            colour = tuple(round((fill[k] * i + border[k] * (o - i)) / o) for k in range(3))
            row.append(colour + (round(o * 255),))
        pixels.append(row)
    return pixels


def preview_tile(size):
    """A quiet two-tone check, the desktop a previewed toolbar sits on."""
    light, dark = (200, 214, 228, 255), (184, 200, 218, 255)
    half = size // 2
    return [[light if (x < half) == (y < half) else dark for x in range(size)] for y in range(size)]


def about_picture(size):
    """A blue disc holding a white slanted quill stroke."""
    centre = size / 2.0
    disc = coverage(size, size, lambda x, y: (x - centre) ** 2 + (y - centre) ** 2 <= (size * 0.47) ** 2)
    stroke = coverage(size, size, lambda x, y: segment_distance(x, y, size * 0.3, size * 0.72,
                                                                size * 0.72, size * 0.26) <= size * 0.07)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            d, s = disc[y][x], stroke[y][x]
            colour = tuple(round(46 * (1 - s) + 255 * s) if k == 0 else
                           round((110 if k == 1 else 190) * (1 - s) + 255 * s) for k in range(3))
            row.append(colour + (round(d * 255),))
        pixels.append(row)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for size, name in ((24, "delhkicon.png"), (20, "delhkicon20.png"), (16, "delhkicon16.png")):
        write_png(os.path.join(folder, name), size, size, clear_icon(size))
    frame = 24
    strip = (button_frame(frame, None, None)
             + button_frame(frame, (229, 241, 251), (126, 180, 234))    # hot
             + button_frame(frame, (204, 228, 247), (86, 157, 229)))    # pressed
    write_png(os.path.join(folder, "delhkbg.png"), frame, frame * 3, strip)
    write_png(os.path.join(folder, "preview-bg.png"), 16, 16, preview_tile(16))
    write_png(os.path.join(folder, "about.png"), 48, 48, about_picture(48))


if __name__ == "__main__":
    main()
