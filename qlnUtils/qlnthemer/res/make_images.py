#!/usr/bin/env python3
"""Draws the skins installer's pictures: the wizard's side banner (164 x 314, a dusk
gradient with three fanned skin cards) and the program icon (a stack of
skin cards in 16, 32 and 48 pixels).

    python3 make_images.py [output folder]     (default: this script's folder)

Plain Python; the PNG writer and the 4 x 4 supersampling are those of the host's
make_images.py, the icon writer the settings cleaner's make_icon.py.
"""
import importlib.util
import math
import os
import sys



def _host_images():
    """The host's picture script, for its PNG writer."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "qlnHost", "res", "make_images.py")
    spec = importlib.util.spec_from_file_location("host_make_images", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


HOST = _host_images()
write_png = HOST.write_png

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "qlnclear", "res"))
import make_icon as icon_writer  # noqa: E402  the settings cleaner's icon writer


def blend(under, colour, cover):
    """Straight-alpha 'over' of colour (r, g, b, a 0-255) with coverage 0-1 onto under."""
    r, g, b, a = colour
    alpha = a / 255.0 * cover
    ur, ug, ub, ua = under
    ua /= 255.0
    out_a = alpha + ua * (1 - alpha)
    if out_a <= 0:
        return (0, 0, 0, 0)

    def mix(c, u):
        return int(round((c * alpha + u * ua * (1 - alpha)) / out_a))

    return (mix(r, ur), mix(g, ug), mix(b, ub), int(round(out_a * 255)))


def paint(pixels, inside, colour):
    height, width = len(pixels), len(pixels[0])
    for py, row in enumerate(HOST.coverage(width, height, inside)):
        for px, cover in enumerate(row):
            if cover:
                pixels[py][px] = blend(pixels[py][px], colour, cover)


def rounded_card(cx, cy, w, h, angle, radius):
    """Inside-test of a rounded rectangle centred at (cx, cy), turned by angle degrees."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        qx, qy = abs(u) - (w / 2 - radius), abs(v) - (h / 2 - radius)
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) <= radius

    return inside


def card_stack(pixels, cx, cy, scale, outline):
    cards = [
        (-16, (230, 126, 34, 255)),   # amber
        (0, (46, 160, 120, 255)),     # teal
        (16, (70, 110, 220, 255)),    # blue
    ]
    w, h = 22 * scale, 30 * scale
    for angle, colour in cards:
        ox = angle / 16.0 * 8 * scale
        if outline:
            paint(pixels, rounded_card(cx + ox, cy, w + 2 * outline, h + 2 * outline, angle, 3 * scale + outline),
                  (255, 255, 255, 230))
        paint(pixels, rounded_card(cx + ox, cy, w, h, angle, 3 * scale), colour)
        # a title bar and two lines on each card, as a skin preview shows
        paint(pixels, rounded_card(cx + ox, cy - h * 0.32, w * 0.8, h * 0.12, angle, 1 * scale),
              (255, 255, 255, 200))


def banner():
    width, height = 164, 314
    top, bottom = (38, 52, 92), (118, 72, 140)
    pixels = []
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
        pixels.append([colour + (255,)] * width)
    # soft rings behind the cards
    for radius, alpha in ((70, 28), (52, 34), (36, 40)):
        paint(pixels, lambda x, y, r=radius: math.hypot(x - 82, y - 150) <= r, (255, 255, 255, alpha))
    card_stack(pixels, 82, 150, 2.2, 2)
    # a thin light line along the right edge, where the pages begin
    for y in range(height):
        pixels[y][width - 1] = blend(pixels[y][width - 1], (255, 255, 255, 255), 0.35)
    return width, height, pixels


def icon(size):
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    card_stack(pixels, size / 2, size / 2 + size / 32, size / 36.0, 0)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    w, h, pixels = banner()
    write_png(os.path.join(folder, "wiz-skin.png"), w, h, pixels)
    icon_writer.write_ico(os.path.join(folder, "qlnthemer.ico"), icon, mask_from_alpha=True)


if __name__ == "__main__":
    main()
