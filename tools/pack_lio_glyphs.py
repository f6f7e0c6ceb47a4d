"""Packs sheets of 8 x 16 glyphs into 16 bytes a glyph, one for each row from the top, with bit 7 the leftmost dot.

usage: pack_lio_glyphs.py OUTPUT SHEETS.txt

A sheet is 16 lines of glyphs side by side, drawn with '#' and '.'. Every other line is a remark.
"""
import re
import sys
from pathlib import Path

HEIGHT = 16

output, source = sys.argv[1:]
lines = [line.split() for line in Path(source).read_text("utf-8").splitlines() if re.fullmatch(r"([#.]{8} *)+", line)]
sheets = [lines[top:top + HEIGHT] for top in range(0, len(lines), HEIGHT)]
rows = [row for sheet in sheets for glyph in zip(*sheet, strict=True) for row in glyph]
Path(output).write_bytes(bytes(int(row.replace("#", "1").replace(".", "0"), 2) for row in rows))
