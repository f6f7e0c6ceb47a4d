// Snapshots for debugging, written into the program folder. A file that cannot be created is skipped.
#pragma once

#include <cstdint>
#include <string>

namespace ovx {

// Writes "i286reg.NNN", and the four segments as "i286_cs.NNN" and so on. Returns the next snapshot's number.
uint32_t debugdump_write_registers();

// Writes main and high memory as "memory.bin".
void debugdump_write_memory();

// Reads as the CPU would, through the memory map.
void debugdump_write_segment(const char* name, uint32_t linear, uint16_t last_offset);

std::string debugdump_registers_text();
std::string debugdump_flags_text(uint16_t flags);

}  // namespace ovx
