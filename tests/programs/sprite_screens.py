#!/usr/bin/env python3
"""Writes the expected screenshots of the sprite program tests.

Each picture is worked out here from the rules of composition - the layer,
the sprites below the tiles, the tiles, the sprites above them, higher levels
over lower ones and within a level the lower sprite in front, shadows one
step darker - and from where the motion rules put each sprite, not taken
from the engine's output.
Run it from this folder after changing a scene below.
"""
import os
import struct
import zlib

# Palette indexes of the colours used, and their colours by the palette's rule.
RED, GREEN, BLUE, CYAN, YELLOW, WHITE, BLACK = 2, 80, 134, 110, 56, 212, 223
HUE_BASES = {0: (255, 0, 0), 9: (255, 255, 0), 13: (0, 255, 0), 18: (0, 255, 255),
             22: (0, 0, 255)}
STEP_SCALES = (256, 216, 176, 132, 88, 44)
TRANSPARENT, SHADOW = "transparent", "shadow"


def rgb(index):
    if index >= 212:
        v = (2805 - 255 * (index - 212)) // 11
        return (v, v, v)
    hue, step = divmod(index - 2, 6)
    return tuple(c * STEP_SCALES[step] // 256 for c in HUE_BASES[hue])


def shadow_of(index):
    """One step darker in the same hue; two greys darker; black below that."""
    if 2 <= index <= 211:
        return BLACK if (index - 2) % 6 == 5 else index + 1
    if 212 <= index <= 221:
        return index + 2
    return BLACK


def flat(index):
    return lambda x, y: index


def holes(x, y):
    """media/holes.png, x and y from the bottom-left: white, transparent 8 x 8
    at the bottom left, shadow 8 x 8 at the top right."""
    if x < 8 and y < 8:
        return TRANSPARENT
    if x >= 24 and y >= 24:
        return SHADOW
    return WHITE


def put(area, x, y, pixel):
    if pixel == TRANSPARENT:
        return
    area[y][x] = shadow_of(area[y][x]) if pixel == SHADOW else pixel


def status_bar(area, left, bottom, right, top, status):
    width = right - left
    filled = width if status >= 1 else round(status * width) if status > 0 else 0
    colour = GREEN if status >= 0.5 else YELLOW if status >= 0.25 else RED
    for y in range(bottom, top):
        for x in range(left, right):
            if y == bottom:
                area[y][x] = WHITE
            elif y >= top - 3:
                area[y][x] = colour if x - left < filled else BLACK
            elif x in (left, right - 1):
                area[y][x] = WHITE


def compose(tiles_x, tiles_y, layer, tiles, sprites, clip=(0, 0, 32000000, 32000000)):
    """tiles: {(column, row): picture}; sprites: dicts of x, y (pixels),
    picture, level, status, in the order they were shown; clip: left, bottom,
    right, top of the rectangle sprites are drawn in. Pictures are 32 x 32."""
    w, h = tiles_x * 32, tiles_y * 32
    area = [[layer] * w for _ in range(h)]
    # Higher levels cover lower ones; within a level the lower sprite covers.
    order = sorted(sprites, key=lambda s: (s["level"], -s["y"]))

    def draw(s):
        left, bottom = max(s["x"], 0, clip[0]), max(s["y"], 0, clip[1])
        right, top = min(s["x"] + 32, w, clip[2]), min(s["y"] + 32, h, clip[3])
        for y in range(bottom, top):
            for x in range(left, right):
                put(area, x, y, s["picture"](x - s["x"], y - s["y"]))
        if s.get("status", -1) > -1 and right - left > 2 and top - bottom > 4:
            status_bar(area, left, bottom, right, top, s["status"])

    for s in order:
        if s["level"] < 0:
            draw(s)
    for (cx, cy), picture in tiles.items():
        for y in range(32):
            for x in range(32):
                put(area, cx * 32 + x, cy * 32 + y, picture(x, y))
    for s in order:
        if s["level"] >= 0:
            draw(s)
    return area


def write_png(path, area):
    rows = list(reversed(area))  # the file's first row is the top one
    raw = b"".join(b"\0" + bytes(v for index in row for v in rgb(index)) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw)))
        out.write(chunk(b"IEND", b""))


# sprite_layers: see the program.
write_png("sprite_layers.png", compose(4, 3, CYAN, {(0, 0): holes, (2, 0): flat(RED)}, [
    {"x": 0, "y": 0, "picture": flat(BLUE), "level": -1},
    {"x": 64, "y": 0, "picture": holes, "level": 1000},
    {"x": 16, "y": 40, "picture": flat(GREEN), "level": 1000},
    {"x": 8, "y": 48, "picture": flat(RED), "level": 1000},
    {"x": 80, "y": 48, "picture": flat(BLUE), "level": 1000, "status": 0.3},
], clip=(0, 0, 32000000, 72)))

# sprite_walk: a step of 8 walks 4 pixels a tick, the first at tick 1; both
# sprites reach pixel 64 on tick 16.
os.makedirs("sprite_walk", exist_ok=True)
for tick in range(2, 22, 2):
    x = min(4 * tick, 64)
    write_png(f"sprite_walk/{tick:06d}.png", compose(4, 2, CYAN, {(1, 0): holes, (1, 1): holes}, [
        {"x": x, "y": 0, "picture": flat(RED), "level": 1000},
        {"x": x, "y": 32, "picture": flat(GREEN), "level": -1},
    ]))
