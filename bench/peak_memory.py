"""Prints the peak address space of ovx-headless on ARMv5TE: its own image, and at worst what it has mapped and taken
for its heap meanwhile, the libraries included. qemu reports the program's system calls, from which it is added up.

usage: peak_memory.py ARM_BIN_FOLDER FRAMES
"""
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

XSCALE = ["qemu-arm", "-cpu", "pxa270", "-L", "/usr/arm-linux-gnueabi"]
INSTRUMENTS = "/etc/timidity/freepats.cfg"


def image_size(program):
    """The memory that the loader gives the program's own segments."""
    data = program.read_bytes()
    table, entry_size, entries = struct.unpack_from("<I", data, 28)[0], *struct.unpack_from("<HH", data, 42)
    loaded = [struct.unpack_from("<8I", data, table + i * entry_size) for i in range(entries)]
    return sum(header[5] for header in loaded if header[0] == 1)  # PT_LOAD: p_memsz


class AddressSpace:
    def __init__(self):
        self.mappings, self.first_break, self.last_break, self.peak = {}, None, None, 0

    def unmap(self, start, length):
        end = start + length
        for begin, size in list(self.mappings.items()):
            if begin < end and start < begin + size:
                del self.mappings[begin]
                if begin < start:
                    self.mappings[begin] = start - begin
                if end < begin + size:
                    self.mappings[end] = begin + size - end

    def follow(self, call):
        if mapped := re.match(r".*mmap2\((?:0x[0-9a-f]+|NULL),(\d+),.*\) = (0x[0-9a-f]+)$", call):
            self.unmap(int(mapped[2], 16), int(mapped[1]))
            self.mappings[int(mapped[2], 16)] = int(mapped[1])
        elif unmapped := re.match(r".*munmap\((0x[0-9a-f]+),(\d+)\) = 0$", call):
            self.unmap(int(unmapped[1], 16), int(unmapped[2]))
        elif moved := re.match(r".*brk\((?:0x[0-9a-f]+|NULL)\) = (0x[0-9a-f]+)$", call):
            self.last_break = int(moved[1], 16)
            self.first_break = self.first_break or self.last_break
        heap = self.last_break - self.first_break if self.first_break else 0
        self.peak = max(self.peak, sum(self.mappings.values()) + heap)


def peak_of(program, frames, instruments):
    with tempfile.TemporaryDirectory() as place:
        place = Path(place)
        copy = Path(shutil.copy(program, place))
        if instruments:
            (place / "timidity.cfg").write_text(f"source {INSTRUMENTS}\n")
        run = subprocess.run([*XSCALE, "-strace", copy, str(frames)], capture_output=True, text=True, errors="replace")
        if run.returncode:
            sys.exit(f"ovx-headless failed:\n{run.stderr[-2000:]}")
        space = AddressSpace()
        for call in run.stderr.splitlines():
            space.follow(call)
    return image_size(program) + space.peak


program, frames = Path(sys.argv[1]) / "ovx-headless", int(sys.argv[2])
print(f"{'peak memory of ovx-headless on ARMv5TE, default settings':60} {peak_of(program, frames, False) / 2**20:6.1f} MB")
if Path(INSTRUMENTS).exists():
    print(f"{'... with a timidity.cfg that sources freepats':60} {peak_of(program, frames, True) / 2**20:6.1f} MB")
