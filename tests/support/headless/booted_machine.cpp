/*
 * Boots a machine to its first halt, then runs single software interrupts on it. begin_call loads
 * a five-byte program, STI, INT, CLI and HLT, and sets the registers; call runs it to the halt and
 * collects the results.
 */
#include "support/headless/booted_machine.h"

#include <algorithm>

namespace ovx {
namespace {

EmulatorSettings without_initial_test(EmulatorSettings chosen) {
    chosen.power_on_test = false;
    return chosen;
}

}  // namespace

BootedMachine::BootedMachine(EmulatorSettings chosen) : TestMachine(without_initial_test(chosen)) { run_to_halt(); }

void BootedMachine::begin_call(uint8_t vector, const Registers& in) {
    constexpr uint8_t sti = 0xFB, interrupt = 0xCD, cli = 0xFA, hlt = 0xF4;
    load(Bytes{sti, interrupt, vector, cli, hlt});
    // In the order of the x86 register numbers, with SP kept as it is.
    cpu.regs = {in.ax, in.cx, in.dx, in.bx, cpu.sp(), in.bp, in.si, in.di};
    cpu.set_segment(DS, in.ds);
    cpu.set_segment(ES, in.es);
    cpu.flags = in.carry ? flag::carry : 0;
}

Registers BootedMachine::call(uint8_t vector, const Registers& in) {
    constexpr uint16_t none = 0xFFFF;
    begin_call(vector, in);
    // Without a halt, every register reads 0xFFFF and carry is set.
    if (!run_to_halt()) return {none, none, none, none, none, none, none, none, none, true};
    return {cpu.ax(), cpu.bx(), cpu.cx(), cpu.dx(), cpu.si(),
            cpu.di(), cpu.bp(), cpu.ds(), cpu.es(), (cpu.flags & flag::carry) != 0};
}

Bytes words(std::initializer_list<int> values, const Bytes& tail) {
    Bytes bytes;
    for (const int value : values) bytes.insert(bytes.end(), {low_byte(value), high_byte(value)});
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

}  // namespace ovx
