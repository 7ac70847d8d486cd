#!/usr/bin/env python3
"""Writes tavro.ico, the program's icon: a white T on a teal tile, in
32x32 and 16x16, 32 bits per pixel. Run it again after changing the design."""
import os
import struct


def pixel(size, x, y):
    """BGRA colour of one pixel; y counts from the top."""
    edge = max(1, size // 16)
    corner = size // 8
    # Rounded tile: leave the corners transparent.
    dx = max(corner - x, x - (size - 1 - corner), 0)
    dy = max(corner - y, y - (size - 1 - corner), 0)
    if dx * dx + dy * dy > corner * corner:
        return (0, 0, 0, 0)
    bar_top, bar_bottom = size * 5 // 32, size * 10 // 32
    stem_left, stem_right = size * 13 // 32, size * 19 // 32
    in_bar = bar_top <= y < bar_bottom and size * 6 // 32 <= x < size * 26 // 32
    in_stem = bar_top <= y < size * 27 // 32 and stem_left <= x < stem_right
    if in_bar or in_stem:
        return (255, 255, 255, 255)
    if x < edge or y < edge or x >= size - edge or y >= size - edge:
        return (90, 70, 20, 255)
    return (150, 120, 30, 255)


def image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    mask_rows = []
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        rows.append(b"".join(bytes(pixel(size, x, y)) for x in range(size)))
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if pixel(size, x, y)[3] == 0 else 0)
        row = bits.to_bytes(size // 8, "big")
        mask_rows.append(row + b"\0" * ((4 - len(row) % 4) % 4))
    return header + b"".join(rows) + b"".join(mask_rows)


def main():
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tavro.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
