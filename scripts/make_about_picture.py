#!/usr/bin/env python3
"""Draws the About box's picture: a ball bouncing over a toned floor, the frames before
and after the current one shown in two onion-skin tints, as a 256 x 128 BMP with 8-bit
colour indices and a 256-entry colour table. The About box zooms it in and out and repeats
it as tiles, so the drawing wraps around left to right.

Usage: make_about_picture.py OUTPUT.bmp
"""
import math
import struct
import sys

WIDTH, HEIGHT = 256, 128
LEVELS = 16  # shades per ink, from paper (0) to full ink (15)
FLOOR = 108  # top of the floor line
RADIUS = 11.0
SUBSAMPLES = 4  # per side, for smooth edges

# Ink colours; each gets LEVELS indices blending from paper to the ink.
PAPER = (255, 255, 255)
INKS = {
    "black": (0, 0, 0),
    "before": (230, 90, 60),  # frames before the current one
    "after": (60, 110, 230),  # frames after it
    "grey": (150, 150, 150),
}
INK_ORDER = ["black", "before", "after", "grey"]


def palette():
    colours = []
    for name in INK_ORDER:
        ink = INKS[name]
        for level in range(LEVELS):
            a = level / (LEVELS - 1)
            colours.append(tuple(round(p + (i - p) * a) for p, i in zip(PAPER, ink)))
    # The rest of the table is unused; a soft ramp keeps it harmless.
    while len(colours) < 256:
        g = 255 - (len(colours) - 64) // 2
        colours.append((g, g, g))
    return colours


def index_of(ink, coverage):
    level = max(0, min(LEVELS - 1, round(coverage * (LEVELS - 1))))
    if level == 0:
        return 0  # paper is level 0 of the first ink
    return INK_ORDER.index(ink) * LEVELS + level


def ball_height(x):
    """Height of the ball's centre above its resting place at column x: two arcs per width."""
    t = ((x % 128) - 64) / 64.0
    return 64.0 * (1.0 - t * t)


def balls():
    """(centre x, centre y, horizontal radius, vertical radius, ink) from back to front."""
    out = []
    for step, ink in [(-3, "before"), (-2, "before"), (-1, "before"), (2, "after"), (1, "after"),
                      (0, "black")]:
        x = 176 + step * 24
        h = ball_height(x)
        # Squashed where it meets the floor, stretched a little while falling fast.
        squash = max(0.0, 1.0 - h / 12.0) * 0.35
        stretch = 0.0 if squash else min(0.15, abs(x % 128 - 64) / 64.0 * 0.15)
        rx = RADIUS * (1.0 + squash - stretch * 0.5)
        ry = RADIUS * (1.0 - squash + stretch)
        cy = FLOOR - ry - h
        out.append((x % WIDTH, cy, rx, ry, ink))
    return out


def inside_ellipse(px, py, cx, cy, rx, ry):
    # The picture repeats sideways, so distances wrap around the width.
    dx = (px - cx + WIDTH / 2) % WIDTH - WIDTH / 2
    return (dx / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0


def layers_at(px, py, shapes):
    """The ink at one sample point, the topmost layer winning."""
    ink = None
    # The path the ball follows, as a dashed thin line.
    path_y = FLOOR - RADIUS - ball_height(px)
    if abs(py - path_y) < 0.6 and int(px) % 6 < 3:
        ink = "grey"
    # The floor: a solid line with a dotted tone under it.
    if FLOOR <= py < FLOOR + 2:
        ink = "black"
    elif py >= FLOOR + 4 and (int(px) + int(py)) % 4 == 0 and int(py) % 2 == 0:
        ink = "black"
    # Shadows on the floor, darker the nearer the ball is.
    for cx, cy, rx, ry, _ in shapes:
        h = FLOOR - ry - cy
        if inside_ellipse(px, py, cx, FLOOR - 1, rx * (1.2 - h / 160.0), 2.0):
            ink = "grey"
    for cx, cy, rx, ry, shape_ink in shapes:
        if inside_ellipse(px, py, cx, cy, rx, ry):
            ink = shape_ink
            # A paper-white highlight on the current ball.
            if shape_ink == "black" and inside_ellipse(px, py, cx - rx * 0.35, cy - ry * 0.4,
                                                       rx * 0.25, ry * 0.2):
                ink = None
        elif inside_ellipse(px, py, cx, cy, rx + 1.2, ry + 1.2) and shape_ink != "black":
            # Onion-skin frames show as outlines around a lighter fill.
            ink = shape_ink
    return ink


def render():
    shapes = balls()
    pixels = []
    fill = {}
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            counts = {}
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    ink = layers_at(x + (sx + 0.5) / SUBSAMPLES, y + (sy + 0.5) / SUBSAMPLES,
                                    shapes)
                    if ink:
                        counts[ink] = counts.get(ink, 0) + 1
            if not counts:
                row.append(0)
                continue
            ink, n = max(counts.items(), key=lambda item: item[1])
            coverage = sum(counts.values()) / SUBSAMPLES ** 2
            # Onion-skin fills are lighter than their outlines.
            row.append(index_of(ink, coverage))
        pixels.append(row)
    # Lighten the inside of the onion-skin balls to a wash.
    for cx, cy, rx, ry, ink in shapes:
        if ink == "black":
            continue
        for y in range(HEIGHT):
            for x in range(WIDTH):
                if inside_ellipse(x + 0.5, y + 0.5, cx, cy, rx - 0.8, ry - 0.8):
                    pixels[y][x] = index_of(ink, 0.3)
    return pixels


def write_bmp(path, pixels, colours):
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    # Rows bottom to top, as the format stores them; 256 bytes need no padding.
    data = b"".join(bytes(row) for row in reversed(pixels))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_bmp(sys.argv[1], render(), palette())


if __name__ == "__main__":
    main()
