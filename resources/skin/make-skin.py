#!/usr/bin/env python3
"""Draws the skin pictures (our own, simple shaded panels) and writes them as
GIF files: the main viewer's Caddow-View_MainViewer_01.gif .. _11.gif and
the nine pieces of the event monitor's frame, Caddow-View_General_01.gif ..
_09.gif (corners at their own size, edges and centre stretched), and the
eleven pieces of the playback window, Caddow-View_Playback_01.gif .. _11.gif
(01, 03, 07 and 11 at their own size, the others stretched).

    python3 resources/skin/make-skin.py resources/skin

The pictures are committed; the build copies them beside the programs
(Images/Skin). Run this again only to change their look. Standard library
only: the GIF writer (LZW) is below."""

import os
import struct
import sys

# Palette: 0 black, 1 white, then shades.
PALETTE = [(0, 0, 0), (255, 255, 255)]


def colour(rgb):
    if rgb not in PALETTE:
        PALETTE.append(rgb)
    return PALETTE.index(rgb)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


STEEL_TOP = (54, 70, 88)
STEEL_BOTTOM = (28, 36, 46)
EDGE_LIGHT = (104, 124, 146)
EDGE_DARK = (14, 18, 24)
ACCENT = (255, 128, 0)
PANEL = (222, 228, 234)
VIDEO = (12, 14, 18)


