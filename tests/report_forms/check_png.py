#!/usr/bin/env python3
"""Checks that a figure rendered to PNG is not blank.

    check_png.py FIGURE.svg FIGURE.png COLOUR...

FIGURE.png is FIGURE.svg as rendered by a real SVG renderer.  The image must
have the figure's size, at least 3 % of its pixels must differ from the white
background, and each COLOUR (#rrggbb, a colour the figure draws its points,
curves or lines in) must cover at least 20 pixels exactly: a renderer that
dropped the points or the curve, or drew nothing but the background, fails.
The PNG is decoded with the standard library alone (8-bit RGB or RGBA, not
interlaced, as rsvg-convert writes it).
"""
import re
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * bpp
    pixels, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels.extend(bytes(line[x:x + 3]) for x in range(0, stride, bpp))
        prev = line
    return width, height, pixels


def main():
    svg_file, png_file, colours = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(svg_file, encoding="utf-8") as f:
        svg = f.read()
    size = re.search(r'<svg [^>]*width="([0-9.]+)" height="([0-9.]+)"', svg)
    width, height, pixels = read_png(png_file)
    failures = []
    if (width, height) != (round(float(size.group(1))), round(float(size.group(2)))):
        failures.append("image %dx%d, the figure is %sx%s" % (width, height, *size.groups()))
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    drawn = len(pixels) - counts.get(b"\xff\xff\xff", 0)
    if drawn < 0.03 * len(pixels):
        failures.append("only %d of %d pixels are not white" % (drawn, len(pixels)))
    for colour in colours:
        n = counts.get(bytes.fromhex(colour.lstrip("#")), 0)
        if n < 20:
            failures.append("colour %s covers %d pixels" % (colour, n))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("%s: %dx%d, %d pixels drawn, colours %s present"
          % (png_file, width, height, drawn, " ".join(colours)))


if __name__ == "__main__":
    main()
