"""Writes a C++ file that defines a file's bytes as a span.

usage: embed.py OUTPUT.cpp NAME FILE
"""
import sys
from pathlib import Path

output, name, source = sys.argv[1:]
data = Path(source).read_bytes()
rows = "\n".join(",".join(map(str, data[i:i + 32])) + "," for i in range(0, len(data), 32))
Path(output).parent.mkdir(parents=True, exist_ok=True)
Path(output).write_text(f"""#include <cstdint>
#include <span>
namespace ovx {{
static constexpr uint8_t bytes[] = {{
{rows}
}};
extern const std::span<const uint8_t> {name};
constinit const std::span<const uint8_t> {name}{{bytes}};
}}
""")
