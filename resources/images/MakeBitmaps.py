#!/usr/bin/env python3
"""Draws the module's small bitmaps (24-bit BMP files) into the folder given as argument.

Each picture is drawn from geometry (discs, triangles) and a pixel pattern for its sign, so
the images are ours and reproducible; windres compiles them with Images.rc.
"""
import struct
import sys
from pathlib import Path

GREEN = (0, 255, 0)
SILVER = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (220, 30, 30)
YELLOW = (250, 210, 40)
BLUE = (30, 80, 200)


def write_bmp(path, pixels):
    """pixels: rows top to bottom of (r, g, b)."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + body)


def canvas(width, height, background):
    return [[background] * width for _ in range(height)]


def disc(pixels, colour, cx, cy, radius):
    for y, row in enumerate(pixels):
        for x in range(len(row)):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2:
                row[x] = colour


def triangle(pixels, colour, top, bottom, width):
    """An upward triangle with its apex at (width / 2, top) and its base on row bottom."""
    for y in range(top, bottom + 1):
        half = (y - top + 1) * width / (2 * (bottom - top + 1))
        for x in range(len(pixels[0])):
            if abs(x + 0.5 - width / 2) <= half:
                pixels[y][x] = colour


def stamp(pixels, pattern, left, top, colour):
    for dy, line in enumerate(pattern):
        for dx, mark in enumerate(line):
            if mark == "#":
                pixels[top + dy][left + dx] = colour


def help_disc():  # 118: blue question-mark disc on green, 15 x 15
    p = canvas(15, 15, GREEN)
    disc(p, BLUE, 7.5, 7.5, 7.2)
    stamp(p, [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."], 5, 4, WHITE)
    return p


def error_disc():  # 206: red disc with a white exclamation mark on green, 12 x 12
    p = canvas(12, 12, GREEN)
    disc(p, RED, 6, 6, 5.8)
    stamp(p, ["##", "##", "##", "##", "..", "##"], 5, 2, WHITE)
    return p


def warning_triangle():  # 207: yellow triangle on green, 12 x 12
    p = canvas(12, 12, GREEN)
    triangle(p, YELLOW, 0, 11, 12)
    stamp(p, ["#", "#", "#", ".", "#"], 6, 4, BLACK)
    return p


def information_disc():  # 208: blue disc with a white "i" on silver, 14 x 15
    p = canvas(14, 15, SILVER)
    disc(p, BLUE, 7, 7.5, 6.8)
    stamp(p, ["##", "..", "##", "##", "##", "##", "##"], 6, 4, WHITE)
    return p


def invalid_settings_warning():  # 116: the warning picture of the invalid-settings dialog, 32 x 32
    p = canvas(32, 32, SILVER)
    triangle(p, YELLOW, 1, 30, 32)
    stamp(p, ["##"] * 13 + ["..", "..", "##", "##"], 15, 10, BLACK)
    return p


PICTURES = {
    "HelpGlyph.bmp": help_disc,
    "ErrorMarker.bmp": error_disc,
    "WarningMarker.bmp": warning_triangle,
    "InformationMarker.bmp": information_disc,
    "InvalidSettingsWarning.bmp": invalid_settings_warning,
}

if __name__ == "__main__":
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        write_bmp(out / name, draw())
