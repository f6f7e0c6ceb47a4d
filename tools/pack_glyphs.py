"""Packs the character generator's built-in glyphs in the layout that src/screen/font_builtin.cpp reads.

usage: pack_glyphs.py OUTPUT 8x8.txt 8x16.txt boxes.txt

Here a glyph is the set of its inked (x, y).
"""
import sys
import unicodedata
from pathlib import Path

from sheet import lines_of, read_sheet, set_text

BLANK = " "
CONTROLS = [BLANK, *"SH SX EX ET EQ AK BL BS HT LF HM CL CR SO SI DE D1 D2 D3 D4 NK SN EB CN EM SB EC → ← ↑ ↓".split()]
ROMAN = "".join(map(chr, range(0x21, 0x7F))).replace("\\", "¥")
BARS_AND_LINES = "▁▂▃▄▅▆▇█▏▎▍▌▋▊▉┼┴┬┤├▔─│▕┌┐└┘╭╮╰╯"
KANA = ("。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソ"
        "タチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜")
SYMBOLS = "═╞╪╡◢◣◥◤♠♥♦♣●○╱╲╳円年月日時分秒    \\   "
MORE_KANA = "ヰヱヮヵヶヴガギグゲゴザジズゼゾダヂヅデドバパビピブプベペボポ"
BOXES = "".join(map(chr, range(0x2500, 0x254C)))
BRACKETS = "’”‘“〔〕〈〉《》『』【】‐"

ANK = [*CONTROLS, BLANK, *ROMAN, BLANK, *BARS_AND_LINES, BLANK, *KANA, *SYMBOLS]
HALF_WIDTH_ROWS = [ROMAN, KANA + MORE_KANA, BLANK + "〝〟" + BOXES + BRACKETS]
MARKS = {"\u3099": "voiced", "\u309a": "semi"}


def read_glyphs(path, height):
    glyphs = {BLANK: set()}
    for name, rows in read_sheet(path).items():
        *size, points = set_text([rows])
        if size != [8, height]:
            sys.exit(f"{path}: the picture of {name} is not 8x{height}")
        glyphs[name] = set(points)
    return glyphs


def draw_box(width, height, up, down, left, right, dashes):
    """A heavy line grows to the right of a light one, or below it. Each arm runs on through the lines it meets."""
    cx, cy = width // 2 - 1, height // 2 - 1
    joint_width, joint_height = max(up, down, 1), max(left, right, 1)
    arms = [(range(cx, cx + up), range(cy + joint_height)), (range(cx, cx + down), range(cy, height)),
            (range(cx + joint_width), range(cy, cy + left)), (range(cx, width), range(cy, cy + right))]
    length = height if up else width
    gaps = {(n + 1) * length // dashes - 1 for n in range(dashes)}
    return {(x, y) for xs, ys in arms for x in xs for y in ys if (y if up else x) not in gaps}


def draw_boxes(path, width, height):
    lines = [line.split() for line in lines_of(path) if line]
    return {name: draw_box(width, height, *map(int, arms)) for name, *arms in lines}


def look_up(glyphs, name):
    if name in glyphs:
        return glyphs[name]
    kana, mark = unicodedata.normalize("NFD", name)
    return glyphs[kana] | glyphs[MARKS[mark]]


def pack(glyphs, names, width, height):
    return bytes(sum(0x80 >> bit for bit in range(8) if (x + bit, y) in glyph)
                 for glyph in (look_up(glyphs, name) for name in names)
                 for y in range(height) for x in range(0, width, 8))


def main(output, sheet8, sheet16, boxes):
    assert len(ANK) == 256 and all(len(row) == 94 for row in HALF_WIDTH_ROWS)
    small = read_glyphs(sheet8, 8) | draw_boxes(boxes, 8, 8)
    tall = read_glyphs(sheet16, 16) | draw_boxes(boxes, 8, 16)
    Path(output).write_bytes(pack(small, ANK, 8, 8) +
                             pack(tall, [*CONTROLS, *BARS_AND_LINES, *SYMBOLS], 8, 16) +
                             pack(tall, "".join(HALF_WIDTH_ROWS), 8, 16) +
                             pack(draw_boxes(boxes, 16, 16), BOXES, 16, 16))


if __name__ == "__main__":
    main(*sys.argv[1:])
