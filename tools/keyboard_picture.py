"""Draws the on-screen keyboard, as a packed picture.

usage: keyboard_picture.py OUTPUT KEYS MENU_SYMBOL SMALL_FONT LEGENDS
"""
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

import bmp4
import lz
from sheet import lines_of, read_sheet, read_small_font, set_text

WIDTH, HEIGHT = 640, 78
FIRST_COLUMN = 376
GREYS = [(level * 255 // 7,) * 3 for level in range(8)]
WHITE = 7


@dataclass
class Style:
    top: int
    face: int
    bottom: int
    legend: int
    font: dict


@dataclass
class Key:
    style: Style
    legend: str
    points: set = field(default_factory=set)


def read_keys(path, styles):
    keys = []
    for top, height, *items in (line.split() for line in lines_of(path) if line):
        x, top, height = FIRST_COLUMN, int(top), int(height)
        for item in items:
            gap, width, kind, legend = re.fullmatch(r"(\+?)(\d+)(.?)(.*)", item).groups()
            if kind == "^":
                key = next(key for key in keys if (x, top - 1) in key.points)
            elif not gap:
                keys.append(key := Key(styles[kind], legend))
            if not gap:
                key.points |= {(x + i, top + j) for i in range(int(width)) for j in range(height)}
            x += int(width)
    return keys


def draw_key(picture, key):
    # The last column and the last row are the gap to the neighbours.
    cap = {(x, y) for x, y in key.points if {(x + 1, y), (x, y + 1)} <= key.points}
    for x, y in cap:
        above, below = (x, y - 1) in cap, (x, y + 1) in cap
        is_corner = not (above and below) and not {(x - 1, y), (x + 1, y)} <= cap
        if not is_corner:
            picture[y][x] = key.style.top if not above else key.style.face if below else key.style.bottom

    width, height, points = set_text([key.style.font[character] for character in key.legend])
    columns, rows = zip(*cap)
    left = (min(columns) + max(columns) + 1 - width) // 2
    top = (min(rows) + max(rows) + 1 - height) // 2
    for x, y in points:
        picture[top + y][left + x] = key.style.legend


def main(output, keys, menu_symbol, small_font, legends):
    font = read_small_font(small_font)
    styles = {
        ":": Style(top=7, face=6, bottom=4, legend=0, font=font),
        "=": Style(top=3, face=2, bottom=1, legend=WHITE, font=font | read_sheet(legends)),
    }
    picture = [[0] * WIDTH for _ in range(HEIGHT)]
    for key in read_keys(keys, styles):
        draw_key(picture, key)

    _, height, points = set_text([read_sheet(menu_symbol)["menu"]])
    for x, y in points:
        picture[HEIGHT - height + y][x] = WHITE
    Path(output).write_bytes(lz.pack_blob(bmp4.encode(picture, GREYS)))


main(*sys.argv[1:])
