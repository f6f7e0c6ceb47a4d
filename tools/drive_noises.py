"""Synthesises a floppy drive's noises. usage: drive_noises.py FOLDER/drive_seek.wav | FOLDER/drive_step.wav

A step of the head is a knock: a few resonances of the mechanism that die away, and a brief rattle. The seek noise is
a loop of quick, lighter knocks.
"""
import math
import struct
import sys
from pathlib import Path

RATE = 44100

# Hertz, amplitude, and the seconds in which it falls to 1/e.
RESONANCES = [(170, 3600, 0.014), (640, 3000, 0.008), (1480, 2200, 0.004), (3300, 1200, 0.002)]
RATTLE = (1800, 0.0015)

IMA_INDEX_CHANGE = [-1, -1, -1, -1, 2, 4, 6, 8]
IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107,
    118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963,
    1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894,
    6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767,
]


def knock(length):
    seed = 1
    for i in range(length):
        time = i / RATE
        seed = seed * 48271 % 0x7FFFFFFF
        rattle = (seed / 0x40000000 - 1) * RATTLE[0] * math.exp(-time / RATTLE[1])
        yield rattle + sum(
            amplitude * math.exp(-time / decay) * math.sin(2 * math.pi * hertz * time)
            for hertz, amplitude, decay in RESONANCES
        )


def wave_file(format_chunk, data, more=b""):
    def chunk(name, body):
        return name + struct.pack("<I", len(body)) + body

    fact = chunk(b"fact", more) if more else b""
    return chunk(b"RIFF", b"WAVE" + chunk(b"fmt ", format_chunk) + fact + chunk(b"data", data))


def seek_noise():
    """16-bit PCM. Each knock rings on round the loop, so that it has no seam."""
    loop = [0.0] * 773
    for start, weight in [(0, 0.55), (258, 0.4), (515, 0.45)]:
        for i, value in enumerate(knock(6 * len(loop))):
            loop[(start + i) % len(loop)] += weight * value
    samples = struct.pack(f"<{len(loop)}h", *map(round, loop))
    return wave_file(struct.pack("<HHIIHH", 1, 1, RATE, 2 * RATE, 2, 16), samples)


def ima_block(samples, index):
    """Returns the block, and the step index for the next."""
    value = samples[0]
    header = struct.pack("<hBx", value, index)
    codes = []
    for sample in samples[1:]:
        step = IMA_STEPS[index]
        magnitude = min(7, 4 * abs(sample - value) // step)
        difference = step * (2 * magnitude + 1) >> 3
        codes.append(magnitude | (8 if sample < value else 0))
        value += -difference if sample < value else difference
        index = max(0, min(len(IMA_STEPS) - 1, index + IMA_INDEX_CHANGE[magnitude]))
    return header + bytes(low | high << 4 for low, high in zip(codes[::2], codes[1::2])), index


def step_click():
    """IMA ADPCM."""
    block_size, block_samples, blocks = 256, 505, 7
    samples = [round(value) for value in knock(blocks * block_samples)]
    data, index = b"", 48  # ready for the sharp onset
    for start in range(0, len(samples), block_samples):
        block, index = ima_block(samples[start : start + block_samples], index)
        data += block
    byte_rate = RATE * block_size // block_samples
    format_chunk = struct.pack("<HHIIHHHH", 0x11, 1, RATE, byte_rate, block_size, 4, 2, block_samples)
    return wave_file(format_chunk, data, struct.pack("<I", len(samples)))


output = Path(sys.argv[1])
output.write_bytes({"drive_seek": seek_noise, "drive_step": step_click}[output.stem]())
