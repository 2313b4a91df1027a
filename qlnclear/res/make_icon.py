#!/usr/bin/env python3
"""Draws the settings cleaner's icon (qlnclear.ico): a settings sheet with a red
"remove" badge, at 16, 32 and 48 pixels, 32-bit with alpha. Run: python3 make_icon.py"""
import math
import os
import struct

SUPERSAMPLE = 4


def shapes(size):
    """Layers drawn in order: (inside-test in unit coordinates 0..1, RGBA)."""
    def sheet(x, y):
        return 0.16 <= x <= 0.72 and 0.06 <= y <= 0.86 and not (x > 0.56 and y < 0.06 + (x - 0.56))

    def sheet_border(x, y):
        inner = 0.19 <= x <= 0.69 and 0.09 <= y <= 0.83 and not (x > 0.53 and y < 0.12 + (x - 0.56))
        return sheet(x, y) and not inner

    def fold(x, y):
        return 0.56 <= x <= 0.72 and 0.06 <= y <= 0.22 and y >= 0.06 + (x - 0.56)

    def text_lines(x, y):
        for top in (0.30, 0.44, 0.58):
            if 0.27 <= x <= 0.62 and top <= y <= top + 0.06:
                return True
        return False

    def badge(x, y):
        return math.hypot(x - 0.70, y - 0.70) <= 0.28

    def cross(x, y):
        if math.hypot(x - 0.70, y - 0.70) > 0.18:
            return False
        u, v = x - 0.70, y - 0.70
        return abs(u - v) <= 0.06 or abs(u + v) <= 0.06

    return [
        (sheet, (255, 255, 255, 255)),
        (sheet_border, (110, 120, 135, 255)),
        (fold, (200, 206, 214, 255)),
        (text_lines, (150, 165, 185, 255)),
        (badge, (205, 40, 40, 255)),
        (cross, (255, 255, 255, 255)),
    ]


def render(size):
    return render_layers(size, shapes(size))


def render_layers(size, layers):
    """Draws (inside-test, RGBA) layers over a transparent square, supersampled, as rows of RGBA."""
    pixels = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    colour = (0, 0, 0, 0)
                    for inside, rgba in layers:
                        if inside(x, y):
                            colour = rgba
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if alpha > 0:
                rgb = [int(round(c / acc[3])) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], int(round(alpha * 255))))
        pixels.append(row)
    return pixels


def bmp_entry(size, pixels, mask_from_alpha=False):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)  # alpha decides; the mask is clear unless asked for
        if mask_from_alpha:
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(body) + bytes(mask)


def write_ico(path, render_size, sizes=(16, 32, 48), mask_from_alpha=False):
    """Writes a 32-bit icon with one image for each size, drawn by render_size(size); with
    mask_from_alpha the AND mask also marks the fully transparent pixels."""
    images = [bmp_entry(s, render_size(s), mask_from_alpha) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    write_ico(os.path.join(os.path.dirname(os.path.abspath(__file__)), "qlnclear.ico"), render)


if __name__ == "__main__":
    main()
