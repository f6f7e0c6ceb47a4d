// Pushes, pops and stack frames. Segment prefixes do not apply to the stack.
#pragma once

#include "cpu/forms.h"
#include "cpu/segments.h"

namespace ovx::x86 {

// Each moves SP, and gives the address of the word that it moved over.
inline uint32_t grow_stack() {
    cpu.sp() -= 2;
    return cpu.base[SS] + cpu.sp();
}

inline uint32_t shrink_stack() {
    const uint32_t top = cpu.base[SS] + cpu.sp();
    cpu.sp() += 2;
    return top;
}

inline void push(Core& core, Word value) { core.write<Word>(grow_stack(), value); }
inline Word pop(Core& core) { return core.read<Word>(shrink_stack()); }

// Bases for instructions whose one memory operand is the top of the stack.
template <int32_t clocks>
struct Pushing : Instruction<Word, clocks> {
    static uint32_t locate(Core&) { return grow_stack(); }
};

template <int32_t clocks>
struct Popping : Instruction<Word, clocks> {
    static uint32_t locate(Core&) { return shrink_stack(); }
};

// Unlike the 8086, the 80286 pushes SP as it was before.
template <size_t reg>
struct PushReg : Pushing<3> {
    static void execute(Core&, auto top) { top.set(cpu.regs[reg] + (reg == SP ? 2 : 0)); }
};

template <size_t reg>
struct PopReg : Popping<5> {
    static void execute(Core&, auto top) { cpu.regs[reg] = top.get(); }
};

template <Segment segment>
struct PushSegment : Pushing<3> {
    static void execute(Core&, auto top) { top.set(cpu.selector[segment]); }
};

template <Segment segment>
struct PopSegment : Popping<5> {
    static void execute(Core& core, auto top) { load_segment<segment>(core, top.get()); }
};

template <class Immediate>
struct PushImm : Pushing<3> {
    static void execute(Core& core, auto top) { top.set(core.fetch_extended<Word, Immediate>()); }
};

struct PushRm : Instruction<Word, 3, 5> {
    static void execute(Core& core, auto rm, ModRm) { push(core, rm.get()); }
};

struct PopRm : Instruction<Word, 5> {
    static void execute(Core& core, auto rm, ModRm) { rm.set(pop(core)); }
};

inline void pusha(Core& core) {
    const auto before = cpu.regs;
    for (const Word value : before) push(core, value);
}

inline void popa(Core& core) {
    for (const Register reg : {DI, SI, BP}) cpu.regs[reg] = pop(core);
    shrink_stack();
    for (const Register reg : {BX, DX, CX, AX}) cpu.regs[reg] = pop(core);
}

inline void enter(Core& core) {
    const Word size = core.fetch<Word>();
    const int32_t level = core.fetch<Byte>() & 0x1F;
    core.spend(level == 0 ? 11 : level == 1 ? 15 : 16 + 4 * level);

    push(core, cpu.bp());
    const Word frame = cpu.sp();
    const Far outer_frames{core, cpu.base[SS], cpu.bp()};
    for (int32_t outer = 1; outer < level; ++outer) push(core, outer_frames.word(-outer).get());
    if (level > 0) push(core, frame);
    cpu.bp() = frame;
    cpu.sp() -= size;
}

struct Leave : PopReg<BP> {
    static uint32_t locate(Core&) {
        cpu.sp() = cpu.bp();
        return shrink_stack();
    }
};

}  // namespace ovx::x86
