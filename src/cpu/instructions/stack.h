// Pushes, pops and stack frames. Segment prefixes do not apply to the stack.
#pragma once

#include "cpu/forms.h"
#include "cpu/segments.h"

namespace ovx::x86 {

// Each moves SP, and gives the address of the word that it moved over.
inline uint32_t grow_stack(CpuState& processor) {
    // SP wraps within its 16 bits, so a push at SP 0 lands at offset FFFEh of the same segment.
    processor.sp() -= 2;
    return processor.base[SS] + processor.sp();
}

inline uint32_t shrink_stack(CpuState& processor) {
    // The address has to be taken before SP moves, because the word to pop lies at the old SP.
    const uint32_t top = processor.base[SS] + processor.sp();
    processor.sp() += 2;
    return top;
}

// The value is already worked out when SP moves, so a caller that passes SP itself pushes the old
// one.
inline void push(Core& core, Word value) { core.write<Word>(grow_stack(core.cpu()), value); }
inline Word pop(Core& core) { return core.read<Word>(shrink_stack(core.cpu())); }

// Bases for instructions whose one memory operand is the top of the stack.
template <int32_t clocks>
struct Pushing : Instruction<Word, clocks> {
    static uint32_t locate(Core& core) { return grow_stack(core.cpu()); }
};

template <int32_t clocks>
struct Popping : Instruction<Word, clocks> {
    static uint32_t locate(Core& core) { return shrink_stack(core.cpu()); }
};

// Unlike the 8086, the 80286 pushes SP as it was before.
template <size_t reg>
struct PushReg : Pushing<3> {
    // The slot was located first, so SP is already 2 lower here. With SP at 0100h, `regs[SP]`
    // reads 00FEh, and adding 2 stores 0100h.
    static void execute(Core& core, auto top) { top.set(core.cpu().regs[reg] + (reg == SP ? 2 : 0)); }
};

template <size_t reg>
struct PopReg : Popping<5> {
    // For POP SP the loaded value overwrites the SP that locating the slot had just raised, so the
    // popped word stands.
    static void execute(Core& core, auto top) { core.cpu().regs[reg] = top.get(); }
};

template <Segment segment>
struct PushSegment : Pushing<3> {
    static void execute(Core& core, auto top) { top.set(core.cpu().selector[segment]); }
};

template <Segment segment>
struct PopSegment : Popping<5> {
    static void execute(Core& core, auto top) { load_segment<segment>(core, top.get()); }
};

template <class Immediate>
struct PushImm : Pushing<3> {
    // A byte immediate is widened to a word, so SP moves by 2 for either size.
    static void execute(Core& core, auto top) { top.set(core.fetch_extended<Word, Immediate>()); }
};

struct PushRm : Instruction<Word, 3, 5> {
    static void execute(Core& core, auto rm, ModRm) { push(core, rm.get()); }
};

struct PopRm : Instruction<Word, 5> {
    static void execute(Core& core, auto rm, ModRm) { rm.set(pop(core)); }
};

inline void pusha(Core& core) {
    // The copy keeps the SP from before the first push, which is the value stored in SP's own
    // slot. From 0100h, that slot holds 0100h and SP ends at 00F0h.
    const auto before = core.cpu().regs;
    for (const Word value : before) push(core, value);
}

inline void popa(Core& core) {
    auto& regs = core.cpu().regs;
    for (const Register reg : {DI, SI, BP}) regs[reg] = pop(core);
    // The stored SP is stepped over, not loaded, since loading it would move the stack under the
    // pops that follow.
    shrink_stack(core.cpu());
    for (const Register reg : {BX, DX, CX, AX}) regs[reg] = pop(core);
}

inline void enter(Core& core) {
    const Word size = core.fetch<Word>();
    const int32_t level = core.fetch<Byte>() & 0x1F;
    core.spend(level == 0 ? 11 : level == 1 ? 15 : 16 + 4 * level);

    CpuState& processor = core.cpu();
    push(core, processor.bp());
    const Word frame = processor.sp();
    // This holds the caller's BP, which must stay unchanged until the outer frame pointers are
    // copied. Level 3 with SP 0100h, BP 0200h and size 10 saves BP at 00FEh, copies the words at
    // 01FEh and 01FCh, pushes 00FEh, and leaves BP at 00FEh and SP at 00EEh.
    const Far outer_frames{core, processor.base[SS], processor.bp()};
    for (int32_t outer = 1; outer < level; ++outer) push(core, outer_frames.word(-outer).get());
    if (level > 0) push(core, frame);
    processor.bp() = frame;
    processor.sp() -= size;
}

struct Leave : PopReg<BP> {
    // Hides the `locate` of `Popping`: SP first drops the whole frame, then the inherited
    // `execute` loads BP from the word found there.
    static uint32_t locate(Core& core) {
        CpuState& processor = core.cpu();
        processor.sp() = processor.bp();
        return shrink_stack(processor);
    }
};

}  // namespace ovx::x86
