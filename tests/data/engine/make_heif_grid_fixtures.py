#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes grid HEIC fixtures beside this script from sideways_rot90.heic, which libheif
stores as a 1 x 1 grid (item 2) of one HEVC tile (item 1), 64 x 64 pixels coded, of
which the grid shows 40 x 20:

- grid_one_tile_of_many.heic: the grid declares 4000 x 2000 pixels, its one tile covers
  64 x 64 of them; a decoder fills the rest with black.
- grid_reused_tile.heic: a 2 x 2 grid of 80 x 40 pixels whose four references all name
  the one tile, as files built to decode to far more pixels than they hold do.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = (HERE / "sideways_rot90.heic").read_bytes()


def find(data, box_type, start=0):
    at = data.index(box_type, start) - 4
    return at, struct.unpack(">I", data[at:at + 4])[0]


def with_grid(data, rows, columns, width, height, references):
    data = bytearray(data)
    # The grid's own description in idat: version, flags, rows - 1, columns - 1, size.
    idat, _ = find(data, b"idat")
    data[idat + 8:idat + 16] = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    # The grid's ispe is the second one (the first is the tile's).
    first, _ = find(data, b"ispe")
    second, _ = find(data, b"ispe", first + 8)
    data[second + 12:second + 20] = struct.pack(">II", width, height)
    # iref: one dimg reference from the grid to `references`.
    iref, iref_size = find(data, b"iref")
    dimg = struct.pack(">I4sHH", 8 + 4 + 2 * len(references), b"dimg", 2, len(references))
    dimg += b"".join(struct.pack(">H", r) for r in references)
    new_iref = struct.pack(">I4sI", 12 + len(dimg), b"iref", 0) + dimg
    grow = len(new_iref) - iref_size
    data[iref:iref + iref_size] = new_iref
    meta, meta_size = find(data, b"meta")
    data[meta:meta + 4] = struct.pack(">I", meta_size + grow)
    # The tile's data lies in mdat, after iref: its iloc offset moves by as much.
    iloc, _ = find(data, b"iloc")
    # Header, version and flags, field sizes, item count, item ID, construction method,
    # data reference, base offset, extent count.
    offset_at = iloc + 8 + 4 + 2 + 2 + 2 + 2 + 2 + 4 + 2
    (offset,) = struct.unpack(">I", data[offset_at:offset_at + 4])
    data[offset_at:offset_at + 4] = struct.pack(">I", offset + grow)
    return bytes(data)


(HERE / "grid_one_tile_of_many.heic").write_bytes(with_grid(SOURCE, 1, 1, 4000, 2000, [1]))
(HERE / "grid_reused_tile.heic").write_bytes(with_grid(SOURCE, 2, 2, 80, 40, [1, 1, 1, 1]))
