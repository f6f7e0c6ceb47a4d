// What the interpreter keeps beside the registers while it runs. It lies in `cpu`, so that a handler reaches all of it
// and the registers from one address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cpu/status_flags.h"

namespace ovx {
struct CpuAndMemory;
}  // namespace ovx

namespace ovx::x86 {

using Code = const uint8_t*;

// Runs the instruction at `opcode`, and those after it while `clocks` is not negative. `state` is `cpu_and_memory`.
using Handler = void (*)(Code opcode, int32_t clocks, CpuAndMemory& state);
using CpuOpcodeTable = std::array<Handler, 256>;

extern const CpuOpcodeTable plain_opcodes, repne_opcodes, repe_opcodes;

// The handlers of an opcode that has one for each form of its operand, by ModR/M byte.
using CpuModRmTable = std::array<Handler, 256>;

// By opcode: the tables of the opcodes that have them, and null for the others.
using CpuModRmTables = std::array<const CpuModRmTable*, 256>;
extern const CpuModRmTables modrm_tables;

// Where each byte register lies in the registers, in the order of its number: AL, CL, DL, BL, AH, CH, DH, BH.
inline constexpr std::array<uint8_t, 8> byte_register_offsets = {0, 2, 4, 6, 1, 3, 5, 7};

// The part of the code segment in which a jump may land without ending the burst.
struct CodeWindow {
    Code first;
    size_t size;
    size_t first_ip;

    size_t index_of(Code code) const { return code - first; }
    uint16_t ip_of(Code code) const { return static_cast<uint16_t>(first_ip + index_of(code)); }
};

struct InterpreterState {
    // Where each handler looks up the next. It is always `plain_opcodes`, but found here it costs no address of its
    // own.
    const CpuOpcodeTable* opcodes = &plain_opcodes;

    // What follows a prefix is looked up here.
    const CpuOpcodeTable* prefixed_opcodes = &plain_opcodes;

    StatusFlags status;
    CodeWindow code_window;

    // The instruction before which the last burst stopped.
    Code burst_end;

    // How often the running slice may still be stretched by an instruction that holds off interrupts.
    int32_t stretches_left;

    // Always `byte_register_offsets`, for the byte registers that instructions name, kept here for the reason that
    // `opcodes` is.
    std::array<uint8_t, 8> byte_register_offsets = x86::byte_register_offsets;

    // Where an opcode whose handlers are by ModR/M byte finds them. It is always `modrm_tables`, kept here for the
    // reason that `opcodes` is.
    CpuModRmTables modrm_tables = x86::modrm_tables;
};

}  // namespace ovx::x86
