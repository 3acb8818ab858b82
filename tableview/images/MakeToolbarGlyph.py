#!/usr/bin/env python3
"""Draws the grid toolbar's glyph, "always show the latest row": a 16 x 16 RGBA PNG with a
dark arrow pointing down onto a bar, on a transparent ground. Written into the folder given."""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 16
INK = (32, 64, 128, 255)
CLEAR = (0, 0, 0, 0)


def pixel(x, y):
    if 12 <= y <= 13 and 2 <= x <= 13:
        return INK                      # the bar: the last row
    if 2 <= y <= 6 and 7 <= x <= 8:
        return INK                      # the arrow's shaft
    if 7 <= y <= 10 and abs(x - 7.5) <= 10 - y:
        return INK                      # the arrow's head
    return CLEAR


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
(out / "ShowLatest.png").write_bytes(png(SIZE, SIZE))
