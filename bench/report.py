"""Runs the benchmarks and prints every figure beside its target. bench/support/measure.h is the other half.

usage: report.py BIN_FOLDER [REGEX] [--arm ARM_BIN_FOLDER]

With --arm, every counted benchmark is counted a second time, built for ARMv5TE and run on an emulated XScale with the
instruction counter that BIN_FOLDER holds, and its figure is printed beside the desktop's. The last row is a frame of
the game-like guest in ovx-headless, the machine as the programs run it.
"""
import argparse
import json
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

XSCALE = ["qemu-arm", "-cpu", "pxa270", "-L", "/usr/arm-linux-gnueabi"]


def output_of(*command):
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    if result.returncode:
        sys.exit(f"{' '.join(map(str, command))} failed:\n{result.stderr}")
    return result.stdout


def is_counted(name):
    return name.split("/")[0].endswith("Instructions")


def counting(counts, on_arm, marked=True):
    """The command prefix that counts a program's instructions, and the file whose "summary:" line gives the count: of
    the marked region, or of the whole run."""
    if on_arm:
        return [*XSCALE, "-plugin", f"{options.bin}/libovx-instruction-counter.so,out={counts}"], counts
    return ["valgrind", "--tool=callgrind", f"--callgrind-out-file={counts}"], Path(f"{counts}.1" if marked else counts)


def summary_in(path):
    return int(re.search(r"^summary: (\d+)", path.read_text(errors="replace"), re.MULTILINE)[1])


def measure(program, name, arm_bin=None):
    """Returns the benchmark's row: figure, target, unit."""
    with tempfile.TemporaryDirectory() as folder:
        counts, results = Path(folder, "counts"), Path(folder, "results")
        if arm_bin is not None:
            program = arm_bin / program.name
        tool, counted = counting(counts, arm_bin is not None) if is_counted(name) else ([], None)
        output_of(*tool, program, f"--benchmark_filter=^{name}$", f"--benchmark_out={results}")
        result = json.loads(results.read_text())["benchmarks"][0]
        if result.get("error_occurred"):
            return None, 0, result["error_message"]
        target = result["arm_target" if arm_bin is not None else "target"]
        if is_counted(name):
            result["figure"] = summary_in(counted) / result["units"]
    return result["figure"], target, result["label"]


GAME_SETTINGS = {"ITF_WORK": "false", "clk_mult": 4, "SNDboard": "04", "GRCG_EGC": 3}  # 10 MHz, an 86 board, an EGC
GAME_FRAME_LIMITS = (2.66e6, 3.0e6)
FRAMES_BEFORE, FRAMES_COUNTED = 200, 64


def headless_game_frame(folder, on_arm):
    """The game-like guest booted from a hard disk in ovx-headless: the difference between a run and a longer one is
    whole frames of the game, without the start and the end."""
    with tempfile.TemporaryDirectory() as place:
        place = Path(place)
        shutil.copy(folder / "ovx-headless", place)
        game = (options.bin.parent / "guest/game.bin").read_bytes()
        cylinders = 4
        image = struct.pack("<H", cylinders).ljust(256, b"\0") + game.ljust(cylinders * 8 * 33 * 256, b"\0")
        (place / "game.thd").write_bytes(image)
        settings = GAME_SETTINGS | {"HDD1FILE": str(place / "game.thd").replace("/", "\\")}
        lines = ["[Orvalendrimatic]"] + [f"{key} = {value}" for key, value in settings.items()]
        (place / "ovx.cfg").write_text("\r\n".join(lines) + "\r\n", encoding="cp932")
        totals = []
        for frames in (FRAMES_BEFORE, FRAMES_BEFORE + FRAMES_COUNTED):
            tool, counted = counting(place / f"counts-{frames}", on_arm, marked=False)
            output_of(*tool, place / "ovx-headless", str(frames))
            totals.append(summary_in(counted))
    return (totals[1] - totals[0]) / FRAMES_COUNTED, GAME_FRAME_LIMITS[on_arm], "host instructions per frame"


def shown(figure, target):
    verdict = "*" if target and figure is not None and figure > target else " "
    return f"{'-' if figure is None else f'{figure:,.2f}':>12}{verdict} {f'{target:,g}' if target else '':>9}"


def print_table(rows, arm_rows):
    heading = f"{'benchmark':46} {'x86-64':>13} {'at most':>9}"
    print(heading + (f" {'ARMv5TE':>13} {'at most':>9}" if arm_rows else ""))
    for key, (figure, target, unit) in rows.items():
        name = re.sub(r"Instructions|/iterations:\d+|/real_time", "", key[1])
        arm = arm_rows.get(key)
        line = f"{name:46} {shown(figure, target)}"
        if arm_rows:
            line += f" {shown(*arm[:2])}" if arm else " " * 24
        print(f"{line}  {unit}")
    print("* over the target")


parser = argparse.ArgumentParser()
parser.add_argument("bin", type=Path)
parser.add_argument("regex", nargs="?", default="")
parser.add_argument("--arm", type=Path)
options = parser.parse_args()

wanted = re.compile(options.regex)
benchmarks = [
    (program, name)
    for program in sorted(options.bin.glob("*-bench"))
    for name in output_of(program, "--benchmark_list_tests").split()
    if wanted.search(name)
]
counted = [b for b in benchmarks if is_counted(b[1])]
arm_counted = [b for b in counted if options.arm and (options.arm / b[0].name).exists()]

# Counts do not mind a busy machine; what is timed runs alone.
with ThreadPoolExecutor() as pool:
    rows = dict(zip(counted, pool.map(lambda b: measure(*b), counted)))
    arm_rows = dict(zip(arm_counted, pool.map(lambda b: measure(*b, options.arm), arm_counted)))
    if options.arm and wanted.search("ovx-headless game frame"):
        headless = [pool.submit(headless_game_frame, folder, on_arm)
                    for folder, on_arm in ((options.bin, False), (options.arm, True))]
        game_row = (Path("ovx-headless"), "ovx-headless game frame")
        rows[game_row], arm_rows[game_row] = (job.result() for job in headless)
rows |= {b: measure(*b) for b in benchmarks if not is_counted(b[1])}
print_table(rows, arm_rows)
