// The opcode map. A number beside a procedure is its clock count; an `Instruction` carries its own.
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "cpu/core.h"
#include "cpu/forms.h"
#include "cpu/instructions/arithmetic.h"
#include "cpu/instructions/control.h"
#include "cpu/instructions/decimal.h"
#include "cpu/instructions/flags.h"
#include "cpu/instructions/multiply.h"
#include "cpu/instructions/ports.h"
#include "cpu/instructions/prefixes.h"
#include "cpu/instructions/shift.h"
#include "cpu/instructions/stack.h"
#include "cpu/instructions/string.h"
#include "cpu/instructions/system.h"
#include "cpu/instructions/transfer.h"

namespace ovx::x86 {
namespace {

// ---- Groups

using ByModRm = const CpuModRmTable*;

// The position of an operation in the list is its number in the reg field, so the order is part of
// the encoding. `T` is the operand's width and `Immediate` that of the constant in the code, which
// may be narrower.
template <class T, class Immediate, class... Operations>
constexpr ByModRm alu_group_of = frequent<AluRmImm<Operations, T, Immediate>...>;

template <class T, class Immediate>
constexpr ByModRm alu_group = alu_group_of<T, Immediate, Add, Or, Adc, Sbb, And, Sub, Xor, Cmp>;

template <class T, Count count, class... Operations>
constexpr Handler shift_group_of = instruction_group<Shift<Operations, T, count>...>;

// Slot 6 repeats SHL, so reg values 4 and 6 shift alike. Leaving it out would move SAR from slot 7
// to slot 6.
template <class T, Count count>
constexpr Handler shift_group = shift_group_of<T, count, Rol, Ror, Rcl, Rcr, Shl, Shr, Shl, Sar>;

// Shifting a word by one is how compiled code multiplies and divides by powers of two.
template <class... Operations>
constexpr ByModRm word_shift_by_one_of = frequent<Shift<Operations, Word, Count::one>...>;

constexpr ByModRm word_shift_by_one = word_shift_by_one_of<Rol, Ror, Rcl, Rcr, Shl, Shr, Shl, Sar>;

// TEST and the multiplications are the common ones. The divisions are long enough that a handler for each form would
// gain them little.
template <class T>
constexpr ByModRm unary_group = frequent<TestRmImm<T>, TestRmImm<T>, Shared<UnaryRm<Not, T>>, Shared<UnaryRm<Neg, T>>,
                                         Mul<T>, Imul<T>, Shared<Div<T>>, Shared<Idiv<T>>>;

// For the groups that decode only a part of the reg field.
template <Handler... members>
constexpr Handler half_group = group<members..., members...>;

constexpr Handler inc_byte = with_modrm<UnaryRm<Inc, Byte>>;
constexpr Handler dec_byte = with_modrm<UnaryRm<Dec, Byte>>;
// Four members are repeated to fill eight slots, so only the lowest bit of reg counts here: even
// values increment, odd ones decrement.
constexpr Handler byte_group = half_group<inc_byte, dec_byte, inc_byte, dec_byte>;

// INC and DEC of a word share this opcode with the indirect calls and jumps and with PUSH. The
// near forms take one word from the operand; the far ones go through `FarOperand`, and the number
// there is their clock count.
constexpr ByModRm word_group = frequent<UnaryRm<Inc, Word>, UnaryRm<Dec, Word>,     //
                                        CallRm, FarOperand<call_far_indirect, 16>,  //
                                        JmpRm, FarOperand<jmp_far_indirect, 11>, PushRm, PopRm>;

// Reg holds the segment number, ES, CS, SS, DS. Slot 1 would load CS, which only jumps, calls,
// returns and interrupts may do, so it is undefined. The top bit of reg is ignored: 4 loads ES as
// 0 does.
constexpr Handler segment_load_group =
    half_group<with_modrm<MovSegmentRm<ES>>, undefined, with_modrm<MovSegmentRm<SS>>, with_modrm<MovSegmentRm<DS>>>;

// ---- The map

template <size_t... opcode>
constexpr CpuOpcodeTable by_modrm_for_each(std::index_sequence<opcode...>) {
    return {by_modrm<opcode>...};
}

// What an opcode runs when its handlers are by ModR/M byte.
constexpr CpuOpcodeTable modrm_lookups = by_modrm_for_each(std::make_index_sequence<256>{});

// The two arrays belong together. An opcode either has its handler in `table`, or has a lookup
// handler there and its real handlers in the table that `modrm_tables` points to. Both arrays
// start out empty.
struct OpcodeMap {
    CpuOpcodeTable table;
    CpuModRmTables modrm_tables;

