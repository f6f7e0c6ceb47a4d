"""Runs the benchmarks and prints every figure beside its target. bench/support/measure.h is the other half.

usage: report.py BIN_FOLDER [REGEX] [--arm ARM_BIN_FOLDER]

With --arm, every counted benchmark is counted a second time, built for ARMv5TE and run on an emulated XScale with the
instruction counter that BIN_FOLDER holds, and its figure is printed beside the desktop's.
"""
import argparse
import json
import re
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


def counting(counts, arm_bin):
    """The command prefix that counts a program's instructions into the file `counts`, as callgrind writes it."""
    if arm_bin is None:
        return ["valgrind", "--tool=callgrind", f"--callgrind-out-file={counts}"]
    return [*XSCALE, "-plugin", f"{options.bin}/libovx-instruction-counter.so,out={counts}.1"]


def measure(program, name, arm_bin=None):
    """Returns the benchmark's row: figure, target, unit."""
    with tempfile.TemporaryDirectory() as folder:
        counts, results = Path(folder, "counts"), Path(folder, "results")
        if arm_bin is not None:
            program = arm_bin / program.name
        tool = counting(counts, arm_bin) if is_counted(name) else []
        output_of(*tool, program, f"--benchmark_filter=^{name}$", f"--benchmark_out={results}")
        result = json.loads(results.read_text())["benchmarks"][0]
        if result.get("error_occurred"):
            return None, 0, result["error_message"]
        target = result["arm_target" if arm_bin is not None else "target"]
        if is_counted(name):
            total = re.search(r"^summary: (\d+)", Path(f"{counts}.1").read_text(errors="replace"), re.MULTILINE)
            result["figure"] = int(total[1]) / result["units"]
    return result["figure"], target, result["label"]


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
rows |= {b: measure(*b) for b in benchmarks if not is_counted(b[1])}
print_table(rows, arm_rows)
