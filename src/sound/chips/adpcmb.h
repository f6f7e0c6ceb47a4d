// The OPNA's ADPCM-B channel: 4-bit samples played from 256 KB of its own memory, which the guest fills and reads
// through register 08h. Recording and the direct DAC modes are not modelled.
//
//   00h     x------- start    -xx----- memory access    ---x---- repeat    -------x stop
//   01h     lr------ sides    ------x- memory of 8-bit chips, else of 1-bit chips
//   status  --x----- playing  ----x--- ready            -----x-- end of sample
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sound/stream.h"

namespace ovx {

// Of a pair, the low byte.
namespace adpcmb_reg {
inline constexpr uint8_t control1 = 0x00;
inline constexpr uint8_t control2 = 0x01;
inline constexpr uint8_t start = 0x02;
inline constexpr uint8_t stop = 0x04;
inline constexpr uint8_t data = 0x08;
inline constexpr uint8_t delta_n = 0x09;
inline constexpr uint8_t level = 0x0B;
inline constexpr uint8_t limit = 0x0C;
inline constexpr uint8_t pcm_data = 0x0F;
inline constexpr uint8_t flag_control = 0x10;
inline constexpr uint8_t count = 0x11;
}  // namespace adpcmb_reg

inline constexpr uint8_t adpcmb_clear_flags = 0x80;  // in the flag control, whose other bits then mask nothing

namespace adpcmb_status {
inline constexpr uint8_t end_of_sample = 0x04;
inline constexpr uint8_t ready = 0x08;
inline constexpr uint8_t playing = 0x20;
}  // namespace adpcmb_status

struct AdpcmbState {
    std::array<uint8_t, adpcmb_reg::count> registers;
    std::array<uint8_t, 3> padding;

    // Positions of a bit in the memory. Bit 31 of `address` is set between the two codes of a byte.
    uint32_t address, start, stop, limit;

    int32_t level;
    uint32_t rate_base;
    int32_t value, step_size;  // the decoder

    // The resampler, which counts in 2048ths.
    int32_t phase;
    int32_t step;  // decoded samples for an output sample
    int32_t previous, current, half;
    int32_t inverse_step;

    uint8_t flags;
    uint8_t playing;  // as its status bit
    uint8_t flag_mask;
    uint8_t read_index;
    std::array<uint8_t, 2> read_buffer;
    std::array<uint8_t, 2> more_padding;
    std::array<uint8_t, 0x40000> memory;
};
static_assert(sizeof(AdpcmbState) == 262228);

bool is_valid(const AdpcmbState& s);

inline AdpcmbState adpcmb;

void adpcmb_set_rate(uint32_t rate);
void adpcmb_set_volume(uint32_t volume);

void adpcmb_reset(AdpcmbState& state);

// Works out again what depends on the output rate and the volume.
void adpcmb_update(AdpcmbState& state);

void adpcmb_write_reg(AdpcmbState& state, uint8_t reg, uint8_t value);
uint8_t adpcmb_read_status(const AdpcmbState& state);
uint8_t adpcmb_read_data(AdpcmbState& state);

void adpcmb_stream_callback(AdpcmbState& state, std::span<MixFrame> mix);

}  // namespace ovx
