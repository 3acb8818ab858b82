#!/usr/bin/env python3
"""Draws the module's small pictures into the folder given as argument: 24-bit BMP files and
RGBA PNG files (the buttons' images, read as "PNG" resources).

Each picture is drawn from geometry (discs, triangles, lines) and a pixel pattern for its
sign, so the images are ours and reproducible; windres compiles them with Images.rc.
"""
import struct
import sys
import zlib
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


def write_png(path, pixels):
    """pixels: rows top to bottom of (r, g, b, a)."""
    height, width = len(pixels), len(pixels[0])
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                           chunk(b"IEND", b""))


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


def error_disc():  # 206 and 116: red disc with a white exclamation mark on green, 12 x 12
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


CLEAR = (0, 0, 0, 0)
INK = (32, 32, 32, 255)
DARK_GREEN = (0, 150, 40, 255)
SCREEN = (40, 90, 60, 255)
TRACE = (120, 255, 120, 255)


def line(pixels, colour, x0, y0, x1, y1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        pixels[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = colour


def box(pixels, colour, left, top, right, bottom):
    """A filled rectangle, right and bottom included."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = colour


def recorder_face():  # PNG 106: a small recorder face with a waveform, 16 x 16
    p = canvas(16, 16, CLEAR)
    box(p, INK, 0, 2, 15, 13)
    box(p, SCREEN, 2, 4, 13, 11)
    for x0, y0, x1, y1 in ((2, 8, 5, 8), (5, 8, 7, 5), (7, 5, 9, 10), (9, 10, 10, 8), (10, 8, 13, 8)):
        line(p, TRACE, x0, y0, x1, y1)
    return p


def start_triangle():  # PNG 107: a green right-pointing triangle, 16 x 16
    p = canvas(16, 16, CLEAR)
    for y in range(2, 14):
        for x in range(4, 4 + int(12 - 2 * abs(y - 7.5)) + 1):
            p[y][x] = DARK_GREEN
    return p


def pause_bars():  # PNG 108: two green vertical bars, 16 x 16
    p = canvas(16, 16, CLEAR)
    box(p, DARK_GREEN, 3, 2, 6, 13)
    box(p, DARK_GREEN, 9, 2, 12, 13)
    return p


def scroll_while_sampling():  # PNG 102: a trace window between left and right arrows, 16 x 16
    p = canvas(16, 16, CLEAR)
    box(p, INK, 4, 3, 11, 12)
    box(p, SCREEN, 5, 4, 10, 11)
    line(p, TRACE, 5, 9, 7, 6)
    line(p, TRACE, 7, 6, 10, 9)
    for tip, back in ((0, 3), (15, 12)):
        line(p, INK, tip, 7, back, 4)
        line(p, INK, tip, 8, back, 11)
    return p


def auto_scale():  # PNG 213: two arrows on a base line, 16 x 16
    p = canvas(16, 16, CLEAR)
    line(p, INK, 0, 14, 15, 14)
    line(p, INK, 1, 10, 14, 10)
    for tip, back in ((1, 4), (14, 11)):
        line(p, INK, tip, 10, back, 7)
    line(p, INK, 1, 10, 4, 13)
    line(p, INK, 14, 10, 11, 13)
    return p


def peak(apex, half_width):
    """A peak on a base line near the bottom of 16 x 16 on silver, its apex on row apex."""
    p = canvas(16, 16, SILVER)
    left, right = 8 - half_width, 8 + half_width
    line(p, BLACK, 0, 14, left, 14)
    line(p, BLACK, left, 14, 8, apex)
    line(p, BLACK, 8, apex, right, 14)
    line(p, BLACK, right, 14, 15, 14)
    return p


def expand_peak():  # 103: a tall narrow peak
    return peak(1, 2)


def compress_peak():  # 109: a low wide peak
    return peak(8, 6)


PNGS = {
    "RecorderFace.png": recorder_face,
    "StartSampling.png": start_triangle,
    "PauseSampling.png": pause_bars,
    "ScrollWhileSampling.png": scroll_while_sampling,
    "AutoScale.png": auto_scale,
}

PICTURES = {
    "HelpGlyph.bmp": help_disc,
    "ErrorMarker.bmp": error_disc,
    "WarningMarker.bmp": warning_triangle,
    "InformationMarker.bmp": information_disc,
    # The invalid-settings dialog shows the marker the fields show.
    "InvalidSettingsWarning.bmp": error_disc,
    "ExpandPeak.bmp": expand_peak,
    "CompressPeak.bmp": compress_peak,
}

if __name__ == "__main__":
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        write_bmp(out / name, draw())
    for name, draw in PNGS.items():
        write_png(out / name, draw())
