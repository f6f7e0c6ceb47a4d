"""Checks that every file under src/ includes only from its own row of folders and the rows below."""
import re
import sys
from pathlib import Path

ROWS = [
    ["platform"],
    ["common"],
    ["cpu"],
    ["machine", "synth"],
    ["screen", "disk", "sound"],
    ["bios"],
    ["pccore"],
    ["state"],
    ["ui"],
    ["wince"],
]
ROW_OF = {folder: row for row, folders in enumerate(ROWS) for folder in folders}

# Folders of one row meet through the row below, but the drive noise is itself a sound source.
SIDEWAYS = {("disk", "sound")}

# Only the desktop layer knows the libraries: C++'s own headers have no extension.
LIBRARY_HEADER = re.compile(r"<.*\.h>")


def fault(path, header):
    if header.startswith("<"):
        outside = LIBRARY_HEADER.fullmatch(header) and path.parts[:2] != ("platform", "desktop")
        return "is a system header outside platform/desktop/" if outside else None
    parts = Path(header.strip('"')).parts
    source, target = path.parts[0], parts[0]
    if target not in ROW_OF:
        return "is not named from src/"
    if source == target:
        return None
    if parts[:2] == ("platform", "desktop"):
        return "is private to the desktop layer"
    if ROW_OF[target] > ROW_OF[source]:
        return "points upward"
    if ROW_OF[target] == ROW_OF[source] and (source, target) not in SIDEWAYS:
        return "points sideways"
    return None


root = Path(__file__).resolve().parents[1] / "src"
faults = [
    f"src/{path.relative_to(root)}: {header} {reason}"
    for path in sorted(root.rglob("*"))
    if path.suffix in (".h", ".cpp")
    for header in re.findall(r'^#include (["<].*?[">])', path.read_text(), re.MULTILINE)
    if (reason := fault(path.relative_to(root), header))
]
sys.exit("\n".join(faults) or None)
