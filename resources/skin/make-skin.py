#!/usr/bin/env python3
"""Draws the skin pictures (our own, simple shaded panels) and writes them as
GIF files: the main viewer's Caddow-View_MainViewer_01.gif .. _11.gif and
the nine pieces of the event monitor's frame, Caddow-View_General_01.gif ..
_09.gif (corners at their own size, edges and centre stretched), and the
eleven pieces of the playback window, Caddow-View_Playback_01.gif .. _11.gif
(01, 03, 07 and 11 at their own size, the others stretched), and the
setup program's picture lists, 16 x 16 on a transparent ground: its
recorder trees' Harlowe_DeviceImgList_02.gif (a recorder), _03 (a recorder
of the Vorn family) and _04 (a channel), its screen-assignment tree's _01
(the screens) and _07 (a window or wall on a screen), and its grids'
Harlowe_imglstIcon_03.gif (a check mark), _06, _07, _15 and _16 (motion,
malicious attack, object loss and trip-wire detection when on) and _19 to
_22 (the same four in grey, when off), and the setup window's background,
Harlowe_Initial.gif (1024 x 759: a title band, the page tree's panel at the
left and the pages' panel at the right), the full-screen sequence
dialog's background, 640x480_BG.gif (the menu's panel at the left, the
pages' panel at the right), and the wall console's close button,
Caddow-View_Console_Close_01.gif (normal) and _02 (under the pointer),
27 x 25. Into the second folder go the pictures that lie in Images itself
and its other folders: the main client's start-up picture Loading.gif
(894 x 240, the start-up window's size: a title band over a light face
that its texts stand on), the preset page's placeholder
PresetImage/NoImage.gif (135 x 97, a preset thumbnail's size: a framed
face with a camera, for a preset without its picture), the login dialog's
logo Caddow_Icon.gif (369 x 89, the most the dialog gives it: the four
tiles and the name on a steel plate) and the picture of an event without
one of its own, EventImage.jpg (320 x 240, a camera picture's size: a
framed face with a struck-out camera), a JPEG as the event pictures are.

    python3 resources/skin/make-skin.py resources/skin resources/images

The pictures are committed; the build copies them beside the programs
(Images/Skin, and Images for the second folder). Run this again only to
change their look. Standard library only: the GIF writer (LZW) and the
JPEG writer (baseline) are below."""

import math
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


