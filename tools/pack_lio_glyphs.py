"""Packs the glyphs of the LIO's ROM block: its own two, then the graphic characters that it shares with the text screen.

usage: pack_lio_glyphs.py OUTPUT lio.txt 8x16.txt boxes.txt
"""
import sys
from pathlib import Path

from pack_glyphs import BARS_AND_LINES, SYMBOLS, draw_boxes, pack, read_glyphs

output, own, sheet16, boxes = sys.argv[1:]
glyphs = read_glyphs(sheet16, 16) | draw_boxes(boxes, 8, 16) | read_glyphs(own, 16)
Path(output).write_bytes(pack(glyphs, "|~" + BARS_AND_LINES + SYMBOLS, 8, 16))
