#!/usr/bin/env python3
"""Draws the player's plain button faces and slider bitmaps as PNG files.

Run from this folder; the PNGs are committed and compiled into the player.
"""
import math
import struct
import zlib

SIZE = 36


def write_png(name, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(png)


def in_triangle(x, y, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    d1, d2, d3 = side((x, y), a, b), side((x, y), b, c), side((x, y), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def rect(x, y, l, t, r, b):
    return l <= x < r and t <= y < b


def face(glyph, ink=(40, 56, 84), plate=(214, 220, 230)):
    def pixel(x, y):
        cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
        if math.hypot(cx, cy) > SIZE / 2 - 1:
            return (0, 0, 0, 0)
        if glyph(x + 0.5, y + 0.5):
            return ink + (255,)
        shade = int(12 * (cy / SIZE))
        return tuple(max(0, min(255, c - shade)) for c in plate) + (255,)

    return pixel


GLYPHS = {
    "play": lambda x, y: in_triangle(x, y, (13, 10), (13, 26), (27, 18)),
    "pause": lambda x, y: rect(x, y, 11, 10, 16, 26) or rect(x, y, 20, 10, 25, 26),
    "stop": lambda x, y: rect(x, y, 11, 11, 25, 25),
    "step": lambda x, y: in_triangle(x, y, (10, 10), (10, 26), (22, 18)) or rect(x, y, 23, 10, 27, 26),
    "fastforward": lambda x, y: in_triangle(x, y, (7, 11), (7, 25), (18, 18))
    or in_triangle(x, y, (18, 11), (18, 25), (29, 18)),
    "rewind": lambda x, y: in_triangle(x, y, (29, 11), (29, 25), (18, 18))
    or in_triangle(x, y, (18, 11), (18, 25), (7, 18)),
    "snapshot": lambda x, y: (rect(x, y, 8, 12, 28, 26) and math.hypot(x - 18, y - 19) > 4.5)
    or rect(x, y, 14, 9, 22, 12),
    "audio-off": lambda x, y: rect(x, y, 8, 14, 13, 22) or in_triangle(x, y, (12, 18), (19, 9), (19, 27))
    or (21 <= x <= 29 and 13 <= y <= 23 and (abs((x - 21) - (y - 13)) < 1.5 or abs((x - 21) - (23 - y)) < 1.5)),
    "audio-on": lambda x, y: rect(x, y, 8, 14, 13, 22) or in_triangle(x, y, (12, 18), (19, 9), (19, 27))
    or (x > 21 and abs(math.hypot(x - 19, y - 18) - 5) < 1.2) or (x > 21 and abs(math.hypot(x - 19, y - 18) - 9) < 1.2),
    "osd-off": lambda x, y: (rect(x, y, 8, 10, 28, 26) and not rect(x, y, 10, 12, 26, 24)) or rect(x, y, 13, 15, 23, 17)
    or rect(x, y, 17, 15, 19, 22),
    "osd-on": lambda x, y: rect(x, y, 8, 10, 28, 26) and not (rect(x, y, 13, 15, 23, 17) or rect(x, y, 17, 15, 19, 22)),
}

for name, glyph in GLYPHS.items():
    write_png(name + ".png", SIZE, SIZE, face(glyph))
write_png("osd-disabled.png", SIZE, SIZE, face(GLYPHS["osd-off"], ink=(150, 154, 160), plate=(226, 228, 232)))

# Slider bitmaps: the track (stretched to the slider) and the thumb, whose
# pixel (0, 0) is the transparent key colour.
write_png("track.png", 64, 4, lambda x, y: (120, 130, 150, 255) if y in (1, 2) else (200, 206, 214, 255))
write_png("volume-track.png", 64, 4, lambda x, y: (90, 150, 90, 255) if y in (1, 2) else (200, 214, 200, 255))


def thumb(x, y):
    d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
    if d > 7:
        return (255, 0, 255, 255)
    return (60, 80, 120, 255) if d > 5.5 else (235, 238, 245, 255)


write_png("thumb.png", 16, 16, thumb)


# The program icon (windows, dialogs, the desktop entry), big and small: a
# strip of film with a play mark on it.
def program_icon(size):
    s = size / 32.0

    def pixel(x, y):
        u, v = (x + 0.5) / s, (y + 0.5) / s
        corner = 5
        cx, cy = min(max(u, corner), 32 - corner), min(max(v, corner), 32 - corner)
        if math.hypot(u - cx, v - cy) > corner:
            return (0, 0, 0, 0)
        if in_triangle(u, v, (12, 9), (12, 23), (24, 16)):
            return (250, 250, 250, 255)
        edge = u < 6 or u >= 26
        if edge and (int(v) % 6) in (2, 3, 4) and 3 <= v < 29 and (1.5 <= u < 4.5 or 27.5 <= u < 30.5):
            return (235, 238, 245, 255)
        if edge:
            return (34, 40, 52, 255)
        shade = int(30 * v / 32)
        return (38, 92 - shade, 170 - shade, 255)

    return pixel


for size in (16, 32):
    write_png("program-%d.png" % size, size, size, program_icon(size))
