#!/usr/bin/env python3
"""Draws the components manager's window pictures: the link icons (16 pixels:
component.png, refresh.png, restore.png, wrench.png), the restart warning (warning.png,
32 pixels) and the request page's busy strip (activity.png, eight 32 pixel frames one
above the other).

    python3 make_images.py [output folder]     (default: this script's folder)

Plain Python; the PNG writer, supersampling and blending are those of the skins
installer's make_images.py.
"""
import importlib.util
import math
import os
import sys


def _themer_images():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "qlnthemer", "res", "make_images.py")
    spec = importlib.util.spec_from_file_location("themer_make_images", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


THEMER = _themer_images()
paint = THEMER.paint
write_png = THEMER.HOST.write_png
segment_distance = THEMER.HOST.segment_distance

BLUE = (52, 110, 190, 255)
DARK = (30, 60, 110, 255)
GREEN = (46, 150, 70, 255)
GREY = (90, 96, 104, 255)
AMBER = (240, 180, 30, 255)


def blank(width, height):
    return [[(0, 0, 0, 0)] * width for _ in range(height)]


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring(cx, cy, outer, inner, start=0.0, end=360.0):
    def inside(x, y):
        r = math.hypot(x - cx, y - cy)
        if not inner <= r <= outer:
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= angle <= end if start <= end else angle >= start or angle <= end

    return inside


def triangle(ax, ay, bx, by, cx, cy):
    def side(px, py, x0, y0, x1, y1):
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)

    def inside(x, y):
        d1, d2, d3 = side(x, y, ax, ay, bx, by), side(x, y, bx, by, cx, cy), side(x, y, cx, cy, ax, ay)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)

    return inside


def line(x0, y0, x1, y1, width):
    return lambda x, y: segment_distance(x, y, x0, y0, x1, y1) <= width / 2


def component():
    pixels = blank(16, 16)
    paint(pixels, rect(2, 5, 14, 14.5), DARK)
    paint(pixels, rect(3, 6, 13, 13.5), BLUE)
    paint(pixels, triangle(2, 5, 5, 1.5, 14, 5), DARK)
    paint(pixels, rect(6.5, 5, 9.5, 8), AMBER)
    return pixels


def refresh():
    pixels = blank(16, 16)
    paint(pixels, ring(8, 8, 6.5, 4, 30, 300), GREEN)
    paint(pixels, triangle(10, 1, 15.5, 5.5, 9.5, 7.5), GREEN)
    return pixels


def restore():
    pixels = blank(16, 16)
    paint(pixels, rect(2, 8, 14, 15), GREY)
    paint(pixels, rect(3, 9, 13, 14), (235, 238, 242, 255))
    paint(pixels, line(8, 11, 8, 3.5, 2.2), BLUE)
    paint(pixels, triangle(3.5, 5.5, 8, 0.5, 12.5, 5.5), BLUE)
    return pixels


def wrench():
    pixels = blank(16, 16)
    paint(pixels, line(3, 13, 9.5, 6.5, 3), GREY)
    paint(pixels, ring(11, 5, 4.5, 0, 0, 360), GREY)
    # The jaw's notch: painting cannot take colour away, so those pixels are cleared.
    for py in range(16):
        for px in range(16):
            if segment_distance(px + 0.5, py + 0.5, 12, 4, 16, 0) <= 1.4:
                pixels[py][px] = (0, 0, 0, 0)
    return pixels


def warning():
    pixels = blank(32, 32)
    paint(pixels, triangle(16, 2, 30.5, 29, 1.5, 29), (150, 100, 0, 255))
    paint(pixels, triangle(16, 4.5, 28.5, 27.5, 3.5, 27.5), AMBER)
    paint(pixels, line(16, 11, 16, 19.5, 3.2), (40, 30, 0, 255))
    paint(pixels, ring(16, 23.5, 1.8, 0, 0, 360), (40, 30, 0, 255))
    return pixels


def activity():
    """Eight frames of eight spokes, the bright one turning by 45 degrees per frame."""
    frames = []
    for frame in range(8):
        pixels = blank(32, 32)
        for spoke in range(8):
            angle = math.radians(spoke * 45 - 90)
            age = (frame - spoke) % 8
            shade = max(60, 255 - age * 28)
            colour = (BLUE[0], BLUE[1], BLUE[2], shade)
            x0, y0 = 16 + 7 * math.cos(angle), 16 + 7 * math.sin(angle)
            x1, y1 = 16 + 13 * math.cos(angle), 16 + 13 * math.sin(angle)
            paint(pixels, line(x0, y0, x1, y1, 3.2), colour)
        frames.extend(pixels)
    return frames


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, pixels in (("component.png", component()), ("refresh.png", refresh()), ("restore.png", restore()),
                         ("wrench.png", wrench()), ("warning.png", warning()), ("activity.png", activity())):
        write_png(os.path.join(out, name), len(pixels[0]), len(pixels), pixels)


if __name__ == "__main__":
    main()