    // Fills consecutive opcodes, starting at `opcode`, and replaces what was there. It leaves
    // `modrm_tables` alone. A list holds one kind of entry only, which is why neighbouring opcodes
    // of different kinds, such as D0h and D1h, need separate calls.
    constexpr void put(size_t opcode, std::initializer_list<Handler> handlers) {
        std::ranges::copy(handlers, table.begin() + opcode);
    }

    constexpr void put(size_t opcode, std::initializer_list<ByModRm> handlers) {
        for (const ByModRm handlers_of_opcode : handlers) {
            // The lookup handler is compiled for one opcode number, so it has to be taken from the
            // same index as the slot it fills. Both arrays are written before the opcode advances.
            table[opcode] = modrm_lookups[opcode];
            modrm_tables[opcode++] = handlers_of_opcode;
        }
    }
};

// Fills the first six opcodes of a row of eight: bit 0 chooses byte or word, bit 1 the direction,
// and the last two work on the accumulator. For SUB, at 28h, the word form with a register as
// destination is 28h + 2 + 1 = 2Bh. The two opcodes left over are for the caller to fill.
template <class Operation>
constexpr void put_alu_row(OpcodeMap& map, size_t opcode) {
    map.put(opcode + 0, {frequent<AluRmReg<Operation, Byte>>, frequent<AluRmReg<Operation, Word>>});
    map.put(opcode + 2, {frequent<AluRegRm<Operation, Byte>>, frequent<AluRegRm<Operation, Word>>});
    map.put(opcode + 4,
            {plain<alu_accumulator_imm<Operation, Byte>, 3>, plain<alu_accumulator_imm<Operation, Word>, 3>});
}

constexpr void put_00_to_3f(OpcodeMap& map) {
    put_alu_row<Add>(map, 0x00);
    put_alu_row<Or>(map, 0x08);
    put_alu_row<Adc>(map, 0x10);
    put_alu_row<Sbb>(map, 0x18);
    put_alu_row<And>(map, 0x20);
    put_alu_row<Sub>(map, 0x28);
    put_alu_row<Xor>(map, 0x30);
    put_alu_row<Cmp>(map, 0x38);
    // From here on come the last two opcodes of each row: segment pushes and pops in the lower
    // half, segment prefixes and decimal adjustments in the upper. 0Fh, where the pattern would
    // put POP CS, leads to the system instructions instead.
    map.put(0x06, {with_memory<PushSegment<ES>>, with_memory<PopSegment<ES>>});
    map.put(0x0E, {with_memory<PushSegment<CS>>, system_instruction});
    map.put(0x16, {with_memory<PushSegment<SS>>, with_memory<PopSegment<SS>>});
    map.put(0x1E, {with_memory<PushSegment<DS>>, with_memory<PopSegment<DS>>});
    map.put(0x26, {segment_prefix<ES>, plain<daa, 3>});
    map.put(0x2E, {segment_prefix<CS>, plain<das, 3>});
    map.put(0x36, {segment_prefix<SS>, plain<aaa, 3>});
    map.put(0x3E, {segment_prefix<DS>, plain<aas, 3>});
}

// The opcodes whose low three bits are a register or a condition.
template <size_t... n>
constexpr void put_rows_of_eight(OpcodeMap& map, std::index_sequence<n...>) {
    // Each pack expands to eight handlers, with `n` compiled in, so that none has to decode its
    // register when it runs. 43h is `n` = 3, INC BX.
    map.put(0x40, {plain<unary_reg<Inc, n>, 2>...});
    map.put(0x48, {plain<unary_reg<Dec, n>, 2>...});
    map.put(0x50, {with_memory<PushReg<n>>...});
    map.put(0x58, {with_memory<PopReg<n>>...});
    map.put(0x70, {plain<jcc<n>, 3>...});
    // The condition has four bits, and this row holds its upper half: 7Ch is 8 + 4, condition 12.
    map.put(0x78, {plain<jcc<8 + n>, 3>...});
    // 90h would exchange AX with itself, so it becomes NOP.
    map.put(0x90, {n == AX ? plain<nop, 3> : plain<xchg_ax<n>, 3>...});
    map.put(0xB0, {plain<mov_reg_imm<Byte, n>, 2>...});
    map.put(0xB8, {plain<mov_reg_imm<Word, n>, 2>...});
    // The eight coprocessor escapes share one handler.
    std::fill_n(map.table.begin() + 0xD8, sizeof...(n), with_modrm<Esc>);
}

constexpr void put_60_to_af(OpcodeMap& map) {
    map.put(0x60, {plain<pusha, 17>, plain<popa, 19>, with_far_operand<bound, 13>});
    map.put(0x63, {undefined, undefined, undefined, undefined, undefined});
    map.put(0x68, {with_memory<PushImm<Word>>, with_modrm<ImulImm<Word>>});
    map.put(0x6A, {with_memory<PushImm<Byte>>, with_modrm<ImulImm<Byte>>});
    map.put(0x6C, {with_memory<Ins<Byte>>, with_memory<Ins<Word>>, with_memory<Outs<Byte>>, with_memory<Outs<Word>>});

    // Bit 0 is the operand's width. 82h does the same as 80h, while 83h applies a byte immediate
    // to a word operand, which saves a code byte for small constants.
    map.put(0x80, {alu_group<Byte, Byte>, alu_group<Word, Word>, alu_group<Byte, Byte>, alu_group<Word, Byte>});
    map.put(0x84, {frequent<AluRmReg<Test, Byte>>, frequent<AluRmReg<Test, Word>>});
    map.put(0x86, {with_modrm<Xchg<Byte>>, with_modrm<Xchg<Word>>});
    map.put(0x88, {frequent<MovRmReg<Byte>>, frequent<MovRmReg<Word>>});
    map.put(0x8A, {frequent<MovRegRm<Byte>>, frequent<MovRegRm<Word>>});
    map.put(0x8C, {with_modrm<MovRmSegment>});
    map.put(0x8D, {frequent<FarOperand<lea, 3>>});
    map.put(0x8E, {segment_load_group, with_modrm<PopRm>});

    map.put(0x98, {plain<cbw, 2>, plain<cwd, 2>, plain<call_far, 13>, /* WAIT */ plain<do_nothing, 2>});
    map.put(0x9C, {with_memory<Pushf>, with_memory<Popf>, plain<sahf, 2>, plain<lahf, 2>});

    map.put(0xA0, {with_memory<LoadAccumulator<Byte>>, with_memory<LoadAccumulator<Word>>});
    map.put(0xA2, {with_memory<StoreAccumulator<Byte>>, with_memory<StoreAccumulator<Word>>});
    map.put(0xA4, {with_memory<Movs<Byte>>, with_memory<Movs<Word>>, with_memory<Cmps<Byte>>, with_memory<Cmps<Word>>});
    map.put(0xA8, {plain<alu_accumulator_imm<Test, Byte>, 3>, plain<alu_accumulator_imm<Test, Word>, 3>});
    map.put(0xAA, {with_memory<Stos<Byte>>, with_memory<Stos<Word>>});
    map.put(0xAC, {with_memory<Lods<Byte>>, with_memory<Lods<Word>>, with_memory<Scas<Byte>>, with_memory<Scas<Word>>});
}

constexpr void put_c0_to_ff(OpcodeMap& map) {
    map.put(0xC0, {shift_group<Byte, Count::immediate>, shift_group<Word, Count::immediate>});
    map.put(0xC2, {with_memory<Ret<Arguments::released>>, with_memory<Ret<Arguments::stay>>});
    map.put(0xC4, {frequent<FarOperand<load_far_pointer<ES>, 3>>, frequent<FarOperand<load_far_pointer<DS>, 3>>});
    map.put(0xC6, {frequent<MovRmImm<Byte>>, frequent<MovRmImm<Word>>});
    map.put(0xC8, {plain<enter, 0>, with_memory<Leave>});
    map.put(0xCA, {plain<retf<Arguments::released>, 15>, plain<retf<Arguments::stay>, 15>});
    map.put(0xCC, {plain<int3, 3>, plain<int_n, 3>, plain<into, 4>, plain<iret, 31>});

    // Shifts by one, by CL and by an immediate differ only in `Count`. The word shift by one has a
    // table of its own, so D1h cannot join the lists around it.
    map.put(0xD0, {shift_group<Byte, Count::one>});
    map.put(0xD1, {word_shift_by_one});
    map.put(0xD2, {shift_group<Byte, Count::cl>, shift_group<Word, Count::cl>});
    map.put(0xD4, {plain<aam, 16>, plain<aad, 14>, plain<salc, 2>, with_memory<Xlat>});

    map.put(0xE0, {plain<loopne, 4>, plain<loope, 4>, plain<loop, 4>, plain<jcxz, 4>});
    map.put(0xE4, {plain<in_imm<Byte>, 5>, plain<in_imm<Word>, 5>, plain<out_imm<Byte>, 3>, plain<out_imm<Word>, 3>});
    map.put(0xE8, {with_memory<Call>, plain<jmp<Word>, 7>, plain<jmp_far, 11>, plain<jmp<Byte>, 7>});
    map.put(0xEC, {plain<in_dx<Byte>, 5>, plain<in_dx<Word>, 5>, plain<out_dx<Byte>, 3>, plain<out_dx<Word>, 3>});

    // With no second processor on the bus, LOCK and its twin are instructions that do nothing.
    map.put(0xF0, {plain<do_nothing, 2>, plain<do_nothing, 2>});
    // Each prefix is given the opcode table that holds its repeating string instructions. Those
    // tables are built from the plain map and so contain both prefixes too, which lets a second
    // prefix name its own table.
    map.put(0xF2, {repeat_prefix<&repne_opcodes>, repeat_prefix<&repe_opcodes>});
    map.put(0xF4, {plain<hlt, 0>, plain<cmc, 2>});
    map.put(0xF6, {unary_group<Byte>, unary_group<Word>});
    map.put(0xF8, {plain<clc, 2>, plain<stc, 2>, plain<cli, 2>, plain<sti, 2>});
    map.put(0xFC, {plain<cld, 2>, plain<std_, 2>, byte_group});
    map.put(0xFF, {word_group});
}

// The four parts cover all 256 opcodes and do not overlap, so their order is free. An opcode
// dropped from them would be left with an empty slot, as nothing fills in a default.
constexpr OpcodeMap plain_map() {
    OpcodeMap map{};
    put_00_to_3f(map);
    put_rows_of_eight(map, std::make_index_sequence<8>{});
    put_60_to_af(map);
    put_c0_to_ff(map);
    return map;
}

// The three ways to repeat a string instruction. Each takes its clock count from the instruction's
// own `setup_clocks`, not from a number written in the map.
template <class I>
constexpr Handler whole = plain<repeat_to_the_end<I>, I::setup_clocks>;
template <class I>
constexpr Handler sliced = plain<repeat_within_slice<I>, I::setup_clocks>;
template <class I, bool equal>
constexpr Handler compared = plain<repeat_comparison<I, equal>, I::setup_clocks>;

// Starts from the plain map and replaces only the string instructions, so any other opcode behind
// a repeat prefix runs its usual handler. `while_equal` reaches CMPS and SCAS alone; for the rest,
// both prefixes give the same handlers.
template <bool while_equal>
constexpr OpcodeMap repeat_map() {
    OpcodeMap map = plain_map();
    map.put(0x6C, {whole<Ins<Byte>>, whole<Ins<Word>>, whole<Outs<Byte>>, whole<Outs<Word>>});
    map.put(0xA4, {sliced<Movs<Byte>>, sliced<Movs<Word>>});
    map.put(0xA6, {compared<Cmps<Byte>, while_equal>, compared<Cmps<Word>, while_equal>});
    map.put(0xAA, {sliced<Stos<Byte>>, sliced<Stos<Word>>, whole<Lods<Byte>>, whole<Lods<Word>>});
    map.put(0xAE, {compared<Scas<Byte>, while_equal>, compared<Scas<Word>, while_equal>});
    return map;
}

}  // namespace

constexpr CpuOpcodeTable plain_opcodes = plain_map().table;
constexpr CpuOpcodeTable repne_opcodes = repeat_map<false>().table;
constexpr CpuOpcodeTable repe_opcodes = repeat_map<true>().table;
// One set serves all three opcode tables, because the entries that `repeat_map` replaces are plain
// handlers before and after. Giving it an entry by ModR/M byte would need a second set.
constexpr CpuModRmTables modrm_tables = plain_map().modrm_tables;

}  // namespace ovx::x86
