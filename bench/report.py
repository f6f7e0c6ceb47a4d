"""Runs the benchmarks and prints every figure beside its target. bench/support/measure.h is the other half.

usage: report.py BIN_FOLDER [REGEX]
"""
import json
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path


def output_of(*command):
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    if result.returncode:
        sys.exit(f"{' '.join(map(str, command))} failed:\n{result.stderr}")
    return result.stdout


def is_counted(name):
    return name.split("/")[0].endswith("Instructions")


def measure(program, name):
    """Returns the benchmark's row: name, figure, target, unit."""
    with tempfile.TemporaryDirectory() as folder:
        counts, results = Path(folder, "counts"), Path(folder, "results")
        tool = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={counts}"] if is_counted(name) else []
        output_of(*tool, program, f"--benchmark_filter=^{name}$", f"--benchmark_out={results}")
        result = json.loads(results.read_text())["benchmarks"][0]
        if result.get("error_occurred"):
            return name, None, 0, result["error_message"]
        if is_counted(name):
            total = re.search(r"^summary: (\d+)", Path(f"{counts}.1").read_text(errors="replace"), re.MULTILINE)
            result["figure"] = int(total[1]) / result["units"]
    return name, result["figure"], result["target"], result["label"]


def print_table(rows):
    print(f"{'benchmark':48} {'figure':>10} {'at most':>8}")
    for name, figure, target, unit in rows:
        name = re.sub(r"Instructions|/iterations:\d+|/real_time", "", name)
        shown = "-" if figure is None else f"{figure:,.2f}"
        verdict = "  (over)" if target and figure > target else ""
        print(f"{name:48} {shown:>10} {f'{target:,g}' if target else '':>8}  {unit}{verdict}")


wanted = re.compile(sys.argv[2] if len(sys.argv) > 2 else "")
benchmarks = [
    (program, name)
    for program in sorted(Path(sys.argv[1]).glob("*-bench"))
    for name in output_of(program, "--benchmark_list_tests").split()
    if wanted.search(name)
]

# Counts do not mind a busy machine; what is timed runs alone.
with ThreadPoolExecutor() as pool:
    table = list(pool.map(lambda b: measure(*b), [b for b in benchmarks if is_counted(b[1])]))
table += [measure(*b) for b in benchmarks if not is_counted(b[1])]
print_table(table)
