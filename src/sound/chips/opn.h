// The four-operator FM synthesis of the OPN (YM2203) and the OPNA (YM2608).
//
// One generator serves every chip of a board: twelve channels, in groups of three that each answer to one bank of
// registers. It saves nothing but its keys; the board replays its register copies after a state load.
//
//   30h  -ddd mmmm  detune, multiple        A0h  ffff ffff  frequency number, low byte
//   40h  -ttt tttt  total level             A4h  --bb bfff  block, frequency number; latched until A0h
//   50h  kk-a aaaa  key scale, attack       A8h  as A0h, for the operators of a third channel in the special mode
//   60h  ---d dddd  decay                   ACh  as A4h, for the same
//   70h  ---s ssss  sustain rate            B0h  --ff faaa  feedback, algorithm
//   80h  llll rrrr  sustain level, release  B4h  lr-- ----  sides
//   90h  ---- eeee  envelope type
//
// The LFO is not modelled, and of the envelope types only the holding of two.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sound/stream.h"

namespace ovx {

inline constexpr uint32_t opn_channel_count = 12;
inline constexpr uint32_t opn_group_size = 3;
inline constexpr uint32_t opn_special_channel = 2;  // of each group
inline constexpr uint32_t opn_chip_rate = 55466;    // samples a second

namespace opn_reg {
inline constexpr uint8_t common = 0x20;  // up to 2Fh, for all channels
inline constexpr uint8_t key = 0x28;
inline constexpr uint8_t detune_multiple = 0x30;
inline constexpr uint8_t total_level = 0x40;
inline constexpr uint8_t scale_attack = 0x50;
inline constexpr uint8_t decay = 0x60;
inline constexpr uint8_t sustain = 0x70;
inline constexpr uint8_t level_release = 0x80;
inline constexpr uint8_t envelope_type = 0x90;
inline constexpr uint8_t frequency = 0xA0;
inline constexpr uint8_t block = 0xA4;
inline constexpr uint8_t special_frequency = 0xA8;
inline constexpr uint8_t special_block = 0xAC;
inline constexpr uint8_t algorithm = 0xB0;
inline constexpr uint8_t sides = 0xB4;
inline constexpr uint8_t end = 0xC0;
}  // namespace opn_reg

// The OPNA's bits for the two sides, wherever it has them.
namespace opn_side {
inline constexpr uint8_t left = 0x80;
inline constexpr uint8_t right = 0x40;
inline constexpr uint8_t both = left | right;
}  // namespace opn_side

// What the register copies cannot tell.
struct OpnKeyState {
    std::array<uint8_t, opn_channel_count> keys;  // the last value of register 28h for each channel
    std::array<uint8_t, opn_channel_count / opn_group_size> special_mode;  // of each group's third channel
};
static_assert(sizeof(OpnKeyState) == 16);

inline bool is_valid(const OpnKeyState&) { return true; }

inline OpnKeyState opn_keys;

enum class OpnOutput : uint8_t { mono, stereo };

void opn_init_tables(uint32_t rate);
void opn_set_volume(uint32_t volume);

// The Speak board's level control: kept, but not heard.
void opn_set_vr(uint8_t sides, uint8_t level);

void opn_reset();

// The first `count` channels are rendered, and those in the bit mask `channels` get the given output.
void opn_set_channels(uint32_t count, uint32_t channels, OpnOutput output);

// For the third channel of a group. Takes effect with the channel's next frequency.
void opn_set_special_mode(uint32_t channel, uint8_t mode);

// `group` is the number of the group's first channel.
void opn_write_reg(uint32_t group, uint8_t reg, uint8_t value);

// Bits 4-7 are the keys of the four operators.
void opn_keyon(uint32_t channel, uint8_t value);

void opn_stream_callback(void* handle, std::span<MixFrame> mix);

}  // namespace ovx