def write_gif(path, rows, transparent=None):
    h, w = len(rows), len(rows[0])
    palette = PALETTE + [(0, 0, 0)] * (256 - len(PALETTE))
    data = lzw([c for row in rows for c in row])
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
        f.write(bytes(v for rgb in palette for v in rgb))
        if transparent is not None:  # graphic control: this index shows the ground
            f.write(b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00")
        f.write(b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08")
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            f.write(bytes([len(chunk)]) + chunk)
        f.write(b"\x00\x3b")


# ------------------------------------------------ the setup's picture lists

# The ground of the small pictures, written as transparent.
GROUND = (255, 0, 255)
ICON = 16

OUTLINE = (28, 36, 46)
PANEL_LIGHT = (176, 188, 200)
SLOT = (96, 108, 122)
LED = (40, 200, 60)
LENS = (40, 90, 170)
FIGURE = (36, 84, 170)
MARK_RED = (220, 30, 30)
HANDLE = (140, 90, 40)
METAL = (104, 112, 124)
OBJECT_TOP = (120, 170, 230)


def blank_icon():
    return [[colour(GROUND)] * ICON for _ in range(ICON)]


def from_art(art, colours):
    """A picture from 16 lines of 16 characters, '.' the ground."""
    assert len(art) == ICON and all(len(line) == ICON for line in art), art
    return [[colour(GROUND) if ch == "." else colour(colours[ch]) for ch in line] for line in art]


def paint(rows, inside, rgb):
    """Sets every pixel whose centre `inside` accepts."""
    c = colour(rgb)
    for y in range(ICON):
        for x in range(ICON):
            if inside(x + 0.5, y + 0.5):
                rows[y][x] = c
    return rows


def segment(x0, y0, x1, y1, width):
    def inside(px, py):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1.0
        t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
        qx, qy = x0 + t * dx - px, y0 + t * dy - py
        return qx * qx + qy * qy <= (width / 2.0) ** 2
    return inside


def disc(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def figure(rows, dx=0.0):
    """A walking figure."""
    paint(rows, disc(10.0 + dx, 2.6, 1.8), FIGURE)
    for part in ((9.6, 5.0, 8.6, 9.4, 2.4), (9.2, 6.0, 12.4, 8.4, 1.5), (9.2, 6.0, 6.2, 7.8, 1.5),
                 (8.6, 9.4, 11.2, 14.2, 1.7), (8.6, 9.4, 5.8, 14.2, 1.7)):
        x0, y0, x1, y1, w = part
        paint(rows, segment(x0 + dx, y0, x1 + dx, y1, w), FIGURE)
    return rows


def recorder_icon(vorn):
    art = ["................",
           "................",
           "................",
           ".kkkkkkkkkkkkkk.",
           ".kaaaaaaaaaaask.",
           ".klkkkkkkkkllsk.",
           ".klkmmmmmmkllsk.",
           ".klkkkkkkkklgsk.",
           ".kaaaaaaaaaaask.",
           ".klkkkkkkkkllsk.",
           ".klkmmmmmmkllsk.",
           ".klkkkkkkkklgsk.",
           ".kaaaaaaaaaaask.",
           ".kkkkkkkkkkkkkk.",
           "................",
           "................"]
    return from_art(art, {"k": OUTLINE, "l": PANEL_LIGHT, "s": STEEL_TOP, "m": SLOT,
                          "g": ACCENT if vorn else LED, "a": ACCENT if vorn else PANEL_LIGHT})


def channel_icon():
    art = ["................",
           "................",
           "................",
           "..kkkkkkkkkk....",
           "..kllllllllkkkk.",
           "..klbblllllksbk.",
           "..klbblllllksbk.",
           "..kllllllllkkkk.",
           "..kkkkkkkkkk....",
           "......kk........",
           "......kk........",
           "......kk........",
           "....kkkkkk......",
           "................",
           "................",
           "................"]
    return from_art(art, {"k": OUTLINE, "l": PANEL_LIGHT, "b": LENS, "s": STEEL_TOP})


def screens_icon():
    """A monitor whose picture is split in four: the screen layout."""
    art = ["................",
           ".kkkkkkkkkkkkkk.",
           ".kbbbbbbkbbbbbk.",
           ".kbbbbbbkbbbbbk.",
           ".kbbbbbbkbbbbbk.",
           ".kkkkkkkkkkkkkk.",
           ".kbbbbbbkbbbbbk.",
           ".kbbbbbbkbbbbbk.",
           ".kbbbbbbkbbbbbk.",
           ".kkkkkkkkkkkkkk.",
           "......kkkk......",
           "......kkkk......",
           "...kkkkkkkkkk...",
           "................",
           "................",
           "................"]
    return from_art(art, {"k": OUTLINE, "b": LENS})


def window_icon():
    """A window with its title bar: what opens on a screen."""
    art = ["................",
           "................",
           ".kkkkkkkkkkkkkk.",
           ".kaaaaaaaaaaaak.",
           ".kaaaaaaaaaaaak.",
           ".kkkkkkkkkkkkkk.",
           ".kllllllllllllk.",
           ".klbbbbbbbbbblk.",
           ".klbbbbbbbbbblk.",
           ".klbbbbbbbbbblk.",
           ".klbbbbbbbbbblk.",
           ".klbbbbbbbbbblk.",
           ".kllllllllllllk.",
           ".kkkkkkkkkkkkkk.",
           "................",
           "................"]
    return from_art(art, {"k": OUTLINE, "a": ACCENT, "l": PANEL_LIGHT, "b": LENS})


def check_icon():
    rows = blank_icon()
    paint(rows, segment(2.5, 8.0, 6.0, 11.5, 2.6), MARK_RED)
    return paint(rows, segment(6.0, 11.5, 13.5, 3.0, 2.6), MARK_RED)


def motion_icon():
    rows = figure(blank_icon(), 1.0)
    for y, x0, x1 in ((5.0, 1.0, 5.0), (8.5, 0.5, 4.5), (12.0, 1.5, 5.0)):
        paint(rows, segment(x0, y, x1, y, 1.3), MARK_RED)
    return rows


def threat_icon():
    rows = blank_icon()
    paint(rows, segment(6.5, 6.5, 14.0, 14.0, 2.4), HANDLE)
    paint(rows, segment(2.0, 9.0, 9.0, 2.0, 4.6), OUTLINE)
    paint(rows, segment(2.6, 8.4, 8.4, 2.6, 2.8), METAL)
    for x0, y0, x1, y1 in ((11.0, 1.0, 12.0, 3.0), (13.0, 4.0, 15.0, 5.0), (12.5, 2.0, 14.5, 0.5)):
        paint(rows, segment(x0, y0, x1, y1, 1.2), MARK_RED)
    return rows


def object_loss_icon():
    rows = blank_icon()

    def dashed_frame(px, py):
        on_edge = (1 <= px <= 15 and (1 <= py <= 2 or 14 <= py <= 15)) or \
                  (1 <= py <= 15 and (1 <= px <= 2 or 14 <= px <= 15))
        return on_edge and int(px + py) % 4 < 2

    paint(rows, dashed_frame, MARK_RED)
    paint(rows, lambda px, py: 5 <= px <= 11 and 6 <= py <= 12, LENS)
    paint(rows, lambda px, py: 5 <= px <= 11 and 5 <= py <= 7, OBJECT_TOP)
    return rows


def tripwire_icon():
    rows = figure(blank_icon(), -1.5)
    return paint(rows, segment(1.0, 14.5, 14.5, 1.0, 1.6), MARK_RED)


def greyed(rows):
    """The same picture in light greys: a detection that is off."""
    out = []
    for row in rows:
        line = []
        for c in row:
            rgb = PALETTE[c]
            if rgb == GROUND:
                line.append(c)
                continue
            lum = 0.30 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]
            g = int(round(110 + lum * 0.4))
            line.append(colour((g, g, g)))
        out.append(line)
    return out


def setup_pictures():
    """(file name, picture) of the setup's two picture lists."""
    detections = ((6, 19, motion_icon), (7, 20, threat_icon), (15, 21, object_loss_icon),
                  (16, 22, tripwire_icon))
    pictures = [("Harlowe_DeviceImgList_02.gif", recorder_icon(False)),
                ("Harlowe_DeviceImgList_03.gif", recorder_icon(True)),
                ("Harlowe_DeviceImgList_04.gif", channel_icon()),
                ("Harlowe_imglstIcon_03.gif", check_icon())]
    for on, off, draw in detections:
        rows = draw()
        pictures.append(("Harlowe_imglstIcon_%02d.gif" % on, rows))
        pictures.append(("Harlowe_imglstIcon_%02d.gif" % off, greyed(rows)))
    # Last, in colours already in use: the pictures above keep their bytes.
    pictures += [("Harlowe_DeviceImgList_01.gif", screens_icon()),
                 ("Harlowe_DeviceImgList_07.gif", window_icon())]
    return pictures


def panels(rows, places):
    """A dark rim one pixel outside each panel, its face the panel colour."""
    for left, top, width, height in places:
        rect(rows, left - 2, top - 2, left + width + 2, top + height + 2, EDGE_DARK)
        rect(rows, left - 1, top - 1, left + width + 1, top + height + 1, EDGE_LIGHT)
        rect(rows, left, top, left + width, top + height, PANEL)


# The setup window's background: its panels in pixels (left, top, width,
# height), as the window places the page tree and the pages.
SETUP_SIZE = (1024, 759)
SETUP_TREE = (35, 64, 267, 640)
SETUP_PAGES = (303, 64, 665, 640)


def setup_skin():
    w, h = SETUP_SIZE
    rows = shaded(w, h, STEEL_TOP, STEEL_BOTTOM, 32)
    rows = accent_line(rows, 48, 12, w - 18)
    panels(rows, (SETUP_TREE, SETUP_PAGES))
    # The outline's own edge (the window's region starts at 7, 5).
    for y in range(5, h):
        rows[y][7] = colour(EDGE_LIGHT)
    rows[5][7:w - 5] = [colour(EDGE_LIGHT)] * (w - 12)
    return rows


# The sequence dialog's background: its menu and pages panels in pixels
# (left, top, width, height), as the dialog places them.
SEQ_SIZE = (640, 480)
SEQ_MENU = (16, 16, 210, 449)
SEQ_PAGES = (226, 16, 397, 449)


def seq_skin():
    w, h = SEQ_SIZE
    rows = shaded(w, h, STEEL_TOP, STEEL_BOTTOM, 32)
    panels(rows, (SEQ_MENU, SEQ_PAGES))
    return frame(rows)


def console_close(hover):
    """The console's close button: a steel plate with a cross, the cross in
    the accent colour under the pointer."""
    w, h = 27, 25
    rows = frame(shaded(w, h))
    mark = ACCENT if hover else PANEL
    for i in range(7, 18):
        for d in (0, 1):
            x = i + 1 + d
            rows[i][x] = colour(mark)
            rows[i][w - 1 - x] = colour(mark)
    return rows


# The main client's start-up window, 13410 x 3600 twips, and where its two
# texts stand (the slogan from 144, the step's text from 206).
LOADING_SIZE = (894, 240)
LOADING_BAND = 88


def fill_disc(rows, cx, cy, r, rgb):
    c = colour(rgb)
    for y in range(max(0, int(cy - r)), min(len(rows), int(cy + r) + 2)):
        for x in range(max(0, int(cx - r)), min(len(rows[0]), int(cx + r) + 2)):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                rows[y][x] = c
    return rows


def loading_picture():
    """A steel title band with four video tiles at its left, over a light
    face for the texts, in a rim."""
    w, h = LOADING_SIZE
    rows = shaded(w, h, PANEL, (196, 204, 214), 16)
    band = shaded(w, LOADING_BAND, STEEL_TOP, STEEL_BOTTOM, 16)
    rows[:LOADING_BAND] = band
    rows = accent_line(rows, LOADING_BAND - 4, 0, w)
    for i, (tx, ty) in enumerate(((24, 16), (56, 16), (24, 46), (56, 46))):
        rect(rows, tx, ty, tx + 28, ty + 26, EDGE_LIGHT)
        rect(rows, tx + 2, ty + 2, tx + 26, ty + 24, LENS if i != 1 else ACCENT)
    rect(rows, 0, 0, w, 2, EDGE_DARK)
    rect(rows, 0, h - 2, w, h, EDGE_DARK)
    rect(rows, 0, 0, 2, h, EDGE_DARK)
    rect(rows, w - 2, 0, w, h, EDGE_DARK)
    return rows


def framed_camera(w, h, rim, body, hood, lens):
    """A frame `rim` wide round a light face holding a grey camera: its body
    and hood (x0, y0, x1, y1), its lens (x, y, outer, inner radius)."""
    rows = shaded(w, h, (236, 239, 243), (206, 212, 220), 12)
    rect(rows, 0, 0, w, rim, SLOT)
    rect(rows, 0, h - rim, w, h, SLOT)
    rect(rows, 0, 0, rim, h, SLOT)
    rect(rows, w - rim, 0, w, h, SLOT)
    rect(rows, rim, rim, w - rim, rim + rim // 3, EDGE_LIGHT)
    rect(rows, rim, rim, rim + rim // 3, h - rim, EDGE_LIGHT)
    rect(rows, *body, METAL)
    rect(rows, *hood, METAL)
    cx, cy, outer, inner = lens
    fill_disc(rows, cx, cy, outer, PANEL_LIGHT)
    return fill_disc(rows, cx, cy, inner, SLOT)


def no_image_picture():
    """A preset thumbnail's frame round a light face holding a grey camera."""
    return framed_camera(135, 97, 3, (42, 34, 94, 66), (52, 28, 70, 34), (68, 50, 12, 8))


# The login dialog's logo: the most room the dialog gives it, 5535 x 1335
# twips, so it shows at its own size.
LOGO_SIZE = (369, 89)


def covered(inside, x, y, n=4):
    """The share (in quarters) of pixel (x, y) that `inside` accepts, from
    n x n samples."""
    hits = sum(1 for j in range(n) for i in range(n) if inside(x + (i + 0.5) / n, y + (j + 0.5) / n))
    return (hits * 4 + n * n // 2) // (n * n)


def ink(rows, inside, rgb, box):
    """Paints `inside` in rgb within box (x0, y0, x1, y1), its edges blended
    in quarters into what lies beneath."""
    x0, y0, x1, y1 = box
    for y in range(max(0, y0), min(len(rows), y1)):
        for x in range(max(0, x0), min(len(rows[0]), x1)):
            share = covered(inside, x, y)
            if share:
                rows[y][x] = colour(mix(PALETTE[rows[y][x]], rgb, share / 4))
    return rows


def ring(cx, cy, outer, inner, gap=None):
    """A ring round (cx, cy); gap (half-angle in degrees) leaves it open to
    the right."""
    def inside(px, py):
        dx, dy = px - cx, py - cy
        d2 = dx * dx + dy * dy
        if not inner * inner <= d2 <= outer * outer:
            return False
        return gap is None or dx <= 0 or abs(dy) > dx * math.tan(math.radians(gap))
    return inside


def box_shape(x0, y0, x1, y1):
    return lambda px, py: x0 <= px <= x1 and y0 <= py <= y1


def union(*shapes):
    return lambda px, py: any(shape(px, py) for shape in shapes)


def word_caddow(left, top, baseline, stroke):
    """The shapes of the name and the right end of its last letter: C a d d
    o w, the round letters rings, the stems bars, the w four strokes."""
    x_top = baseline - 30.0
    bowl_y, bowl_r = (x_top + baseline) / 2, 15.5
    shapes = []
    cap_r = (baseline - top) / 2
    shapes.append(ring(left + cap_r, top + cap_r, cap_r, cap_r - stroke, gap=42))
    x = left + cap_r + cap_r * math.cos(math.radians(42)) + 6
    for stem_top in (x_top, top, top):  # a, d, d
        cx = x + bowl_r
        shapes.append(ring(cx, bowl_y, bowl_r, bowl_r - stroke))
        shapes.append(box_shape(cx + bowl_r - stroke, stem_top, cx + bowl_r, baseline))
        x = cx + bowl_r + 6
    shapes.append(ring(x + bowl_r, bowl_y, bowl_r, bowl_r - stroke))  # o
    x += 2 * bowl_r + 5
    width = 40.0
    inset = stroke / 2
    points = ((x + inset, x_top), (x + width * 0.27, baseline - inset), (x + width / 2, x_top + 7),
              (x + width * 0.73, baseline - inset), (x + width - inset, x_top))
    strokes = [segment(a[0], a[1], b[0], b[1], stroke) for a, b in zip(points, points[1:])]
    clip = box_shape(x - 1, x_top, x + width + 1, baseline)
    shapes.append(lambda px, py: clip(px, py) and any(s(px, py) for s in strokes))
    return union(*shapes), x + width


def logo_picture():
    """A steel plate in a rim: the four video tiles of the start-up picture
    at its left, the name in the panel colour over an accent line."""
    w, h = LOGO_SIZE
    rows = shaded(w, h, STEEL_TOP, STEEL_BOTTOM, 16)
    for i, (tx, ty) in enumerate(((22, 16), (54, 16), (22, 47), (54, 47))):
        rect(rows, tx, ty, tx + 28, ty + 26, EDGE_LIGHT)
        rect(rows, tx + 2, ty + 2, tx + 26, ty + 24, LENS if i != 1 else ACCENT)
    left, top, baseline = 110, 19, 65
    name, right = word_caddow(left, top, baseline, 7.0)
    ink(rows, name, PANEL, (left - 2, top - 2, int(right) + 3, baseline + 2))
    accent_line(rows, baseline + 7, left, int(right) + 1)
    rect(rows, 0, 0, w, 2, EDGE_DARK)
    rect(rows, 0, h - 2, w, h, EDGE_DARK)
    rect(rows, 0, 0, 2, h, EDGE_DARK)
    rect(rows, w - 2, 0, w, h, EDGE_DARK)
    return rows


# The picture of an event without its own: a camera picture's size, shown
# shrunk in the playback window's strip (2085 x 1485 twips).
EVENT_SIZE = (320, 240)


def event_picture():
    """The preset placeholder's look at a camera picture's size: a frame
    round a light face, a grey camera on it struck out in red."""
    rows = framed_camera(*EVENT_SIZE, 6, (100, 84, 220, 160), (122, 70, 164, 84), (160, 122, 28, 19))
    return ink(rows, segment(96, 178, 224, 66, 12), MARK_RED, (80, 50, 240, 194))


def jpeg_tables():
    """The zig-zag order, and the standard quantisation tables at quality 90."""
    order = sorted(((x, y) for y in range(8) for x in range(8)),
                   key=lambda p: (p[0] + p[1], p[0] if (p[0] + p[1]) % 2 == 0 else p[1]))
    zigzag = [y * 8 + x for x, y in order]
    luma = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
            14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
            18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
    chroma = [99] * 64
    for i, v in enumerate((17, 18, 24, 47, 18, 21, 26, 66, 24, 26, 56, 99, 47, 66, 99, 99)):
        chroma[(i // 4) * 8 + i % 4] = v
    scale = lambda table: [max(1, min(255, (v * 20 + 50) // 100)) for v in table]
    return zigzag, scale(luma), scale(chroma)


# The 1-D DCT's coefficients in 14-bit fixed point: the whole transform runs
# on integers, so the bytes do not depend on the machine's floating point.
DCT = [[int(round((math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16) * 16384))
        for x in range(8)] for u in range(8)]


def dct_quantised(block, quant):
    """The 64 samples (row by row, less 128) transformed and divided by
    their quantisers, rounded half away from zero."""
    rows = [[sum(DCT[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)] for y in range(8)]
    out = []
    for v in range(8):
        for u in range(8):
            total = sum(DCT[v][y] * rows[y][u] for y in range(8))
            d = quant[v * 8 + u] << 28
            q = (abs(total) + d // 2) // d
            out.append(q if total >= 0 else -q)
    return out


def write_jpeg(path, rgb_rows):
    """A baseline JFIF file, Y Cb Cr without subsampling. The Huffman codes
    are all of one length (4 bits for the 12 DC sizes, 8 for the 162 AC
    symbols): valid for every picture and simple to check."""
    h, w = len(rgb_rows), len(rgb_rows[0])
    zigzag, q_luma, q_chroma = jpeg_tables()
    dc_symbols = list(range(12))
    ac_symbols = [0x00, 0xF0] + [(r << 4) | s for r in range(16) for s in range(1, 11)]
    dc_codes = {sym: (i, 4) for i, sym in enumerate(dc_symbols)}
    ac_codes = {sym: (i, 8) for i, sym in enumerate(ac_symbols)}

    def planes(x, y):
        r, g, b = rgb_rows[min(y, h - 1)][min(x, w - 1)]
        yy = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16
        cb = (-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32768) >> 16
        cr = (32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32768) >> 16
        return [max(0, min(255, c)) - 128 for c in (yy, cb, cr)]

    out, acc, nbits = bytearray(), 0, 0

    def put(code, length):
        nonlocal acc, nbits
        acc = (acc << length) | code
        nbits += length
        while nbits >= 8:
            byte = (acc >> (nbits - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            nbits -= 8
        acc &= (1 << nbits) - 1

    def size_bits(v):
        n = abs(v).bit_length()
        return n, (v if v >= 0 else v + (1 << n) - 1)

    last_dc = [0, 0, 0]
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            samples = [planes(bx + i % 8, by + i // 8) for i in range(64)]
            for c in range(3):
                coeffs = dct_quantised([s[c] for s in samples], q_luma if c == 0 else q_chroma)
                zz = [coeffs[k] for k in zigzag]
                n, bits = size_bits(zz[0] - last_dc[c])
                last_dc[c] = zz[0]
                put(*dc_codes[n])
                put(bits, n)
                run = 0
                for v in zz[1:]:
                    if v == 0:
                        run += 1
                        continue
                    while run > 15:
                        put(*ac_codes[0xF0])
                        run -= 16
                    n, bits = size_bits(v)
                    put(*ac_codes[(run << 4) | n])
                    put(bits, n)
                    run = 0
                if run:
                    put(*ac_codes[0x00])
    if nbits:
        put((1 << (8 - nbits)) - 1, 8 - nbits)

    def segment_bytes(marker, body):
        return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body

    def huffman(table_class, table_id, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return bytes([(table_class << 4) | table_id] + counts + symbols)

    with open(path, "wb") as f:
        f.write(b"\xff\xd8")
        f.write(segment_bytes(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"))
        f.write(segment_bytes(0xDB, bytes([0] + [q_luma[k] for k in zigzag] + [1] + [q_chroma[k] for k in zigzag])))
        f.write(segment_bytes(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1])))
        f.write(segment_bytes(0xC4, huffman(0, 0, dc_symbols, 4) + huffman(1, 0, ac_symbols, 8) +
                              huffman(0, 1, dc_symbols, 4) + huffman(1, 1, ac_symbols, 8)))
        f.write(segment_bytes(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0])))
        f.write(bytes(out))
        f.write(b"\xff\xd9")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    images = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(folder), "images")
    for n, (w, h) in SIZES.items():
        write_gif(os.path.join(folder, "Caddow-View_MainViewer_%02d.gif" % n), piece(n, w, h))
        assert len(PALETTE) <= 256
    for n, (w, h) in GENERAL_SIZES.items():
        write_gif(os.path.join(folder, "Caddow-View_General_%02d.gif" % n), general_piece(n, w, h))
        assert len(PALETTE) <= 256
    for n, (w, h) in PLAYBACK_SIZES.items():
        write_gif(os.path.join(folder, "Caddow-View_Playback_%02d.gif" % n), playback_piece(n, w, h))
        assert len(PALETTE) <= 256
    for name, rows in setup_pictures():
        assert len(PALETTE) <= 256
        write_gif(os.path.join(folder, name), rows, colour(GROUND))
    # Last: the pictures above keep their bytes.
    write_gif(os.path.join(folder, "Harlowe_Initial.gif"), setup_skin())
    assert len(PALETTE) <= 256
    write_gif(os.path.join(folder, "640x480_BG.gif"), seq_skin())
    assert len(PALETTE) <= 256
    # After them: the pictures above keep their bytes.
    for n, hover in ((1, False), (2, True)):
        write_gif(os.path.join(folder, "Caddow-View_Console_Close_%02d.gif" % n), console_close(hover))
        assert len(PALETTE) <= 256
    # After them too: the start-up picture and the preset placeholder.
    os.makedirs(os.path.join(images, "PresetImage"), exist_ok=True)
    write_gif(os.path.join(images, "Loading.gif"), loading_picture())
    assert len(PALETTE) <= 256
    write_gif(os.path.join(images, "PresetImage", "NoImage.gif"), no_image_picture())
    assert len(PALETTE) <= 256
    # Then the login's logo, and the event picture (a JPEG: it keeps no palette).
    write_gif(os.path.join(images, "Caddow_Icon.gif"), logo_picture())
    assert len(PALETTE) <= 256
    write_jpeg(os.path.join(images, "EventImage.jpg"),
               [[PALETTE[c] for c in row] for row in event_picture()])


if __name__ == "__main__":
    main()
