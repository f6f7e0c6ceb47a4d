// A machine that has been through its ROM's start-up, and whose BIOS is then called as a guest program calls it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "common/bytes.h"
#include "support/headless/test_machine.h"
#include "support/peek_poke.h"

namespace ovx {

struct Registers {
    static constexpr uint16_t data_segment = 0x3000;

    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    uint16_t ds = data_segment, es = data_segment;
    bool carry = false;

    uint8_t ah() const { return high_byte(ax); }
    uint8_t al() const { return low_byte(ax); }
    bool operator==(const Registers&) const = default;
};

class BootedMachine : public TestMachine {
public:
    static constexpr uint32_t data = address::linear(Registers::data_segment, 0);

    // Skips the initial test. Whatever boots must halt with interrupts disabled.
    explicit BootedMachine(EmulatorSettings chosen = {});

    // Sets up an INT instruction with interrupts enabled, to be followed by a halt.
    void begin_call(uint8_t vector, const Registers& in);

    // Runs it too. Registers are all FFFFh when it does not return.
    Registers call(uint8_t vector, const Registers& in);
};

// Little-endian words, and then bytes, as a parameter block has them.
Bytes words(std::initializer_list<int> values, const Bytes& tail = {});

}  // namespace ovx
