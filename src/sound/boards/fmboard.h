// The slot of the sound board: which board is in it, and the latches and register copies that all boards share.
//
// A state load calls fmboard_reset, puts the board's records back and calls fmboard_bind, which replays the copies
// into the generators that save nothing themselves.
#pragma once

#include <array>
#include <cstdint>

#include "machine/ioport.h"
#include "machine/settings.h"

namespace ovx {

// Added to the register number while an OPNA's second bank is addressed.
inline constexpr uint32_t opn_second_bank = 0x100;

// Where an OPNA tells itself from an OPN.
inline constexpr uint8_t opna_id_register = 0xFF;
inline constexpr uint8_t opna_id = 1;

// How far a jumper moves a board's ports from their usual place, up or down.
inline constexpr uint16_t fmboard_port_jump = 0x100;

// The last value written to each register of one bank.
using OpnRegisterCopy = std::array<uint8_t, 256>;

// The pairs are for a board's first and second chip.
struct FmBoardRegisters {
    std::array<uint32_t, 2> address;
    std::array<uint8_t, 2> last_data;
    uint16_t port_offset;  // 0, or fmboard_port_jump when a jumper has moved the ports
    uint8_t status_mask;
    uint8_t channel_count;
    uint8_t extension_on;
    uint8_t rapid_fire;  // the buttons that rapid fire let go at the last joystick read
    std::array<OpnRegisterCopy, 4> copies;
};
static_assert(sizeof(FmBoardRegisters) == 1040);

inline bool is_valid(const FmBoardRegisters& r) {
    return r.address[0] < 2 * opn_second_bank && r.address[1] < 2 * opn_second_bank &&
           (r.port_offset == 0 || r.port_offset == fmboard_port_jump);
}

inline FmBoardRegisters fmboard;
inline SoundBoardType fmboard_type;

// Takes the code of a SoundBoardType; with an unknown one the slot is empty.
void fmboard_reset(uint32_t type);

// Attaches the board's ports, and adds its sources and the beeper to the stream.
void fmboard_bind();

// Some boards start as a plain OPN, and show the rest of their OPNA only when port A460h says so.
using FmBoardExtension = void (*)(bool on);
void fmboard_set_extension_callback(FmBoardExtension callback);
void fmboard_extension(bool on);

// Attaches the handlers that are not null to every second port from `base` on, and to its mirrors.
void fmboard_attach_ports(uint16_t base, const std::array<IoOutHandler, 4>& writers,
                          const std::array<IoInHandler, 4>& readers);

}  // namespace ovx
