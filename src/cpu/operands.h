// The ModR/M byte, and the places an operand can be. Each place has `get` and `set`, so that an instruction is written
// once and compiled for each.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/core.h"

namespace ovx::x86 {

using Byte = uint8_t;
using Word = uint16_t;

// A register.
template <class T>
struct Held {
    T& place;

    T get() const { return place; }
    void set(T value) const { place = value; }
};

// Main memory.
template <class T>
struct Direct {
    uint8_t* place;

    T get() const { return load_le<T>(place); }
    void set(T value) const { store_le<T>(place, value); }
};

// Any memory.
template <class T>
struct Mapped {
    Core& core;
    uint32_t linear;

    T get() const { return core.read<T>(linear); }
    void set(T value) const { core.write<T>(linear, value); }
};

// Memory named by segment and offset, for operands of several words. The offset wraps from word to word.
struct Far {
    Core& core;
    uint32_t base;
    uint16_t offset;

    Mapped<Word> word(int index) const { return {core, base + static_cast<uint16_t>(offset + 2 * index)}; }
};

// For a register whose number is known when compiling.
template <class T>
Held<T> general_register(const Core& core, size_t number) {
    if constexpr (sizeof(T) == 1) {
        return {bytes_of(core.cpu().regs)[byte_register_offsets[number]]};
    } else {
        return {core.cpu().regs[number]};
    }
}

// For one that an instruction names.
template <class T>
Held<T> named_register(const Core& core, size_t number) {
    if constexpr (sizeof(T) == 1) {
        return {bytes_of(core.cpu().regs)[core.cpu().interpreter.byte_register_offsets[number]]};
    } else {
        return {core.cpu().regs[number]};
    }
}

template <class T>
Held<T> accumulator(const Core& core) {
    return general_register<T>(core, AX);
}

//   xx------ mod: 0 no displacement, 1 a signed byte, 2 a word, 3 r/m is a register
//   --xxx--- reg: a register, or the operation within a group
//   -----xxx r/m: the registers that make the offset
struct ModRm {
    size_t bits;

    constexpr size_t mod() const { return bits >> 6; }
    constexpr size_t reg() const { return bits >> 3 & 7; }
    constexpr size_t rm() const { return bits & 7; }

    constexpr size_t form() const { return mod() << 6 | rm(); }  // without the reg field

    constexpr bool names_register() const { return bits >= 0xC0; }
    constexpr bool is_absolute() const { return mod() == 0 && rm() == 6; }  // in place of [BP]
    constexpr bool uses_bp() const { return rm() == 2 || rm() == 3 || (rm() == 6 && !is_absolute()); }
    constexpr int32_t displacement_size() const { return is_absolute() ? 2 : names_register() ? 0 : mod(); }

    uint32_t segment_base(const Core& core) const {
        return uses_bp() ? core.cpu().stack_operand_base : core.cpu().data_operand_base;
    }

    template <class T>
    Held<T> reg_operand(const Core& core) const {
        return named_register<T>(core, reg());
    }
};

// The offset of a memory operand, with the code standing behind the ModR/M byte.
template <size_t form>
uint16_t fetch_offset(Core& core) {
    constexpr ModRm modrm{form};
    constexpr std::array first = {BX, BX, BP, BP, SI, DI, BP, BX};
    constexpr std::array second = {SI, DI, SI, DI};

    const auto& regs = core.cpu().regs;
    uint16_t offset = modrm.is_absolute() ? 0 : regs[first[modrm.rm()]];
    if constexpr (modrm.rm() < second.size()) offset += regs[second[modrm.rm()]];
    if constexpr (modrm.displacement_size() == 1) offset += core.fetch_extended<Word, Byte>();
    if constexpr (modrm.displacement_size() == 2) offset += core.fetch<Word>();
    return offset;
}

}  // namespace ovx::x86
