/*
 * Decodes the byte after 0Fh and carries out the instruction, and brings the segments up to date
 * after a BIOS service. `system_instruction` checks the mode and the operand's form first, then
 * passes control to a group, which picks a handler by the reg field of the ModR/M byte, or to
 * LOADALL. The group handlers reach their registers through member pointers, so one template
 * serves several instructions. LOADALL instead replaces the global `cpu`'s registers from an image
 * in guest memory and ends the slice.
 */
#include "cpu/instructions/system.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "cpu/bus.h"
#include "cpu/instructions/flags.h"
#include "cpu/segments.h"

namespace ovx::x86 {
namespace {

// ---- 0Fh 00h: the local descriptor table and the task register

template <uint16_t CpuRegisters::*source, int32_t on_register, int32_t on_memory>
struct StoreWord : Instruction<Word, on_register, on_memory> {
    static void execute(Core& core, auto rm, ModRm) { rm.set(core.cpu().*source); }
};

template <uint16_t CpuRegisters::*selector, DescriptorTable CpuRegisters::*table>
struct LoadSelector : Instruction<Word, 17, 19> {
    // The selector is stored before its table is loaded, and the same word goes to
    // `load_table_register` with the address of the register to fill.
    static void execute(Core& core, auto rm, ModRm) {
        CpuState& processor = core.cpu();
        processor.*selector = rm.get();
        core.through_map<load_table_register>(&(processor.*table), processor.*selector);
    }
};

// VERR and VERW. No rights are kept, so there is nothing to verify.
struct Verify : Instruction<Word, 14, 16> {
    static void execute(Core&, auto, ModRm) {}
};

constexpr Handler sldt = with_modrm<StoreWord<&CpuRegisters::ldt_selector, 2, 3>>;
constexpr Handler str = with_modrm<StoreWord<&CpuRegisters::task_selector, 3, 6>>;
constexpr Handler lldt = with_modrm<LoadSelector<&CpuRegisters::ldt_selector, &CpuRegisters::ldt>>;
constexpr Handler ltr = with_modrm<LoadSelector<&CpuRegisters::task_selector, &CpuRegisters::task>>;
constexpr Handler verify = with_modrm<Verify>;
// The position in the list is the reg field, so the order must not change: 0 is SLDT, 3 is LTR.
constexpr Handler selector_group = group<sldt, str, lldt, ltr, verify, verify, verify, verify>;

// ---- 0Fh 01h: the global and interrupt descriptor tables, and the machine status word

template <DescriptorTable CpuRegisters::*table>
void store_table(Core& core, Far place, ModRm) {
    const DescriptorTable& stored = core.cpu().*table;
    place.word(0).set(stored.limit);
    place.word(1).set(stored.base_low);
    // Only the low byte of `base_high` belongs to the 24-bit base. A value of 0012h is stored as
    // FF12h, whatever the upper byte was when the table was loaded.
    place.word(2).set(stored.base_high | 0xFF00);  // how programs tell an 80286 from its successors
}

template <DescriptorTable CpuRegisters::*table>
void load_table(Core& core, Far place, ModRm) {
    core.cpu().*
        table = {.limit = place.word(0).get(), .base_low = place.word(1).get(), .base_high = place.word(2).get()};
}

// It cannot leave protected mode.
struct Lmsw : Instruction<Word, 3, 6> {
    static void execute(Core& core, auto rm, ModRm) {
        uint16_t& msw = core.cpu().msw;
        // The old enable bit is ORed in, so an operand of 0 clears the other bits but leaves that
        // one set. Setting it works as usual.
        msw = rm.get() | (msw & protection_enable);
    }
};

constexpr Handler sgdt = with_far_operand<store_table<&CpuRegisters::gdtr>, 11>;
constexpr Handler sidt = with_far_operand<store_table<&CpuRegisters::idtr>, 12>;
constexpr Handler lgdt = with_far_operand<load_table<&CpuRegisters::gdtr>, 11>;
constexpr Handler lidt = with_far_operand<load_table<&CpuRegisters::idtr>, 12>;
constexpr Handler smsw = with_modrm<StoreWord<&CpuRegisters::msw, 3, 6>>;
constexpr Handler lmsw = with_modrm<Lmsw>;
// The first four take only a memory operand. `system_instruction` relies on this order when it
// turns away their register forms by testing for a reg field below 4.
constexpr Handler table_group = group<sgdt, sidt, lgdt, lidt, smsw, smsw, lmsw, lmsw>;

// ---- 0Fh 05h: LOADALL

struct LoadallImage {
    static constexpr uint32_t address = 0x800;

