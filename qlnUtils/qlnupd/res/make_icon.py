#!/usr/bin/env python3
"""Draws the components manager's icon (qlnupd.ico, also its notification-area icon): a
component box with a green "download" arrow, at 16, 32 and 48 pixels, 32-bit with alpha.
Uses the settings cleaner's icon writer. Run: python3 make_icon.py"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "qlnclear", "res"))
import make_icon as icon_writer  # noqa: E402


def shapes():
    def box(x, y):
        return 0.10 <= x <= 0.90 and 0.46 <= y <= 0.92

    def box_border(x, y):
        return box(x, y) and not (0.15 <= x <= 0.85 and 0.51 <= y <= 0.87)

    def slot(x, y):
        return 0.30 <= x <= 0.70 and 0.46 <= y <= 0.56

    def arrow(x, y):
        shaft = 0.40 <= x <= 0.60 and 0.04 <= y <= 0.46
        head = 0.38 <= y <= 0.74 and abs(x - 0.5) <= (0.74 - y) * 0.9
        return shaft or head

    return [
        (box, (70, 125, 200, 255)),
        (box_border, (35, 70, 130, 255)),
        (slot, (35, 70, 130, 255)),
        (arrow, (40, 160, 60, 255)),
    ]


def main():
    icon_writer.write_ico(os.path.join(here, "qlnupd.ico"), lambda s: icon_writer.render_layers(s, shapes()))


if __name__ == "__main__":
    main()
