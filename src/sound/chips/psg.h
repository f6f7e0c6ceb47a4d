// The PSG (AY-3-8910), on its own or inside an OPN: three square waves, one noise and one envelope, at 2 MHz.
//
//   0-5   tone periods, 12 bits each       8-10   ---e llll  envelope or level, for each tone
//   6     noise period, 5 bits             11-12  envelope period
//   7     --nnn ttt  noise off, tone off   13     envelope shape         14-15  the two I/O ports
//
// Only the registers are saved; psg_restore rebuilds the rest.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sound/stream.h"

namespace ovx {

namespace psg_reg {
inline constexpr uint8_t noise_period = 6;
inline constexpr uint8_t mixer = 7;
inline constexpr uint8_t level_a = 8;
inline constexpr uint8_t envelope_period = 11;
inline constexpr uint8_t envelope_shape = 13;
inline constexpr uint8_t port_a = 14;
inline constexpr uint8_t port_b = 15;
inline constexpr uint8_t count = 16;
}  // namespace psg_reg

// Any values are safe to load.
using PsgRegisters = std::array<uint8_t, psg_reg::count>;

enum class PsgOutput : uint8_t { both, right_only, left_only };

struct PsgTone {
    uint32_t step, phase;  // high during the first half of a cycle
    uint8_t level;         // its register
    uint8_t hold;          // samples for which a new level is heard without tone and noise
    PsgOutput output;
};

struct PsgEnvelope {
    uint16_t countdown;  // samples to the next step; 0 when it has stopped
    uint16_t period;
    uint8_t pattern;
    uint8_t steps_left;
    uint8_t level;
};

struct PsgState {
    PsgRegisters registers;
    std::array<PsgTone, 3> tones;
    uint32_t noise_step, noise_counter;
    bool noise_low;
    PsgEnvelope envelope;
    uint8_t enabled;  // the mixer register, inverted
    uint32_t hold;    // samples still to be rendered while nothing is enabled
};

// No board has more.
inline std::array<PsgState, 3> psgs;

void psg_init_tables(uint32_t rate);
void psg_set_volume(uint32_t volume);

void psg_reset(PsgState& psg);
void psg_restore(PsgState& psg);

void psg_write_reg(PsgState& psg, uint8_t reg, uint8_t value);
inline uint8_t psg_read_reg(const PsgState& psg, uint8_t reg) { return psg.registers[reg % psg_reg::count]; }

void psg_set_channel_output(PsgState& psg, uint32_t channel, PsgOutput output);

void psg_stream_callback(PsgState& psg, std::span<MixFrame> mix);

}  // namespace ovx
