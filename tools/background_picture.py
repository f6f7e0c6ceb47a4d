"""Draws the picture that is on the screen while the machine starts, as a packed picture: the program's initials in
the stripes of a raster display, over its name.

usage: background_picture.py OUTPUT SMALL_FONT
"""
import math
import sys
from pathlib import Path

import bmp4
import lz
from sheet import read_small_font, set_text

WIDTH, HEIGHT = 240, 120  # fits the smallest screen
NAME = "Orvalendrimatic"
NAME_TOP, NAME_SCALE = 98, 2

# The letters are strokes of a round pen between these rows.
TOP, BOTTOM = 14, 70
PEN_RADIUS = 9
RING_CENTRE = (42, (TOP + BOTTOM) / 2)
STROKES = [
    ((90, TOP), (117, BOTTOM)), ((117, BOTTOM), (144, TOP)),  # V
    ((172, TOP), (224, BOTTOM)), ((172, BOTTOM), (224, TOP)),  # X
]

# From the top stripe down. Each colour is followed by its half-bright form, for the edges.
STRIPES = [(96, 232, 255), (64, 184, 255), (88, 128, 255), (152, 96, 248), (224, 88, 208), (255, 104, 136),
           (255, 168, 88)]
PALETTE = [(0, 0, 0), (224, 224, 232)] + [tuple(c // dim for c in colour) for colour in STRIPES for dim in (1, 2)]
BLACK, NAME_COLOUR, FIRST_STRIPE = 0, 1, 2
STRIPE_HEIGHT = 11


def distance_to_stroke(point, start, end):
    (x, y), (x0, y0), (x1, y1) = point, start, end
    along = ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / math.dist(start, end) ** 2
    along = min(max(along, 0), 1)
    return math.dist(point, (x0 + along * (x1 - x0), y0 + along * (y1 - y0)))


def initials(x, y):
    to_ring = abs(math.dist((x, y), RING_CENTRE) - (BOTTOM - TOP) / 2)
    depth = PEN_RADIUS - min(to_ring, *(distance_to_stroke((x, y), *stroke) for stroke in STROKES))
    stripe, line = divmod(y - (TOP - PEN_RADIUS - 1), STRIPE_HEIGHT)
    if depth < -0.3 or line == STRIPE_HEIGHT - 1:
        return BLACK
    return FIRST_STRIPE + 2 * stripe + (depth < 0.3)


def main(output, small_font):
    picture = [[initials(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]

    font = read_small_font(small_font)
    width, _, points = set_text([font[character] for character in NAME])
    left = (WIDTH - width * NAME_SCALE) // 2
    for x, y in points:
        for row in picture[NAME_TOP + y * NAME_SCALE:][:NAME_SCALE]:
            row[left + x * NAME_SCALE:left + (x + 1) * NAME_SCALE] = [NAME_COLOUR] * NAME_SCALE
    Path(output).write_bytes(lz.pack_blob(bmp4.encode(picture, PALETTE)))


main(*sys.argv[1:])
