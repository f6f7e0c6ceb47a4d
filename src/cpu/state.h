// The 80286's registers and the clock of the running slice, and the memory beside them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "cpu/interpreter_state.h"

namespace ovx {

// Register numbers, as instructions encode them.
enum Register : uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };
enum Segment : uint8_t { ES, CS, SS, DS };

inline constexpr uint16_t protection_enable = 0x0001;  // in the machine status word

inline constexpr uint32_t max_segment_base = 0x00FFFFFF;
inline constexpr uint32_t a20_off_mask = 0x000FFFFF;
inline constexpr uint32_t a20_on_mask = 0x0FFFFFFF;

namespace cpu_type {
inline constexpr uint8_t i80286 = 0;
inline constexpr uint8_t v30 = 1;  // only reported: the interpreter behaves the same
}  // namespace cpu_type

struct DescriptorTable {
    uint16_t limit;
    uint16_t base_low;
    uint16_t base_high;  // bits 16-23 in the low byte
};

// The part of the processor that a state file holds.
struct CpuRegisters {
    std::array<uint16_t, 8> regs;
    std::array<uint16_t, 4> selector;
    uint16_t flags;
    uint16_t ip;
    std::array<uint32_t, 4> base;
    uint32_t stack_operand_base;  // SS and DS base, or the override's while a segment prefix is in force
    uint32_t data_operand_base;
    uint32_t address_mask;
    uint8_t prefix_count;
    uint8_t reset_request;
    DescriptorTable gdtr;
    uint16_t msw;
    DescriptorTable idtr;
    uint16_t ldt_selector;
    DescriptorTable ldt;
    uint16_t task_selector;
    DescriptorTable task;

    // From here on, the fields survive a shutdown reset.
    uint8_t type;
    uint8_t rom_bank;  // non-zero while the second bank of E8000h-FFFFFh is mapped
    uint16_t machine_word;
    int32_t remaining_clocks;
    int32_t slice_clocks;
    uint32_t clocks_before_slice;

    uint16_t& ax() { return regs[AX]; }
    uint16_t& cx() { return regs[CX]; }
    uint16_t& dx() { return regs[DX]; }
    uint16_t& bx() { return regs[BX]; }
    uint16_t& sp() { return regs[SP]; }
    uint16_t& bp() { return regs[BP]; }
    uint16_t& si() { return regs[SI]; }
    uint16_t& di() { return regs[DI]; }
    uint8_t& al() { return half(AX, 0); }
    uint8_t& ah() { return half(AX, 1); }
    uint8_t& cl() { return half(CX, 0); }
    uint8_t& ch() { return half(CX, 1); }
    uint8_t& dl() { return half(DX, 0); }
    uint8_t& dh() { return half(DX, 1); }
    uint8_t& bl() { return half(BX, 0); }
    uint8_t& bh() { return half(BX, 1); }
    uint8_t& half(Register reg, int high) { return reinterpret_cast<uint8_t*>(&regs[reg])[high]; }

    uint16_t es() const { return selector[ES]; }
    uint16_t cs() const { return selector[CS]; }
    uint16_t ss() const { return selector[SS]; }
    uint16_t ds() const { return selector[DS]; }

    bool in_protected_mode() const { return msw & protection_enable; }

    // Loads a segment register the real-mode way.
    void set_segment(Segment segment, uint16_t value) {
        selector[segment] = value;
        base[segment] = uint32_t{value} << 4;
        stack_operand_base = base[SS];
        data_operand_base = base[DS];
    }

    int32_t elapsed_clocks() const { return slice_clocks - remaining_clocks; }

    // Clocks since reset; wraps.
    uint32_t clock() const { return clocks_before_slice + static_cast<uint32_t>(elapsed_clocks()); }
};
static_assert(sizeof(CpuRegisters) == 104);
static_assert(offsetof(CpuRegisters, type) == 88);

inline bool is_valid(const CpuRegisters& r) {
    // Far beyond any real slice, and far enough from the ends of the type for all that one slice can add.
    constexpr int32_t clock_bound = 1 << 29;
    const auto is_clock_count = [](int32_t clocks) { return clocks > -clock_bound && clocks < clock_bound; };
    return std::ranges::all_of(r.base, [](uint32_t base) { return base <= max_segment_base; }) &&
           (r.address_mask == a20_off_mask || r.address_mask == a20_on_mask) && r.prefix_count == 0 &&
           is_clock_count(r.remaining_clocks) && is_clock_count(r.slice_clocks) && r.elapsed_clocks() >= 0 &&
           is_clock_count(r.elapsed_clocks());
}

struct CpuState : CpuRegisters {
    uint8_t* extended_memory;  // index 0 is linear 100000h
    uint32_t extended_size;
    std::array<uint8_t*, 4> ems_window;

    // During the port call of IN AL,imm8: the linear address of the next instruction. Otherwise 0.
    uint32_t in_address;

    // Clocks charged for each access.
    uint8_t text_wait;
    uint8_t vram_wait;
    uint8_t grcg_wait;

    x86::InterpreterState interpreter;
};

// Main memory, and the rest of what the guest addresses: see cpu/memory.h.
using GuestMemory = std::array<uint8_t, 0x200000>;

// The processor beside its memory, so that the interpreter reaches both from one address.
struct CpuAndMemory {
    CpuState cpu;
    alignas(64) GuestMemory memory;
};

inline CpuAndMemory cpu_and_memory;
inline CpuState& cpu = cpu_and_memory.cpu;

}  // namespace ovx
