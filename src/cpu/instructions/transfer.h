// Moves and exchanges.
#pragma once

#include "cpu/forms.h"
#include "cpu/segments.h"

namespace ovx::x86 {

// Of the two clock counts, the first is for a register operand and the second for one in memory.
template <class T>
struct MovRmReg : Instruction<T, 3, 5> {
    static void execute(Core& core, auto rm, ModRm modrm) { rm.set(modrm.reg_operand<T>(core).get()); }
};

template <class T>
struct MovRegRm : Instruction<T, 2, 5> {
    static void execute(Core& core, auto rm, ModRm modrm) { modrm.reg_operand<T>(core).set(rm.get()); }
};

template <class T>
struct MovRmImm : Instruction<T, 2, 3> {
    // The immediate comes after the operand's displacement in the code, so it can be fetched only
    // once `rm` has been located.
    static void execute(Core& core, auto rm, ModRm) { rm.set(core.fetch<T>()); }
};

template <class T, size_t reg>
void mov_reg_imm(Core& core) {
    // The number depends on the size: 4 is AH for a byte but SP for a word.
    general_register<T>(core, reg).set(core.fetch<T>());
}

template <class T>
struct AtFixedOffset : Instruction<T, 5> {
    // The offset is a word in the code itself, with no ModR/M byte. The base is the one that a
    // segment prefix can override.
    static uint32_t locate(Core& core) { return core.cpu().data_operand_base + core.fetch<Word>(); }
};

template <class T>
struct LoadAccumulator : AtFixedOffset<T> {
    static void execute(Core& core, auto memory) { accumulator<T>(core).set(memory.get()); }
};

template <class T>
struct StoreAccumulator : AtFixedOffset<T> {
    static void execute(Core& core, auto memory) { memory.set(accumulator<T>(core).get()); }
};

struct Xlat : LoadAccumulator<Byte> {
    // Replaces the fetched offset with BX + AL, and inherits the load into AL. The cast wraps the
    // sum within the segment: FFF0h + 20h gives 0010h.
    static uint32_t locate(Core& core) {
        CpuState& processor = core.cpu();
        return processor.data_operand_base + static_cast<Word>(processor.bx() + processor.al());
    }
};

struct MovRmSegment : Instruction<Word, 2, 3> {
    static void execute(Core& core, auto rm, ModRm modrm) {
        const auto& selectors = core.cpu().selector;
        // The reg field goes up to 7 but there are four selectors, so the remainder keeps the
        // index in range: 5 reads CS.
        rm.set(selectors[modrm.reg() % selectors.size()]);
    }
};

template <Segment segment>
struct MovSegmentRm : Instruction<Word, 2, 5> {
    static void execute(Core& core, auto rm, ModRm) { load_segment<segment>(core, rm.get()); }
};

// LES and LDS.
template <Segment segment>
void load_far_pointer(Core& core, Far pointer, ModRm modrm) {
    // The pointer's offset was worked out beforehand, so LDS SI,[SI] still finds its second word
    // after SI has changed.
    modrm.reg_operand<Word>(core).set(pointer.word(0).get());
    load_segment<segment>(core, pointer.word(1).get());
}

// Takes just the offset: memory is not read, and the segment base plays no part.
inline void lea(Core& core, Far operand, ModRm modrm) { modrm.reg_operand<Word>(core).set(operand.offset); }

void exchange(auto a, auto b) {
    // The old value must be saved before `a` is overwritten. If both name the same register, it
    // keeps its value.
    const auto former_a = a.get();
    a.set(b.get());
    b.set(former_a);
}

template <class T>
struct Xchg : Instruction<T, 3, 5> {
    static void execute(Core& core, auto rm, ModRm modrm) { exchange(rm, modrm.reg_operand<T>(core)); }
};

template <size_t reg>
void xchg_ax(Core& core) {
    exchange(accumulator<Word>(core), general_register<Word>(core, reg));
}

}  // namespace ovx::x86
