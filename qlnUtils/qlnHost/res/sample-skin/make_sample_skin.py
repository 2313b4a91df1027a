#!/usr/bin/env python3
"""Writes the sample toolbar skin "Slate": its definition "qlnhost.xml", its catalogue
entry "qlnhost-skin.ini" and the pictures it names.

    python3 make_sample_skin.py [output folder]     (default: this script's folder)

The definition has a node for every state the host knows: four sides, full-row and
floating, unlocked and locked, background and shadow, and the four markers. Each
node's "width" is 24 plus its place in that list (0 to 35), so a reader can tell which
node was chosen. Between them the nodes use every radius form, each placement rule,
two fills on one path, image tiling both ways, a default and a given border, and the
element-name case rules ("RECTANGLE" is a rectangle, "BACKGROUND-CLIP" is not a clip).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_images import coverage, write_png  # noqa: E402

SIDES = (("left", 3), ("right", 4), ("top", 1), ("bottom", 2))
STATES = ((1, 0), (1, 1), (0, 0), (0, 1))  # (full-row, locked), the reader's order
RADII = {"left": 'radius="3"', "right": 'radius="3 6"', "top": 'radius="3 6 1"', "bottom": 'radius="3 6 1 5"'}


def frame_picture():
    """12 x 12: a light top edge and a dark bottom edge, 3 pixels each, clear inside."""
    pixels = []
    for y in range(12):
        row = []
        for x in range(12):
            if y < 3:
                row.append((255, 255, 255, 150 - 40 * y))
            elif y >= 9:
                row.append((20, 30, 40, 40 + 40 * (y - 9)))
            elif x < 3 or x >= 9:
                row.append((255, 255, 255, 40))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def grip_picture():
    """4 x 4 tile of a raised dot: dark at (1, 1), light at (2, 2)."""
    pixels = [[(0, 0, 0, 0)] * 4 for _ in range(4)]
    pixels[1][1] = (40, 50, 60, 255)
    pixels[2][2] = (250, 250, 250, 255)
    return pixels


def shadow_picture():
    """16 x 16 soft shadow: opaque core, fading over the 6-pixel margins."""
    size, margin = 16, 6.0

    def alpha(x, y):
        dx = max(margin - x, 0.0, x - (size - margin))
        dy = max(margin - y, 0.0, y - (size - margin))
        d = math.hypot(dx, dy) / margin
        return max(0.0, 1.0 - d) ** 2

    cover = coverage(size, size, lambda x, y: True)
    return [[(0, 0, 0, round(96 * alpha(x + 0.5, y + 0.5) * cover[y][x])) for x in range(size)]
            for y in range(size)]


def background_node(side, full_row, locked, width):
    horizontal = side in ("top", "bottom")
    attrs = ['width="%d"' % width, 'height="28"']
    grip = 6 if not full_row else 2
    near, far = ("content-left", "content-right") if horizontal else ("content-top", "content-bottom")
    across = ("content-top", "content-bottom") if horizontal else ("content-left", "content-right")
    attrs += ['%s="%d"' % (near, grip), '%s="2"' % far, '%s="2"' % across[0], '%s="2"' % across[1]]
    if full_row:
        attrs.append('border="1"')       # floating nodes take the default border
    if locked:
        attrs.append('side-border="2"')  # unlocked nodes take the default side border
    gradient = "v-gradient" if horizontal else "h-gradient"
    radius = 'radius="0"' if full_row else RADII[side]
    if side == "top" and not full_row and locked:
        radius += ' radius-top-left="0"'
    body = []
    rect_name = "RECTANGLE" if (side == "top" and not full_row and not locked) else "rectangle"
    body.append('<%s %s>' % (rect_name, radius))
    body.append('  <fill>')
    body.append('    <%s><color location="0" value="#8aa4c0"/><color location="100" value="SlateGray"/></%s>'
                % (gradient, gradient))
    body.append('    <solid><color value="rgba(255, 255, 255, 48)"/></solid>')
    body.append('  </fill>')
    body.append('  <stroke line-width="1"><solid><color value="#2f3f4f"/></solid></stroke>')
    body.append('</%s>' % rect_name)
    if full_row:
        body.append('<image src="frame.png" margins="3"/>')
    if not full_row and not locked:
        image = "IMAGE" if side == "top" else "image"
        if horizontal:
            body.append('<%s src="grip.png" left="2" width="4" top="4" bottom="4" tile-y="true"/>' % image)
        else:
            body.append('<%s src="grip.png" top="2" height="4" left="4" right="4" tile-x="true"/>' % image)
    if not full_row:
        body.append('<background-clip %s/>' % RADII[side])
    if side == "top" and not full_row and not locked:
        body.append('<BACKGROUND-CLIP radius="0"/>')
    if side == "bottom" and not full_row and not locked:
        body.append('<background-clip radius="9"/>')  # the second one replaces the first
    return attrs, body


def shadow_node(width):
    return ['width="%d"' % width], ['<image src="shadow.png" margins="6"/>']


def marker_node(width):
    body = ['<rectangle width="8" height="8" radius="4">',
            '  <fill><solid><color value="DodgerBlue"/></solid></fill>',
            '</rectangle>',
            '<rectangle right="0" width="3"><fill><solid><color value="#fff"/></solid></fill></rectangle>',
            '<rectangle left="0" width="3"><fill><solid><color value="#000"/></solid></fill></rectangle>',
            '<rectangle left="2" right="2" top="2" bottom="2" height="50">'
            '<stroke><h-gradient><color location="0" value="ff000080"/>'
            '<color location="100" value="rgb(0 0 255)"/></h-gradient></stroke></rectangle>']
    return ['width="%d"' % width], body


def definition():
    nodes = {name: {} for name, _ in SIDES}
    row = 0
    for kind in ("background", "shadow"):
        for name, _ in SIDES:
            for full_row, locked in STATES:
                group = "full-row" if full_row else "floating"
                if kind == "background":
                    leaf = "locked" if locked else "unlocked"
                    attrs, body = background_node(name, full_row, locked, 24 + row)
                else:
                    leaf = "shadow-locked" if locked else "shadow-unlocked"
                    attrs, body = shadow_node(24 + row)
                nodes[name].setdefault(group, []).append((leaf, attrs, body))
                row += 1
    for name, _ in SIDES:
        nodes[name]["marker"] = marker_node(24 + row)
        row += 1

    out = ['<?xml version="1.0" encoding="utf-8"?>', '<!-- Slate: the sample toolbar skin. -->', '<qlnhostskin>']
    for name, _ in SIDES:
        out.append('  <%s>' % name)
        for group in ("full-row", "floating"):
            out.append('    <%s>' % group)
            for leaf, attrs, body in nodes[name][group]:
                out.append('      <%s %s>' % (leaf, " ".join(attrs)))
                out += ['        ' + line for line in body]
                out.append('      </%s>' % leaf)
            out.append('    </%s>' % group)
        attrs, body = nodes[name]["marker"]
        out.append('    <marker %s>' % " ".join(attrs))
        out += ['      ' + line for line in body]
        out.append('    </marker>')
        out.append('  </%s>' % name)
    out.append('</qlnhostskin>')
    return "\n".join(out) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(folder, "frame.png"), 12, 12, frame_picture())
    write_png(os.path.join(folder, "grip.png"), 4, 4, grip_picture())
    write_png(os.path.join(folder, "shadow.png"), 16, 16, shadow_picture())
    with open(os.path.join(folder, "qlnhost.xml"), "w", newline="\r\n") as out:
        out.write(definition())
    with open(os.path.join(folder, "qlnhost-skin.ini"), "w", newline="\r\n") as out:
        out.write("[general]\nSkinName=Slate\nAuthorName=Quillon utilities\n"
                  "AuthorURL=https://example.invalid/slate\nAuthorEmail=skins@example.invalid\n")


if __name__ == "__main__":
    main()
