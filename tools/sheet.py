"""Reads sheets of one-bit glyphs.

A sheet is blocks of lines with empty lines between them. A block's first line names its glyphs, and the lines below
hold their rows side by side, "#" for ink. Lines that start with "//" are comments.
"""
from pathlib import Path


def lines_of(path):
    return [line for line in Path(path).read_text(encoding="utf-8").splitlines() if not line.startswith("//")]


def read_sheet(path):
    """Returns the rows of each glyph by its name."""
    glyphs = {}
    for block in "\n".join(lines_of(path)).strip().split("\n\n"):
        for name, *rows in zip(*(line.split() for line in block.splitlines()), strict=True):
            if len({len(row) for row in rows}) != 1:
                raise ValueError(f"{path}: the rows of {name} differ in width")
            glyphs[name] = rows
    return glyphs


def read_small_font(path):
    """Returns the rows of each glyph by its character."""
    return {bytes.fromhex(code).decode("cp932"): rows for code, rows in read_sheet(path).items()}


def set_text(glyphs):
    """Returns the width, the height and the inked points of glyphs that stand in a line, one pixel apart."""
    points, x = [], 0
    for rows in glyphs:
        points += [(x + i, y) for y, row in enumerate(rows) for i, pixel in enumerate(row) if pixel == "#"]
        x += len(rows[0]) + 1
    return x - 1, max(map(len, glyphs), default=0), points
