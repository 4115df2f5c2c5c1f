#!/usr/bin/env python3
"""Draws the program's artwork into resources/: the word mark's pen strokes (Pictures.h), which
the program draws at run time at the window's scale, in black and in white, and the program
icon (MainIcon.ico). Run from anywhere: tools/make-artwork.py

With --logo-bmp NAME it also writes the word mark as the 200 x 50 picture it is at 96 pixels
per inch (black lettering on silver, 16 colours), to compare with a screenshot.
"""
import math
import pathlib
import struct
import sys
import zlib

RESOURCES = pathlib.Path(__file__).resolve().parent.parent / "resources"

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, WHITE = 0, 4, 7, 15

LOGO_SIZE = (200, 50)
LETTERING_BOX = (9, 4, 137, 36)  # inclusive: left, top, right, bottom
PEN_RADIUS = 1.45


def ellipse(cx, cy, rx, ry, start, end, steps=24):
    return [(cx + rx * math.cos(math.radians(a)), cy - ry * math.sin(math.radians(a)))
            for a in (start + (end - start) * i / steps for i in range(steps + 1))]


# The word mark "Skorel" as pen strokes, drawn freehand on a grid: each stroke a polyline.
STROKES = [
    # S
    [(29, 10), (25, 7), (19, 6), (14, 8), (12, 12), (14, 16), (19, 19), (25, 22), (28, 26),
     (27, 31), (22, 34), (16, 34), (11, 30)],
    # k
    [(36, 6), (36.5, 20), (36, 34)],
    [(47, 17), (41, 22), (37, 25), (42, 29), (48, 34)],
    # o
    ellipse(59.5, 26, 7, 7.5, 100, 470, 32),
    # r
    [(73, 18), (73.5, 26), (73, 34)],
    [(73.5, 23), (76, 19), (80, 17), (84, 18)],
    # e
    [(89, 26), (96, 25.5), (103, 25)] + ellipse(96, 26, 7, 7.5, 5, 300, 28),
    # l, running out into the swash under the word's end
    [(110, 5), (109.5, 18), (110, 29), (113, 33), (119, 34), (127, 32), (134, 28)],
]


# Stroke coordinates are stored in eighths of a pixel at 96 pixels per inch.
EIGHTHS = 8


def quantized_strokes():
    return [[(round(x * EIGHTHS), round(y * EIGHTHS)) for x, y in stroke] for stroke in STROKES]


def program_pixels(strokes, scale=1.0):
    """The pixels the program sets: the test it makes, in its arithmetic (squared distances)."""
    radius = PEN_RADIUS * scale
    pixels = set()
    for stroke in strokes:
        points = [(x * scale / EIGHTHS, y * scale / EIGHTHS) for x, y in stroke]
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            for y in range(math.floor(min(ay, by) - radius), math.ceil(max(ay, by) + radius) + 1):
                for x in range(math.floor(min(ax, bx) - radius),
                               math.ceil(max(ax, bx) + radius) + 1):
                    t = 0.0 if length2 == 0 else ((x - ax) * dx + (y - ay) * dy) / length2
                    t = max(0.0, min(1.0, t))
                    ex, ey = x - (ax + t * dx), y - (ay + t * dy)
                    if ex * ex + ey * ey <= radius * radius:
                        pixels.add((x, y))
    return pixels


def write_strokes_header(name, strokes):
    points = []
    for stroke in strokes:
        if points:
            points.append((-1, -1))
        points.extend(stroke)
    rows = []
    for i in range(0, len(points), 8):
        rows.append("    " + " ".join("{%d, %d}," % p for p in points[i:i + 8]))
    text = f"""#pragma once
#include "forms/Layout.h"

// Made by tools/make-artwork.py, which draws the word mark; edit that, not this.

// The word mark as pen strokes, in eighths of a pixel at 96 pixels per inch; {{-1, -1}} begins
// the next stroke. The program draws them at the window's scale, crisp at every one.
// clang-format off
inline constexpr platform::StrokePoint kWordMarkPoints[] = {{
{chr(10).join(rows)}
}};
// clang-format on
inline constexpr platform::PenStrokes kWordMark = {{
    kWordMarkPoints, sizeof kWordMarkPoints / sizeof *kWordMarkPoints, {PEN_RADIUS}}};

// The two copies of the word mark: the white lettering lies above its black shadow. In high
// contrast the lettering takes the button text's colour, on the button face, and the shadow
// that outlines it the highlight's.
inline constexpr platform::Picture kLogoBlackLettering = {{&kWordMark, platform::kBlack,
                                                          platform::kHighlightColor}};
inline constexpr platform::Picture kLogoWhiteLettering = {{&kWordMark, platform::kWhite,
                                                          platform::kButtonTextColor}};
"""
    (RESOURCES / name).write_text(text)


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def lettering_pixels():
    segments = [(s[i], s[i + 1]) for s in STROKES for i in range(len(s) - 1)]
    left, top, right, bottom = LETTERING_BOX
    pixels = set()
    for y in range(top - 3, bottom + 4):
        for x in range(left - 3, right + 4):
            if any(distance_to_segment(x, y, a, b) <= PEN_RADIUS for a, b in segments):
                pixels.add((x, y))
    assert all(left <= x <= right and top <= y <= bottom for x, y in pixels), "outside the box"
    return pixels


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def packed_rows(width, height, colour_at):
    """4-bit rows, bottom row first, each padded to 4 bytes."""
    data = b""
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(0, width, 2):
            row.append(colour_at(x, y) << 4 | (colour_at(x + 1, y) if x + 1 < width else 0))
        row += b"\0" * (-len(row) % 4)
        data += bytes(row)
    return data