    struct Descriptor {
        uint16_t base_low, base_high, limit;

        // The upper byte of `base_high` is not part of the address and is masked off: 9312h with a
        // `base_low` of 3400h gives 123400h.
        uint32_t base() const { return low_byte(base_high) << 16 | base_low; }
        DescriptorTable table() const { return {limit, base_low, base_high}; }
    };

    // The fields follow the image word for word, so the unused ones must stay to keep the rest at
    // their offsets.
    std::array<uint16_t, 2> unused1;
    uint16_t msw;
    std::array<uint16_t, 8> unused2;
    uint16_t task_selector, flags, ip, ldt_selector;
    std::array<uint16_t, 4> selectors;  // these two in reverse order
    std::array<uint16_t, 8> regs;
    std::array<Descriptor, 4> segments;
    Descriptor gdt, ldt, idt, task;
};
// Guards the layout, because the image is read as raw bytes: 36h bytes come before the segments,
// and eight descriptors of 6 bytes bring the total to 66h.
static_assert(offsetof(LoadallImage, segments) == 0x36 && sizeof(LoadallImage) == 0x66);

void load_all_registers() {
    const auto image = load_le<LoadallImage>(&guest_memory[LoadallImage::address]);
    cpu.msw = image.msw;
    cpu.flags = image.flags & loadable_flags;
    cpu.ip = image.ip;
    // The image begins with DI and ends with AX, the reverse of the register numbers.
    std::reverse_copy(image.regs.begin(), image.regs.end(), cpu.regs.begin());
    std::reverse_copy(image.selectors.begin(), image.selectors.end(), cpu.selector.begin());
    // The bases come from the image and not from the selectors, so a segment may lie where its
    // selector alone would not put it. Unlike the selectors, these descriptors are in the order of
    // the segment numbers.
    for (const Segment segment : {ES, CS, SS, DS}) cpu.base[segment] = image.segments[segment].base();
    reset_operand_bases(cpu);
    cpu.gdtr = image.gdt.table();
    cpu.idtr = image.idt.table();
    cpu.ldt_selector = image.ldt_selector;
    cpu.ldt = image.ldt.table();
    cpu.task_selector = image.task_selector;
    cpu.task = image.task.table();
}

void loadall(Core& core) {
    core.call_out<load_all_registers>();
    // CS, IP, the flags and the mode may all have changed, so execution must not run on to the
    // next opcode from here.
    core.end_slice();
}

}  // namespace

// All faults are sorted out here, because they point at the 0Fh byte.
void system_instruction(Code escape, int32_t clocks, CpuAndMemory& state) {
    // Handlers of the second byte get `opcode`, while `undefined` gets `escape`. In real mode 0Fh
    // 00h matches no case and ends there.
    const Code opcode = escape + 1;
    if (*opcode == 0x00 && state.cpu.in_protected_mode()) return selector_group(opcode, clocks, state);
    if (*opcode == 0x01) {
        const ModRm modrm{opcode[1]};
        const bool needs_memory = modrm.reg() < 4;
        // 0Fh 01h D0h has reg 2, LGDT, but names a register, so it falls through to `undefined`.
        // E0h has reg 4, SMSW, and may name one.
        if (!(needs_memory && modrm.names_register())) return table_group(opcode, clocks, state);
    }
    if (*opcode == 0x05) return plain<loadall, 195>(opcode, clocks, state);
    undefined(escape, clocks, state);
}

// A service sets only the selectors that it returns.
void run_bios_trap(uint32_t linear) {
    bios_trap_dispatch(linear);
    // Setting each segment from its own selector brings its base into line. Nothing records which
    // ones the service changed, so all four are done.
    for (const Segment segment : {ES, CS, SS, DS}) cpu.set_segment(segment, cpu.selector[segment]);
}

}  // namespace ovx::x86
