#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the HEIC grids of bench/hostile/run.sh into the folder given, from the test
fixture tests/data/engine/sideways_rot90.heic (a 1 x 1 grid of one 64 x 64 tile):
a 14000 x 14000 grid with that one tile, and a 220 x 220 grid (14080 x 14080 pixels,
198 megapixels) naming the one tile 48,400 times."""
import importlib.util
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE.parent.parent / "tests" / "data" / "engine"
spec = importlib.util.spec_from_file_location("grids", FIXTURES / "make_heif_grid_fixtures.py")
grids = importlib.util.module_from_spec(spec)
spec.loader.exec_module(grids)  # also refreshes the test fixtures, unchanged

out = pathlib.Path(sys.argv[1])
(out / "grid_one_tile_14000x14000.heic").write_bytes(grids.with_grid(grids.SOURCE, 1, 1, 14000, 14000, [1]))
(out / "grid_reused_tile_14080x14080.heic").write_bytes(
    grids.with_grid(grids.SOURCE, 220, 220, 14080, 14080, [1] * (220 * 220)))
