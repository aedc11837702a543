#!/usr/bin/env python3
"""Draws the launcher's application icon, launcher.ico, at 16 and 32 pixels.

The picture: a rounded dark-blue tile with a white rocket-like arrow rising
from a small orange flame, the launcher sending an application on its way.
The .ico is committed; run this script only to change the picture.
"""
import math
import struct
import sys


def pixel(x, y, size):
    """The colour (r, g, b, a) of the pixel centre (x, y) in a size x size icon."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size  # 0 at the top
    # Rounded tile.
    r = 0.18
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    if math.hypot(u - cx, v - cy) > r + 0.02:
        return (0, 0, 0, 0)
    tile = (22, 54, 110, 255)
    # Arrow: a triangle head and a shaft, pointing up and to the right.
    a, b = u - 0.5, v - 0.5
    ru = (a + b) / math.sqrt(2)   # across the arrow
    rv = (a - b) / math.sqrt(2)   # along the arrow, positive towards the tip
    if 0.05 < rv < 0.33 and abs(ru) < (0.33 - rv) * 0.75:
        return (255, 255, 255, 255)
    if -0.2 < rv <= 0.05 and abs(ru) < 0.07:
        return (255, 255, 255, 255)
    if -0.34 < rv <= -0.2 and abs(ru) < 0.07 + (rv + 0.2) * 0.2:
        return (250, 150, 30, 255)
    return tile


def icon_image(size):
    """One BMP-format icon image: header, 32-bit pixels bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            rows.append(struct.pack("BBBB", b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # all opaque: the alpha channel decides
    return header + b"".join(rows) + mask


def main(path):
    sizes = [16, 32]
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "launcher.ico")
