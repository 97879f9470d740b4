#!/usr/bin/env python3
"""Writes the expected screenshots of the program tests that have one.

Each picture is worked out here from what the program does, cell by cell,
with the palette's colours computed from their rule - not taken from the
engine's output. Run it from this folder after changing a layout below.
"""
import struct
import zlib


def group_colour(k, step):
    """Entry `step` (0 ... 5) of hue group k, as the palette's rule makes it."""
    bases = {9: (255, 255, 0)}  # the groups used below
    scale = (256, 216, 176, 132, 88, 44)[step]
    return tuple(c * scale // 256 for c in bases[k])


RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)
YELLOW = group_colour(9, 0)          # index 56, the layer painted with 65535
YELLOW_SHADOWED = group_colour(9, 1)  # index 57: a shadow over 56


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw)))
        out.write(chunk(b"IEND", b""))


def flat(colour):
    return lambda x, y: colour


def holes(x, y):
    """media/holes.png: white, transparent 8 x 8 at the bottom left, shadow 8 x 8
    at the top right (x, y from the tile's top-left)."""
    if x < 8 and y >= 24:
        return None  # transparent: the layer shows
    if x >= 24 and y < 8:
        return "shadow"
    return WHITE


def screen(cells, layer):
    """cells[row from the top][column]: a tile function or None (empty)."""
    rows = []
    for cell_row in cells:
        for y in range(32):
            row = []
            for tile in cell_row:
                for x in range(32):
                    p = tile(x, y) if tile else None
                    row.append(layer if p is None else YELLOW_SHADOWED if p == "shadow" else p)
            rows.append(row)
    return rows


# map_screen: level's columns 1 ... 2 copied into columns 0 ... 1 of rows 1
# ... 2, level's top-left cell into (3, 0), spot's holes into (2, 2).
write_png("map_screen.png", screen([
    [flat(GREEN), flat(RED), holes, None],
    [flat(GREEN), flat(BLUE), None, None],
    [None, None, None, flat(BLUE)],
], YELLOW))

# replay_rotate: red, green, blue turned left twice before the quit.
write_png("replay_rotate.png", screen([[flat(BLUE), flat(RED), flat(GREEN)]], YELLOW))
