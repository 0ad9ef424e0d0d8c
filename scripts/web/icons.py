#!/usr/bin/env python3
"""Draws the page's home-screen icons (a gold coin on the night floor) as PNG files."""
import math
import struct
import sys
import zlib
from pathlib import Path


def icon(size):
    rows = []
    c = size / 2.0
    outer, inner = size * 0.34, size * 0.26
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if d <= inner:
                px = (0xEB, 0xCB, 0x8B)
            elif d <= outer:
                px = (0xC9, 0x9A, 0x3C)
            else:
                px = (0x0B, 0x0E, 0x14)
            row += bytes(px) + b"\xff"
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1])
    for size in (192, 512):
        target = out / f"icon-{size}.png"
        if not target.exists():
            target.write_bytes(icon(size))


if __name__ == "__main__":
    main()