def shaded(w, h, top=STEEL_TOP, bottom=STEEL_BOTTOM, steps=24):
    """Vertical shade in `steps` bands."""
    rows = []
    for y in range(h):
        band = min(steps - 1, y * steps // max(h, 1))
        rows.append([colour(mix(top, bottom, band / max(steps - 1, 1)))] * w)
    return rows


def frame(rows, light=EDGE_LIGHT, dark=EDGE_DARK, sides="tlbr"):
    h, w = len(rows), len(rows[0])
    if "t" in sides:
        rows[0] = [colour(light)] * w
    if "b" in sides:
        rows[h - 1] = [colour(dark)] * w
    for y in range(h):
        if "l" in sides:
            rows[y][0] = colour(light)
        if "r" in sides:
            rows[y][w - 1] = colour(dark)
    return rows


def rect(rows, x0, y0, x1, y1, rgb):
    c = colour(rgb)
    for y in range(max(0, y0), min(len(rows), y1)):
        for x in range(max(0, x0), min(len(rows[0]), x1)):
            rows[y][x] = c
    return rows


def accent_line(rows, y, x0=0, x1=None):
    x1 = len(rows[0]) if x1 is None else x1
    return rect(rows, x0, y, x1, y + 2, ACCENT)


def piece(n, w, h):
    if n == 1:  # top-left corner
        return frame(shaded(w, h), sides="tl")
    if n == 2:  # top edge
        rows = frame(shaded(w, h), sides="t")
        return accent_line(rows, h - 4)
    if n == 3:  # top-right corner
        rows = frame(shaded(w, h), sides="tr")
        return accent_line(rows, h - 4, 0, w - 8)
    if n == 4:  # left edge
        return frame(shaded(w, h, STEEL_BOTTOM, STEEL_BOTTOM, 1), sides="l")
    if n == 5:  # under the video area
        rows = shaded(w, h, VIDEO, VIDEO, 1)
        return frame(rows, EDGE_DARK, EDGE_LIGHT)
    if n == 6:  # right side panel
        rows = shaded(w, h, STEEL_BOTTOM, STEEL_TOP)
        rows = frame(rows, sides="r")
        return rect(rows, 14, 2, w - 14, h - 2, (40, 52, 66))
    if n in (7, 8, 9, 10):  # bottom bar
        rows = shaded(w, h, STEEL_BOTTOM, (20, 26, 34))
        rows = frame(rows, sides="b" + ("l" if n == 7 else ""))
        rows = accent_line(rows, 2)
        return rect(rows, 6, 8, w - 6, h - 10, (34, 44, 56)) if n != 7 else rows
    if n == 11:  # bottom-right corner, under the PTZ panel
        rows = shaded(w, h, STEEL_BOTTOM, (20, 26, 34))
        rows = frame(rows, sides="br")
        return rect(rows, 14, 10, w - 14, h - 10, (40, 52, 66))
    raise ValueError(n)


SIZES = {1: (22, 42), 2: (726, 42), 3: (276, 42), 4: (22, 570), 5: (726, 570), 6: (276, 482),
         7: (22, 156), 8: (318, 156), 9: (320, 156), 10: (187, 156), 11: (276, 244)}


def general_piece(n, w, h):
    """Piece n (1 to 9) of the event monitor's frame: 1-3 the top band, 4-6
    the middle (5 the content area), 7-9 the bottom edge."""
    if n == 5:
        return shaded(w, h, VIDEO, VIDEO, 1)
    if n <= 3:
        rows = frame(shaded(w, h), sides="t" + ("l" if n == 1 else "") + ("r" if n == 3 else ""))
        return accent_line(rows, h - 4)
    if n in (4, 6):
        return frame(shaded(w, h, STEEL_BOTTOM, STEEL_BOTTOM, 1), sides="l" if n == 4 else "r")
    rows = shaded(w, h, STEEL_BOTTOM, (20, 26, 34))
    return frame(rows, sides="b" + ("l" if n == 7 else "") + ("r" if n == 9 else ""))


GENERAL_SIZES = {1: (18, 38), 2: (64, 38), 3: (18, 38), 4: (18, 64), 5: (64, 64), 6: (18, 64),
                 7: (18, 18), 8: (64, 18), 9: (18, 18)}


def playback_piece(n, w, h):
    """Piece n (1 to 11) of the playback window: 1-3 the top bar (3 under the
    return button), 4 the left border, 5 the video area, 6 the right-hand
    panel, 7 the bottom-left corner, 8 and 9 the bottom bar (9 under the
    time bar), 10 the event-picture strip, 11 the bottom-right corner."""
    if n == 5:
        return shaded(w, h, VIDEO, VIDEO, 1)
    if n <= 3:
        rows = frame(shaded(w, h), sides="t" + ("l" if n == 1 else "") + ("r" if n == 3 else ""))
        return accent_line(rows, h - 4)
    if n == 4:
        return frame(shaded(w, h, STEEL_BOTTOM, STEEL_BOTTOM, 1), sides="l")
    if n == 6:
        return frame(shaded(w, h, STEEL_BOTTOM, STEEL_TOP), sides="r")
    if n in (7, 8, 9):
        rows = shaded(w, h, STEEL_BOTTOM, (20, 26, 34))
        rows = frame(rows, sides="l" if n == 7 else "")
        rows = accent_line(rows, 2)
        return rect(rows, 8, 14, w - 8, 30, (16, 20, 26)) if n == 9 else rows
    rows = shaded(w, h, (200, 204, 210), (160, 166, 174))
    return frame(rows, sides="b" + ("r" if n == 11 else ""))


PLAYBACK_SIZES = {1: (22, 41), 2: (64, 41), 3: (297, 41), 4: (22, 64), 5: (64, 64), 6: (297, 64),
                  7: (22, 210), 8: (64, 41), 9: (388, 41), 10: (64, 169), 11: (297, 169)}


def lzw(indices, min_size=8):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table, next_code = {}, eoi + 1
    emit(clear)
    cur = indices[0]
    for k in indices[1:]:
        key = (cur, k)
        if key in table:
            cur = table[key]
            continue
        emit(cur)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table, next_code, size = {}, eoi + 1, min_size + 1
        cur = k
    emit(cur)
    emit(eoi)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, rows):
    h, w = len(rows), len(rows[0])
    palette = PALETTE + [(0, 0, 0)] * (256 - len(PALETTE))
    data = lzw([c for row in rows for c in row])
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
        f.write(bytes(v for rgb in palette for v in rgb))
        f.write(b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08")
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            f.write(bytes([len(chunk)]) + chunk)
        f.write(b"\x00\x3b")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for n, (w, h) in SIZES.items():
        write_gif(os.path.join(folder, "Caddow-View_MainViewer_%02d.gif" % n), piece(n, w, h))
        assert len(PALETTE) <= 256
    for n, (w, h) in GENERAL_SIZES.items():
        write_gif(os.path.join(folder, "Caddow-View_General_%02d.gif" % n), general_piece(n, w, h))
        assert len(PALETTE) <= 256
    for n, (w, h) in PLAYBACK_SIZES.items():
        write_gif(os.path.join(folder, "Caddow-View_Playback_%02d.gif" % n), playback_piece(n, w, h))
        assert len(PALETTE) <= 256


if __name__ == "__main__":
    main()
