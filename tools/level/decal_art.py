"""The roadside decals' picture: a strip of small flat things that lie in the grass (a daisy, a ring
of buttercups, a clover, pebbles), drawn from circles and ellipses with 4 x 4 samples a pixel.

The PNG is written without a compressor (stored deflate blocks), so the same drawing always makes
the same bytes on any machine: tools/level/check_levels.py compares them.
"""

import math
import struct
import zlib

CELL = 64  # pixels a decal, side by side in one row
SAMPLES = 4  # per pixel and axis
# The names in the strip's order; each is a sprite of its own.
NAMES = ["Daisy", "Buttercups", "Clover", "Pebbles"]


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def circle(cx, cy, radius):
    return ellipse(cx, cy, radius, radius)


def flower(cx, cy, size, petals, petal, heart, turn=0.0):
    """Petals round a heart; the later shapes are drawn over the earlier ones."""
    shapes = []
    for i in range(petals):
        a = turn + 2 * math.pi * i / petals
        shapes.append((ellipse(cx + math.cos(a) * size * 0.5, cy + math.sin(a) * size * 0.5,
                               size * 0.42, size * 0.2, a), petal))
    shapes.append((circle(cx, cy, size * 0.24), heart))
    return shapes


# Each decal: shapes in drawing order over [-1, 1] x [-1, 1] (y up), kept inside a radius of 0.95 so
# that the cell's border stays see-through (filtering at a sprite's edge reads its neighbour's
# pixels too), and the colour its see-through pixels carry, so that filtering at the decal's own
# edge blends towards the decal and not towards black.
def decals():
    white, yellow, gold = hex_rgb("#FFFDF4"), hex_rgb("#F7D23E"), hex_rgb("#E89A2C")
    leaf, leaf_dark, stone, stone_dark = hex_rgb("#4E9E45"), hex_rgb("#3C8236"), hex_rgb("#C9C2B4"), hex_rgb("#A39B8C")
    daisy = flower(0, 0, 1.0, 8, white, yellow, turn=0.2)
    buttercups = []
    for (x, y, size, turn) in [(-0.36, 0.28, 0.6, 0.1), (0.38, 0.2, 0.55, 0.7), (0.02, -0.38, 0.6, 0.4)]:
        buttercups += flower(x, y, size, 5, yellow, gold, turn)
    clover = [(ellipse(0.12, -0.55, 0.06, 0.32, 0.35), leaf_dark)]
    for i in range(3):
        a = math.pi / 2 + 2 * math.pi * i / 3
        clover.append((circle(math.cos(a) * 0.33, 0.12 + math.sin(a) * 0.33, 0.36), leaf))
    clover.append((circle(0, 0.12, 0.1), leaf_dark))
    pebbles = [(ellipse(-0.3, 0.1, 0.42, 0.3, 0.3), stone), (ellipse(0.42, -0.2, 0.3, 0.22, -0.5), stone_dark),
               (ellipse(0.15, 0.5, 0.22, 0.16, 0.9), stone_dark), (ellipse(-0.1, -0.55, 0.2, 0.15, 0.1), stone)]
    return [(daisy, white), (buttercups, yellow), (clover, leaf), (pebbles, stone)]


def draw():
    """Rows of RGBA bytes, top row first (as PNG stores them)."""
    width, height = CELL * len(NAMES), CELL
    rows = [bytearray(width * 4) for _ in range(height)]
    for cell, (shapes, edge) in enumerate(decals()):
        for py in range(height):
            for px in range(CELL):
                covered, rgb = 0, [0, 0, 0]
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        # 0.9 keeps a see-through border, so neighbours in the strip never bleed in.
                        x = ((px + (sx + 0.5) / SAMPLES) / CELL * 2 - 1) / 0.9
                        y = (1 - (py + (sy + 0.5) / SAMPLES) / CELL * 2) / 0.9
                        colour = None
                        for inside, c in shapes:
                            if inside(x, y):
                                colour = c
                        if colour is not None:
                            covered += 1
                            rgb = [a + b for a, b in zip(rgb, colour)]
                alpha = round(255 * covered / SAMPLES ** 2)
                pixel = [round(v / covered) for v in rgb] if covered else list(edge)
                o = (cell * CELL + px) * 4
                rows[py][o:o + 4] = bytes(pixel + [alpha])
    return width, height, rows


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    stored = bytearray(b"\x78\x01")
    for start in range(0, len(raw), 65535):
        block = raw[start:start + 65535]
        last = 1 if start + 65535 >= len(raw) else 0
        stored += struct.pack("<BHH", last, len(block), 0xFFFF ^ len(block)) + block
    stored += struct.pack(">I", zlib.adler32(raw))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", bytes(stored)) + chunk(b"IEND", b""))


def sprites(texture):
    """{name: sprite file data} for the strip's decals, one unit across each."""
    return {name: {"texture": texture, "rect": [i * CELL, 0, CELL, CELL], "pivot": [0.5, 0.5], "pixelsPerUnit": CELL}
            for i, name in enumerate(NAMES)}
