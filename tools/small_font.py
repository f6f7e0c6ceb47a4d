"""Packs the small font: for each glyph its width, then its rows with the leftmost pixel in the top bit.

usage: small_font.py OUTPUT SHEET
"""
import sys
from pathlib import Path

from sheet import read_sheet

CODES = [*range(0x20, 0x80), *range(0xA0, 0xE0)]
HEIGHT = 7

output, sheet = sys.argv[1:]
glyphs = read_sheet(sheet)
packed = bytearray()
for code in CODES:
    rows = glyphs[f"{code:02X}"]
    if len(rows) != HEIGHT or len(rows[0]) > 8:
        sys.exit(f"{sheet}: glyph {code:02X} has the wrong size")
    packed.append(len(rows[0]))
    packed += bytes(int(row.ljust(8, ".").replace(".", "0").replace("#", "1"), 2) for row in rows)
Path(output).write_bytes(packed)
