"""Pictures of 16 colours, as BMP files."""
import struct

HEADERS_SIZE = 14 + 40
COLOURS = 16


def encode(rows, palette):
    """`rows` holds indexes into `palette` from the top row down; `palette` holds (red, green, blue)."""
    width, height = len(rows[0]), len(rows)
    padding = [0] * (-width % 8)
    pixels = b"".join(bytes.fromhex("".join(f"{index:x}" for index in row + padding)) for row in reversed(rows))
    table = b"".join(bytes((blue, green, red, 0)) for red, green, blue in palette).ljust(4 * COLOURS, b"\0")
    offset = HEADERS_SIZE + len(table)
    file_header = struct.pack("<2sIII", b"BM", offset + len(pixels), 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 0, 0, COLOURS, COLOURS)
    return file_header + info_header + table + pixels
