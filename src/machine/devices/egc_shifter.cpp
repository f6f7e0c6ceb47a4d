#include "machine/devices/egc_shifter.h"

#include <algorithm>
#include <array>

#include "common/bytes.h"

namespace ovx {
namespace {

using enum EgcShiftMode;

constexpr uint32_t plane_stride = 4;
constexpr uint32_t descending_start = 515;

// With more than this in the buffer, input is not counted.
constexpr uint32_t max_bits_held = 16;

// A mixture of byte and word accesses can run past either end of the buffer, and then stays inside it.
constexpr uint32_t moved(uint32_t position, int distance) {
    return std::min(position + static_cast<uint32_t>(distance), EgcState::last_position);
}

template <class Word>
void put_input(uint32_t position, PlaneBits data) {
    uint8_t* bytes = &egc.buffer[position];
#pragma GCC unroll 4
    for (uint32_t plane = 0; plane < 4; ++plane) {
        store_le<Word>(bytes + plane * plane_stride, static_cast<Word>(data >> 16 * plane));
    }
}

// Each plane's two bytes at a position.
void copy_bytes(PlaneWords& words, uint32_t position) {
    const uint8_t* bytes = &egc.buffer[position];
    for (uint32_t plane = 0; plane < 4; ++plane) words[plane] = load_le<uint16_t>(bytes + plane * plane_stride);
}

// Each plane's two bytes at a position, moved left by 0-8 bits and filled up from the byte that follows.
[[gnu::always_inline]] inline void shift_bytes(PlaneWords& words, uint32_t position, uint32_t shift) {
    const uint32_t kept = (0xFFU << shift & 0xFF) * 0x0101;  // the bits of each byte that come from that byte
    const uint32_t filled = ~kept & 0xFFFF;
    const uint8_t* bytes = &egc.buffer[position];
    PlaneWords shifted;  // apart from `words`, which may lie in the same record as the buffer
#pragma GCC unroll 4
    for (uint32_t plane = 0; plane < 4; ++plane) {
        const auto three = load_le<uint32_t>(bytes + plane * plane_stride);
        shifted[plane] = static_cast<uint16_t>((three << shift & kept) | (three >> (16 - shift) & filled));
    }
    words = shifted;
}

// The next one or two bytes of the block, in the order of their addresses.
template <EgcShiftMode mode, int count>
[[gnu::always_inline]] inline void take_bytes(PlaneWords& words) {
    const uint32_t from = egc.out_position;
    egc.out_position = moved(from, descends(mode) ? -count : count);
    switch (mode) {
        case up: return copy_bytes(words, from);
        case down: return copy_bytes(words, moved(from, 1 - count));
        default:
            if (descends(mode)) return shift_bytes(words, egc.out_position, egc.down_shift);
            return shift_bytes(words, from, egc.up_shift);
    }
}

// Moving right, the block's first byte is made from one source byte, which the second needs again.
template <EgcShiftMode mode>
PlaneBits peek_first_byte() {
    PlaneWords words;
    copy_bytes(words, egc.out_position);
    const PlaneBits byte = bits_of(words) & in_all_planes(0xFF);
    return descends(mode) ? byte << egc.down_shift : byte >> egc.down_shift;
}

template <EgcShiftMode mode>
PlaneBits next_byte() {
    PlaneWords words;
    take_bytes<mode, 1>(words);
    return bits_of(words);
}

void set_output_mask(uint32_t half, uint32_t byte) {
    egc.output_mask = static_cast<uint16_t>((egc.output_mask & ~byte_lane(half)) | byte << 8 * half);
}

template <EgcShiftMode mode>
void emit(uint32_t half) {
    const uint32_t skip = egc.destination_skip;
    if (skip >= 8) {
        egc.destination_skip -= 8;
        set_output_mask(half, 0);
        return;
    }
    const uint32_t bits = std::min(8 - skip, egc.bits_left);
    set_output_mask(half, descends(mode) ? ((1U << bits) - 1) << skip : (0xFF00U >> bits & 0xFF) >> skip);
    egc.bits_left -= bits;
    egc.destination_skip = 0;

    const bool peeks = (mode == up_right || mode == down_right) && skip != 0;
    const PlaneBits byte = peeks ? peek_first_byte<mode>() : next_byte<mode>();
    egc.output.source = words_of(merge_planes(bits_of(egc.output.source), byte << 8 * half, byte_lane(half)));
}

constexpr auto egc_shift_byte_up_emit = emit<up>;
constexpr auto egc_shift_byte_down_emit = emit<down>;
constexpr auto egc_shift_byte_up_right_emit = emit<up_right>;
constexpr auto egc_shift_byte_down_right_emit = emit<down_right>;
constexpr auto egc_shift_byte_up_left_emit = emit<up_left>;
constexpr auto egc_shift_byte_down_left_emit = emit<down_left>;

constexpr std::array emitters = {egc_shift_byte_up_emit,       egc_shift_byte_down_emit,
                                 egc_shift_byte_up_right_emit, egc_shift_byte_down_right_emit,
                                 egc_shift_byte_up_left_emit,  egc_shift_byte_down_left_emit};

template <EgcShiftMode mode>
constexpr auto emitter = emitters[static_cast<size_t>(mode)];

// Whether the buffer can fill what is left of a byte or word of the destination; if so, those bits are spent.
// A skip longer than a byte wraps around, so byte accesses never get past it.
bool spend_held_bits(uint32_t width) {
    const uint32_t needed = width - egc.destination_skip;
    if (egc.bits_held < needed) return false;
    egc.bits_held -= needed;
    return true;
}

template <EgcShiftMode mode>
void fetch_byte(uint32_t half) {
    if (!spend_held_bits(8)) {
        set_output_mask(half, 0);
        return;
    }
    emitter<mode>(half);
    if (egc.bits_left == 0) egc_shift_setup();
}

template <EgcShiftMode mode>
void fetch_word() {
    egc.output_mask = 0;
    if (!spend_held_bits(16)) return;

    if (egc.destination_skip == 0 && egc.bits_left >= 16) {
        take_bytes<mode, 2>(egc.output.source);
        egc.output_mask = 0xFFFF;
        egc.bits_left -= 16;
    } else {
        emitter<mode>(descends(mode) ? 1 : 0);
        if (egc.bits_left != 0) emitter<mode>(descends(mode) ? 0 : 1);
    }
    if (egc.bits_left == 0) egc_shift_setup();
}

constexpr auto egc_shift_byte_up = fetch_byte<up>;
constexpr auto egc_shift_byte_down = fetch_byte<down>;
constexpr auto egc_shift_byte_up_right = fetch_byte<up_right>;
constexpr auto egc_shift_byte_down_right = fetch_byte<down_right>;
constexpr auto egc_shift_byte_up_left = fetch_byte<up_left>;
constexpr auto egc_shift_byte_down_left = fetch_byte<down_left>;

constexpr std::array byte_fetchers = {egc_shift_byte_up,         egc_shift_byte_down,    egc_shift_byte_up_right,
                                      egc_shift_byte_down_right, egc_shift_byte_up_left, egc_shift_byte_down_left};

// The set-up chooses the mode by the direction, and the word input goes the same way.
template <EgcShiftMode mode>
void shift_in_word(PlaneBits data) {
    constexpr int step = descends(mode) ? -1 : 1;
    put_input<uint16_t>(step > 0 ? egc.in_position : moved(egc.in_position, -1), data);
    if (egc.bits_held <= max_bits_held) {
        egc.in_position = moved(egc.in_position, 2 * step);
        if (egc.source_skip >= 8) egc.out_position = moved(egc.out_position, step);
        egc.bits_held += 16 - egc.source_skip;
        egc.source_skip = 0;
    }
    fetch_word<mode>();
}

constexpr auto egc_shift_word_up = shift_in_word<up>;
constexpr auto egc_shift_word_down = shift_in_word<down>;
constexpr auto egc_shift_word_up_right = shift_in_word<up_right>;
constexpr auto egc_shift_word_down_right = shift_in_word<down_right>;
constexpr auto egc_shift_word_up_left = shift_in_word<up_left>;
constexpr auto egc_shift_word_down_left = shift_in_word<down_left>;

constexpr std::array word_inputs = {egc_shift_word_up,         egc_shift_word_down,    egc_shift_word_up_right,
                                    egc_shift_word_down_right, egc_shift_word_up_left, egc_shift_word_down_left};

}  // namespace

void egc_shift_setup() {
    const EgcRegisters& registers = egc.registers;
    const bool descending = registers.descends();
    egc.bits_left = registers.block_bits();
    egc.bits_held = 0;
    egc.in_position = egc.out_position = descending ? descending_start : 0;
    egc.source_skip = registers.source_offset();
    egc.destination_skip = registers.destination_offset();

    const int leftwards = egc.source_skip % 8 - egc.destination_skip % 8;
    if (leftwards == 0) {
        egc.shift_mode = descending ? down : up;
        return;
    }
    egc.shift_mode = leftwards < 0 ? (descending ? down_right : up_right) : (descending ? down_left : up_left);
    egc.up_shift = leftwards & 7;
    egc.down_shift = 8 - egc.up_shift;
}

void egc_shift_in_byte(PlaneBits data, uint32_t half) {
    put_input<uint8_t>(egc.in_position, data >> 8 * half);
    if (egc.bits_held <= max_bits_held) {
        const int step = descends(egc.shift_mode) ? -1 : 1;
        egc.in_position = moved(egc.in_position, step);
        if (egc.source_skip >= 8) {
            egc.out_position = moved(egc.out_position, step);
            egc.source_skip -= 8;
        } else {
            egc.bits_held += 8 - egc.source_skip;
            egc.source_skip = 0;
        }
    }
    byte_fetchers[static_cast<size_t>(egc.shift_mode)](half);
}

void egc_shift_in_word(PlaneBits data) { word_inputs[static_cast<size_t>(egc.shift_mode)](data); }

}  // namespace ovx
