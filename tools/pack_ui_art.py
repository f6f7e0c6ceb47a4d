"""Packs the glyphs and icons in assets/ui/ into the C++ definitions that src/ui/art.h declares.

usage: pack_ui_art.py OUTPUT.cpp ASSET...

An asset is paragraphs between blank lines; a line that starts with "//" is a comment. A paragraph is one of

    record TYPE NAME    the pictures that follow are the members of this record, in order
    palette             lines of "CHARACTER RRGGBB", for the icons that follow
    mask NAME           rows in which "#" is painted
    image NAME FACE     rows in the letters of FRAME_COLOURS; "f" is the colour FACE, or dimmed
    thumb NAME FACE     an image, and its transpose
    icon NAME           rows in the characters of the palette

In every picture "." is transparent. The packed forms are described in src/ui/surface/packed.h.
"""
import sys
from itertools import groupby
from pathlib import Path

import lz

TRANSPARENT = "."
FRAME_COLOURS = {TRANSPARENT: 0, "W": 2, "l": 3, "s": 4, "#": 5}  # white, light, shadow, dark shadow
DIMMED_FACE = 6
LONGEST_MASK_RUN = 127
SHORTEST_IMAGE_RUN, LONGEST_IMAGE_RUN = 3, 11

# Shrinking mixes the colour under transparent pixels into the edge. Grey shows least, on light and on dark.
UNDER_TRANSPARENT = b"\x80\x80\x80"


def runs(values):
    return [(value, len(list(run))) for value, run in groupby(values)]


def pack_nibbles(nibbles):
    return bytes(low | high << 4 for low, high in zip(nibbles[::2], nibbles[1::2] + [0]))


def pack_mask(pixels):
    lengths = [] if pixels[0] == TRANSPARENT else [0]
    for _, length in runs(pixels):
        while length > LONGEST_MASK_RUN:
            lengths += [LONGEST_MASK_RUN, 0]
            length -= LONGEST_MASK_RUN
        lengths.append(length)
    return pack_nibbles([n for length in lengths for n in ([length] if length < 8 else [8 + length // 16, length % 16])])


def pack_image(colours):
    nibbles = []
    for colour, length in runs(colours):
        while length >= SHORTEST_IMAGE_RUN:
            piece = min(length, LONGEST_IMAGE_RUN)
            nibbles += [piece + 4, colour]
            length -= piece
        nibbles += [colour] * length
    return pack_nibbles(nibbles)


class Source:
    """The C++ being written. Each picture method returns an initialiser."""

    def __init__(self):
        self.arrays = {}  # equal streams are stored once
        self.records = []
        self.palette = {}

    def picture(self, rows, *streams):
        if len({len(row) for row in rows}) != 1:
            sys.exit("rows of different lengths:\n" + "\n".join(rows))
        names = [self.arrays.setdefault(stream, f"data{len(self.arrays)}") for stream in streams]
        return f"{{{{{len(rows[0])}, {len(rows)}}}, {', '.join(names)}}}"

    def mask(self, rows):
        return self.picture(rows, pack_mask("".join(rows)))

    def image(self, rows, face):
        looks = [{**FRAME_COLOURS, "f": colour} for colour in (FRAME_COLOURS[face], DIMMED_FACE)]
        return "{" + ", ".join(self.picture(rows, pack_image(map(look.__getitem__, "".join(rows)))) for look in looks) + "}"

    def thumb(self, rows, face):
        return f"{{{self.image(rows, face)}, {self.image([''.join(column) for column in zip(*rows)], face)}}}"

    def icon(self, rows):
        pixels = "".join(rows)
        colours = b"".join(UNDER_TRANSPARENT if pixel == TRANSPARENT else self.palette[pixel] for pixel in pixels)
        alpha = bytes(0 if pixel == TRANSPARENT else 255 for pixel in pixels)
        return self.picture(rows, lz.pack(colours), lz.pack(alpha))

    def add(self, heading, *rows):
        kind, *words = heading.split()
        if kind == "record":
            self.records.append((" ".join(words), []))
        elif kind == "palette":
            self.palette = {row[0]: bytes.fromhex(row.split()[1])[::-1] for row in rows}
        else:
            draw = {"mask": self.mask, "image": self.image, "thumb": self.thumb, "icon": self.icon}[kind]
            self.records[-1][1].append(f".{words[0]}{draw(rows, *words[1:])},")

    def text(self):
        lines = ['#include "ui/art.h"', "namespace ovx {"]
        for data, name in self.arrays.items():
            lines.append(f"static constexpr uint8_t {name}[] = {{{','.join(map(str, data))}}};")
        for declaration, members in self.records:
            lines += [f"constinit const {declaration}{{", *members, "};"]
        return "\n".join(lines + ["}", ""])


def main(output, *assets):
    source = Source()
    for asset in assets:
        lines = [line for line in Path(asset).read_text().splitlines() if not line.startswith("//")]
        for filled, paragraph in groupby(lines, bool):
            if filled:
                source.add(*paragraph)
    Path(output).write_text(source.text())


main(*sys.argv[1:])