BI_RGB, BI_RLE4 = 0, 2


def run_length_rows(width, height, colour_at):
    """4-bit rows, bottom row first, run-length compressed: one (count, colour) pair for each
    stretch of one colour, at most 255 pixels long, an end-of-line mark after each row and an
    end-of-picture mark after the last. The logos are long runs of two colours, so this is a
    fifth of the plain rows' size."""
    data = bytearray()
    for y in reversed(range(height)):
        x = 0
        while x < width:
            colour = colour_at(x, y)
            run = 1
            while x + run < width and colour_at(x + run, y) == colour and run < 255:
                run += 1
            data += bytes([run, colour << 4 | colour])
            x += run
        data += b"\0\0"
    return bytes(data + b"\0\1")


def info_header(width, height, image_size, compression=BI_RGB):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, compression, image_size, 3780,
                       3780, 16, 16)


def write_logo(path, lettering_colour, pixels):
    width, height = LOGO_SIZE
    bits = run_length_rows(width, height,
                           lambda x, y: lettering_colour if (x, y) in pixels else SILVER)
    offset = 14 + 40 + 64
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    pathlib.Path(path).write_bytes(file_header + info_header(width, height, len(bits), BI_RLE4) +
                                   palette_bytes() + bits)


# The icon: a white S on a navy disc, on silver.
ICON_ROWS = [
    "................",
    ".....NNNNNN.....",
    "...NNNNNNNNNN...",
    "..NNNNWWWWNNNN..",
    "..NNNWWNNWWNNN..",
    ".NNNNWWNNNNNNNN.",
    ".NNNNWWWNNNNNNN.",
    ".NNNNNWWWWNNNNN.",
    ".NNNNNNNWWWNNNN.",
    ".NNNNNNNNWWNNNN.",
    ".NNNNWWNNWWNNNN.",
    "..NNNNWWWWNNNN..",
    "..NNNNNNNNNNNN..",
    "...NNNNNNNNNN...",
    ".....NNNNNN.....",
    "................",
]


# The larger icon images: the same white S on a navy disc, drawn at each size with the word
# mark's S as the pen's path. Windows picks the one nearest the size it shows (title bar and
# task bar at 125 to 200 %, Explorer's views); 256 is stored as PNG, as Windows Vista on reads.
ICON_SIZES = [20, 24, 32, 40, 48]
PNG_ICON_SIZE = 256
S_STROKE = STROKES[0]


def icon_colour_at(size):
    xs = [x for x, _ in S_STROKE]
    ys = [y for _, y in S_STROKE]
    middle_x, middle_y = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    scale = size * 0.6 / (max(ys) - min(ys))
    points = [((x - middle_x) * scale + size / 2, (y - middle_y) * scale + size / 2)
              for x, y in S_STROKE]
    segments = list(zip(points, points[1:]))
    pen = size * 0.075
    disc = size * 0.47

    def colour(x, y):
        cx, cy = x + 0.5, y + 0.5
        if math.hypot(cx - size / 2, cy - size / 2) > disc:
            return SILVER
        if any(distance_to_segment(cx, cy, a, b) <= pen for a, b in segments):
            return WHITE
        return NAVY
    return colour


def icon_image(size, colour_at):
    xor_bits = packed_rows(size, size, colour_at)
    and_mask = b"\0" * (((size + 31) // 32 * 4) * size)  # fully opaque
    return info_header(size, 2 * size, len(xor_bits) + len(and_mask)) + palette_bytes() + \
        xor_bits + and_mask


def png_image(size, colour_at):
    """A 4-bit paletted PNG: three colours of the standard palette."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b""
    for y in range(size):
        row = bytearray([0])
        for x in range(0, size, 2):
            row.append(colour_at(x, y) << 4 | colour_at(x + 1, y))
        rows += bytes(row)
    palette = b"".join(bytes(c) for c in PALETTE)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)) +
            chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_icon(name):
    colours = {".": SILVER, "N": NAVY, "W": WHITE}
    images = [(16, icon_image(16, lambda x, y: colours[ICON_ROWS[y][x]]))]
    images += [(size, icon_image(size, icon_colour_at(size))) for size in ICON_SIZES]
    images.append((PNG_ICON_SIZE, png_image(PNG_ICON_SIZE, icon_colour_at(PNG_ICON_SIZE))))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in images:
        colours_byte = 0 if size == PNG_ICON_SIZE else 16
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colours_byte, 0, 1, 4,
                               len(image), offset)
        offset += len(image)
    (RESOURCES / name).write_bytes(directory + entries + b"".join(image for _, image in images))


def main():
    pixels = lettering_pixels()
    strokes = quantized_strokes()
    drawn = program_pixels(strokes)
    # The stored strokes at 96 DPI against the freehand ones: what rounding them costs.
    print(f"word mark at 96 DPI: {len(pixels)} pixels, {len(pixels ^ drawn)} differ once stored")
    write_strokes_header("Pictures.h", strokes)
    if "--logo-bmp" in sys.argv:
        write_logo(sys.argv[sys.argv.index("--logo-bmp") + 1], BLACK, drawn)
    write_icon("MainIcon.ico")


if __name__ == "__main__":
    main()
