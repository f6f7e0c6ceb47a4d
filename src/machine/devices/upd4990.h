// The uPD4990 serial clock chip. Port 20h drives its lines; its data comes back in port B of the system 8255.
//
//   port 20h  --x----- data in    ---x---- clock    ----x--- strobe    -----xxx command
//
// The time leaves the chip with the lowest bit of the seconds first. It cannot be set through the chip.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

struct Upd4990State {
    uint8_t lines;  // as last written
    uint8_t spare1;
    uint8_t serial_command;
    uint8_t command;
    std::array<uint8_t, 8> shift_register;
    uint32_t position;  // counts bits from the top of byte 0
    uint8_t data_out;
    uint8_t shifting;
    std::array<uint8_t, 2> spare2;
};
static_assert(sizeof(Upd4990State) == 20);

inline bool is_valid(const Upd4990State& s) { return s.position < s.shift_register.size() * 8; }

inline Upd4990State upd4990;

void upd4990_reset();
void upd4990_bind();

}  // namespace ovx
