#!/usr/bin/env python3
"""Writes the control tests' image resources into the folder given: a 6 x 4 RGBA PNG with
known pixels, a 6 x 4 bitmap (blue on silver), and a file that claims to be a PNG but is
not one."""
import struct
import sys
import zlib
from pathlib import Path


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def test_pixel(x, y):
    if (x, y) == (0, 0):
        return (0, 0, 0, 0)          # transparent
    if (x, y) == (2, 1):
        return (255, 0, 0, 255)      # opaque red
    return (0, 0, 255, 255)          # opaque blue


def bmp(width, height, pixel):
    """24-bit bottom-up BMP."""
    stride = (width * 3 + 3) & ~3
    body = b"".join(
        b"".join(bytes(reversed(pixel(x, y))) for x in range(width)) + bytes(stride - width * 3)
        for y in reversed(range(height)))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def bitmap_pixel(x, y):  # silver around a blue centre
    return (0, 0, 255) if (x, y) in ((2, 1), (3, 1), (2, 2), (3, 2)) else (192, 192, 192)


out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
(out / "TestImage.png").write_bytes(png(6, 4, test_pixel))
(out / "TestBitmap.bmp").write_bytes(bmp(6, 4, bitmap_pixel))
(out / "NotAnImage.png").write_bytes(b"\x89PNG but nothing after the signature")
