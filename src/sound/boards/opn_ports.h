// An OPN or OPNA as a board wires it to the bus, and to the generators that stand for its parts.
//
//   base + 0  address, status       base + 4  address and status of the OPNA's second bank
//   base + 2  data                  base + 6  data of the second bank
//
//   first bank   00h-0Fh PSG    10h-1Fh rhythm    24h-27h timers    28h keys    30h-B6h FM channels 1-3
//   second bank  00h-10h ADPCM-B                                                30h-B6h FM channels 4-6
#pragma once

#include <cstdint>

#include "sound/boards/fmboard.h"
#include "sound/chips/psg.h"
#include "sound/chips/rhythm.h"

namespace ovx {

// Whether the guest can reach a part of the chip.
enum class OpnPart : uint8_t { absent, with_extension, present };

// What the status port of the second bank shows beside the timers' flags.
enum class OpnStatus : uint8_t { timers_only, always_ready, adpcm };

struct OpnWiring {
    uint8_t chip = 0;  // its place in the pairs of FmBoardRegisters; its register copies are 2 * chip and the next
    uint8_t first_channel = 0;
    PsgState* psg = &psgs[0];  // null for a chip of which only the FM is wired, not even the timers
    OpnPart second_bank = OpnPart::absent;
    OpnPart rhythm = OpnPart::absent;
    OpnStatus status = OpnStatus::timers_only;
    bool joystick = true;
    bool special_mode = true;

    OpnRegisterCopy& copy(int bank) const { return fmboard.copies[2 * chip + bank]; }
};

void opn_write_address(const OpnWiring& wiring, uint8_t value);
void opn_write_data(const OpnWiring& wiring, uint8_t value);
void opn_write_address2(const OpnWiring& wiring, uint8_t value);
void opn_write_data2(const OpnWiring& wiring, uint8_t value);

uint8_t opn_read_status(const OpnWiring& wiring);
uint8_t opn_read_data(const OpnWiring& wiring);
uint8_t opn_read_status2(const OpnWiring& wiring);
uint8_t opn_read_data2(const OpnWiring& wiring);

// Those as port handlers.
template <const OpnWiring& wiring, auto write>
void opn_out(uint16_t, uint8_t value) {
    write(wiring, value);
}

template <const OpnWiring& wiring, auto read>
uint8_t opn_in(uint16_t) {
    return read(wiring);
}

// Replay the register copies into the generators.
void fmboard_restore_opn(uint32_t group, const OpnRegisterCopy& copy);
void fmboard_restore_rhythm(RhythmState& state, const OpnRegisterCopy& copy);

}  // namespace ovx
