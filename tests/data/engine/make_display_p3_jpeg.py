#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes display_p3.jpg: a small photo tagged with a Display P3 ICC profile, as recent
phones take them. The profile (ICC v4, matrix and parametric sRGB-shaped curves, Apple's
D50-adapted P3 colorants) is built here byte by byte; ImageMagick (`convert`) draws the
picture and embeds it. Run from any folder; the file lands beside this script."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def s15f16(value):
    return struct.pack(">i", round(value * 65536))


def xyz(x, y, z):
    return b"XYZ " + bytes(4) + s15f16(x) + s15f16(y) + s15f16(z)


def mluc(text):
    encoded = text.encode("utf-16-be")
    return b"mluc" + bytes(4) + struct.pack(">II", 1, 12) + b"enUS" + struct.pack(">II", len(encoded), 28) + encoded


def srgb_curve():
    # Function type 3: Y = (aX + b)^g for X >= d, Y = cX otherwise.
    params = [2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045]
    return b"para" + bytes(4) + struct.pack(">HH", 3, 0) + b"".join(s15f16(p) for p in params)


def pad4(data):
    return data + bytes(-len(data) % 4)


def display_p3_profile():
    curve = srgb_curve()
    tags = [
        (b"desc", mluc("Display P3")),
        (b"cprt", mluc("No copyright, use freely")),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
        (b"rXYZ", xyz(0.515102, 0.241182, -0.001049)),
        (b"gXYZ", xyz(0.291965, 0.692236, 0.041882)),
        (b"bXYZ", xyz(0.157153, 0.066583, 0.784378)),
        (b"rTRC", curve),
        (b"gTRC", curve),
        (b"bTRC", curve),
    ]
    offset = 128 + 4 + 12 * len(tags)
    table = struct.pack(">I", len(tags))
    body = b""
    for signature, data in tags:
        table += signature + struct.pack(">II", offset + len(body), len(data))
        body += pad4(data)
    size = offset + len(body)
    header = (struct.pack(">I", size) + bytes(4) + struct.pack(">I", 0x04300000) + b"mntr" + b"RGB " + b"XYZ "
              + struct.pack(">6H", 2026, 1, 1, 0, 0, 0) + b"acsp" + bytes(4) + bytes(4) + bytes(4) + bytes(4)
              + bytes(8) + struct.pack(">I", 0) + s15f16(0.9642) + s15f16(1.0) + s15f16(0.8249) + bytes(4)
              + bytes(16) + bytes(28))
    assert len(header) == 128
    return header + table + body


def main():
    with tempfile.TemporaryDirectory() as work:
        icc = os.path.join(work, "display_p3.icc")
        with open(icc, "wb") as out:
            out.write(display_p3_profile())
        # A saturated red next to a green: the colours that differ most between P3 and sRGB.
        subprocess.run(["convert", "-size", "48x32", "xc:#e8301c", "-fill", "#2fd35a", "-draw",
                        "rectangle 24,0 47,31", "-profile", icc, "-strip", "-profile", icc, "-quality", "90",
                        os.path.join(HERE, "display_p3.jpg")], check=True)


if __name__ == "__main__":
    main()
