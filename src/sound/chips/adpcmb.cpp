/*
 * Plays and stores 4-bit ADPCM samples in a memory of 256 KB. Register writes set the addresses,
 * the pitch and the level, move data into memory, and start or stop playback. While a sample
 * plays, the stream callback picks one of two resamplers by the step, and both draw on
 * adpcmb_decode_step, which takes a code from memory and moves the address on. Rate and volume lie
 * outside the state, so adpcmb_update has to run after they change.
 */
#include "sound/chips/adpcmb.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/bytes.h"
#include "sound/chips/opn.h"

namespace ovx {
namespace {

namespace command {
constexpr uint8_t start = 0x80;
constexpr uint8_t access = 0x60;
constexpr uint8_t write_memory = 0x60;
constexpr uint8_t read_memory = 0x20;
constexpr uint8_t repeat = 0x10;
constexpr uint8_t stop = 0x01;
}  // namespace command

constexpr uint8_t byte_wide_memory = 0x02;  // in control 2
constexpr uint8_t maskable_flags = 0x1F;

constexpr uint32_t address_bits = 0x1FFFFF;
// Set while the low half of a byte is the next to be played. It lies above address_bits, and the
// memory lookups drop it.
constexpr uint32_t second_code = 0x80000000;
// With byte-wide memory the address counts bits, so a unit is 4 bytes. With 1-bit chips it counts
// bytes, and a unit is 32 of them.
constexpr uint32_t address_unit = 32;    // of the registers
constexpr uint32_t plane_size = 0x8000;  // one 1-bit chip

constexpr int32_t max_value = 32767, min_step_size = 127, max_step_size = 24000;
constexpr int level_shift = 11;  // of a decoded value, scaled by the level

constexpr int phase_shift = 11;
constexpr int32_t whole = 1 << phase_shift;
// Chip samples per output sample, in units of 1/2048: from 1/16 to 8.
constexpr int32_t min_step = 128, max_step = 8 * whole;

struct {
    uint32_t rate;
    int32_t volume;
} adpcmb_config;

uint32_t register_pair(const AdpcmbState& s, uint8_t low) { return make_word(s.registers[low], s.registers[low + 1]); }
// The registers name the last unit that still belongs to the range, hence the + 1. FFFFh gives
// 10000h * 32 = 200000h, one past address_bits, so an address must be compared with an end before
// it is masked.
uint32_t end_address(const AdpcmbState& s, uint8_t low) { return (register_pair(s, low) + 1) * address_unit; }
uint8_t access_mode(const AdpcmbState& s) { return s.registers[adpcmb_reg::control1] & command::access; }

// ---- Memory. With 1-bit chips a byte is spread over eight planes, and takes one step of the address, not eight.

bool is_byte_wide(const AdpcmbState& s) { return s.registers[adpcmb_reg::control2] & byte_wide_memory; }

uint8_t& linear_byte(AdpcmbState& s) { return s.memory[(s.address & address_bits) / 8]; }
uint8_t& plane_byte(AdpcmbState& s, uint32_t plane) {
    return s.memory[plane * plane_size + s.address / 8 % plane_size];
}

uint8_t fetch(AdpcmbState& s) {
    if (is_byte_wide(s)) return linear_byte(s);
    uint8_t value = 0;
    // Address 23h takes bit 3 of byte 4 in each plane, and plane 0 supplies bit 0 of the value.
    for (uint32_t plane = 0; plane < 8; ++plane) value |= (plane_byte(s, plane) >> s.address % 8 & 1) << plane;
    return value;
}

void store(AdpcmbState& s, uint8_t value) {
    if (is_byte_wide(s)) {
        linear_byte(s) = value;
        return;
    }
    for (uint32_t plane = 0; plane < 8; ++plane) set_bits(plane_byte(s, plane), 1 << s.address % 8, value >> plane & 1);
}

void reach_end(AdpcmbState& s) {
    s.address &= address_bits;
    s.flags |= adpcmb_status::end_of_sample;
}

void pass_byte(AdpcmbState& s) {
    s.address += is_byte_wide(s) ? 8 : 1;
    // Stop is compared before the limit wraps the address; the other way round, a stop equal to
    // the limit would never be noticed.
    if (s.address == s.stop) reach_end(s);
    if (s.address >= s.limit) s.address = 0;
}

void adpcmb_write_data(AdpcmbState& s, uint8_t value) {
    store(s, value);
    pass_byte(s);
}

// ---- Playback

void rewind(AdpcmbState& s) {
    // Phase and the filter's carried samples are left as they are, so a repeat runs on from the
    // sound before it.
    s.address = s.start;
    s.value = 0;
    s.step_size = min_step_size;
}

uint8_t take_code(AdpcmbState& s) {
    const bool second = s.address & second_code;
    const uint8_t byte = fetch(s);
    // Adding the flag toggles it, since the carry out of bit 31 is lost. From address 0 in
    // byte-wide memory the two codes lead to 80000004h and then to 8. With 1-bit chips only the
    // second code moves the address, by 1.
    s.address += second_code + (is_byte_wide(s) ? 4 : second);
    return second ? byte & 15 : byte >> 4;
}

void check_address(AdpcmbState& s) {
    if (s.address != s.stop) {
        if (s.address >= s.limit) s.address = 0;
    } else if (s.registers[adpcmb_reg::control1] & command::repeat) {
        rewind(s);
    } else {
        reach_end(s);
        s.playing = 0;
    }
}

void adpcmb_decode_step(AdpcmbState& s) {
    constexpr int32_t adaptation[] = {228, 228, 228, 228, 308, 408, 512, 612};
    const uint8_t code = take_code(s);
    const int32_t magnitude = code & 7;
    // Right after a rewind, code 7 gives 15 * 127 >> 3 = 238, and the step size grows to 127 * 612
    // >> 8 = 303. Codes 0 to 3 shrink the step size by 228/256, but not below its minimum.
    const int32_t delta = (2 * magnitude + 1) * s.step_size >> 3;
    s.value = std::clamp(code & 8 ? s.value - delta : s.value + delta, -max_value, max_value);
    s.step_size = std::clamp(s.step_size * adaptation[magnitude] >> 8, min_step_size, max_step_size);
    // Only between bytes: with second_code set, the address could not equal stop.
    if (!(s.address & second_code)) check_address(s);

    // Half of each sample is carried into the next, as a low-pass filter.
    const int32_t scaled = s.level * s.value >> level_shift;
    // previous receives the sample before this one, so the renderers have both ends of the
    // interval and run one sample behind the decoder.
    s.previous = std::exchange(s.current, s.half + scaled);
    s.half = scaled >> 1;
}

void add(const AdpcmbState& s, MixFrame& frame, int32_t weighted_sum) {
    const uint8_t sides = s.registers[adpcmb_reg::control2];
    if (sides & opn_side::left) frame.left += weighted_sum >> phase_shift;
    if (sides & opn_side::right) frame.right += weighted_sum >> phase_shift;
}

// Interpolates between samples. At the end, the last one fades out over what is left of its time.
void render_slow(AdpcmbState& s, std::span<MixFrame> mix) {
    for (MixFrame& frame : mix) {
        // phase is the weight of previous, out of 2048. With a step of 512 it runs 1536, 1024,
        // 512, 0 and then turns negative, which calls for the next sample. One decode is enough,
        // as the step is at most a whole sample here.
        if (s.playing && s.phase < 0) {
            s.phase += whole;
            adpcmb_decode_step(s);
        }
        if (!s.playing && s.phase <= 0) return;
        add(s, frame, s.phase * s.previous + (s.playing ? (whole - s.phase) * s.current : 0));
        s.phase -= s.step;
    }
}

// Averages the samples that fall into each output sample.
void render_fast(AdpcmbState& s, std::span<MixFrame> mix) {
    for (MixFrame& frame : mix) {
        // Here phase is the part of the output sample still to be filled, and previous covers the
        // rest. With a step of 3072, inverse_step is 1365: a full output sample takes 1365 + 683
        // and leaves phase at -682, so previous fills 682 of the next one.
        int32_t sum = (whole - std::max(s.phase, 0)) * s.previous;
        for (; s.phase > 0; s.phase -= s.inverse_step) {
            adpcmb_decode_step(s);
            if (!s.playing) return;
            sum += std::min(s.phase, s.inverse_step) * s.previous;
        }
        add(s, frame, sum);
        s.phase += whole;
    }
}

void write_control(AdpcmbState& s, uint8_t value) {
    // A start during playback changes nothing. Stop is tested afterwards, so a write with both
    // bits ends up stopped. playing holds the status bit itself, which adpcmb_read_status merges
    // in past the mask.
    if (value & command::start && !s.playing) {
        s.playing = adpcmb_status::playing;
        s.phase = 0;
        rewind(s);
    }
    if (value & command::stop) s.playing = 0;
}

void write_flag_control(AdpcmbState& s, uint8_t value) {
    // A write either clears the flags or sets the mask; with the clear bit set, its other bits are
    // ignored.
    if (value & adpcmb_clear_flags) {
        s.flags = 0;
    } else {
        s.flag_mask = ~(value & maskable_flags);
    }
}

}  // namespace

bool is_valid(const AdpcmbState& s) {
    const auto within = [](int32_t value, int32_t limit) { return value >= -limit && value <= limit; };
    // max_scaled is 4096 * 32767 >> 11 = 65534. Twice that times a weight of 2048 is about 268
    // million, which fits 32 bits. The range of step is checked ahead of the division by it.
    constexpr int32_t max_level = 4096, max_scaled = max_level * max_value >> level_shift;
    return within(s.level, max_level) && within(s.value, max_value) && s.step_size >= min_step_size &&
           s.step_size <= max_step_size && within(s.phase, whole) && s.step >= min_step && s.step <= max_step &&
           s.inverse_step == whole * whole / s.step && within(s.previous, 2 * max_scaled) &&
           within(s.current, 2 * max_scaled) && within(s.half, max_scaled) && s.read_index < s.read_buffer.size();
}

void adpcmb_set_rate(uint32_t rate) { adpcmb_config.rate = rate; }
void adpcmb_set_volume(uint32_t volume) { adpcmb_config.volume = static_cast<int32_t>(volume); }

void adpcmb_reset(AdpcmbState& state) {
    const SoundLock lock;
    // Leaves flag_mask at 0, so the status shows neither ready nor the end of a sample until the
    // flag control register is written.
    std::memset(&state, 0, sizeof state);
    state.step_size = min_step_size;
    state.registers[adpcmb_reg::stop] = 2;
    state.registers[adpcmb_reg::limit] = state.registers[adpcmb_reg::limit + 1] = 0xFF;
    state.stop = end_address(state, adpcmb_reg::stop);
    state.limit = end_address(state, adpcmb_reg::limit);
    adpcmb_update(state);
}

void adpcmb_update(AdpcmbState& state) {
    const SoundLock lock;
    state.rate_base = adpcmb_config.rate ? opn_chip_rate * whole / adpcmb_config.rate : 0;
    // When both rates are equal, rate_base is 2048, and a delta_n of 8000h gives a step of 1024,
    // half a chip sample per output sample. With a rate of 0 the step falls back to min_step,
    // which also keeps the next division from dividing by zero.
    const uint32_t step = register_pair(state, adpcmb_reg::delta_n) * state.rate_base >> 16;
    state.step = std::max(static_cast<int32_t>(step), min_step);
    state.inverse_step = whole * whole / state.step;
    state.level = adpcmb_config.volume * state.registers[adpcmb_reg::level] >> 4;
}

void adpcmb_write_reg(AdpcmbState& state, uint8_t reg, uint8_t value) {
    using namespace adpcmb_reg;
    if (reg >= count) return;

    const SoundChange change;
    state.registers[reg] = value;
    switch (reg) {
        case control1: write_control(state, value); break;
        case start:
        // Either byte moves the current address as well as the start.
        case start + 1: state.address = state.start = register_pair(state, start) * address_unit; break;
        case stop:
        case stop + 1: state.stop = end_address(state, stop); break;
        case limit:
        case limit + 1: state.limit = end_address(state, limit); break;
        case data:
            if (access_mode(state) == command::write_memory) adpcmb_write_data(state, value);
            break;
        case delta_n:
        case delta_n + 1:
        case level: adpcmb_update(state); break;
        case flag_control: write_flag_control(state, value); break;
        default: break;
    }
}

uint8_t adpcmb_read_status(const AdpcmbState& state) {
    const SoundLock lock;
    return ((state.flags | adpcmb_status::ready) & state.flag_mask) | state.playing;
}

// The chip reads two bytes ahead.
uint8_t adpcmb_read_data(AdpcmbState& state) {
    const SoundLock lock;
    uint8_t fetched = 0;
    if (access_mode(state) == command::read_memory) {
        fetched = fetch(state);
        pass_byte(state);
    }
    // Two slots used in turn, so each read returns what was put in two reads earlier. After a new
    // start address the first two reads give older contents, and the third gives the byte at the
    // start. Outside read mode a 0 goes in.
    uint8_t& slot = state.read_buffer[state.read_index];
    state.read_index ^= 1;
    return std::exchange(slot, fetched);
}

void adpcmb_stream_callback(AdpcmbState& state, std::span<MixFrame> mix) {
    if (!state.playing) return;
    if (state.step <= whole) {
        render_slow(state, mix);
    } else {
        render_fast(state, mix);
    }
    // The renderers may have cleared playing, and a sample that has ended must not leak into the
    // next one.
    if (!state.playing) state.previous = state.current = state.half = state.phase = 0;
}

}  // namespace ovx
