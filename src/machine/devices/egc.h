// The enhanced graphic charger (ports 4A0h-4AFh). While it is on, every access to graphics VRAM works on all four
// planes: a read feeds the shifter, and a write combines source, destination and pattern under a mask.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ovx {

// One word of each plane: blue, red, green, intensity. Each pair of planes starts at a multiple of four bytes.
struct alignas(4) PlaneWords : std::array<uint16_t, 4> {};

struct EgcRegisters {
    uint16_t access;     // bits 0-3: planes that are not written
    uint16_t select;     // `egc_select`
    uint16_t operation;  // `egc_operation`
    uint16_t foreground;
    uint16_t mask;
    uint16_t background;
    uint16_t shift;   // bits 0-3: source bit offset; 4-7: destination bit offset; 12: descending
    uint16_t length;  // bits in a block, less one

    static constexpr uint32_t longest_block = 4096;

    bool descends() const { return shift & 0x1000; }
    uint8_t source_offset() const { return shift & 0x0F; }
    uint8_t destination_offset() const { return shift >> 4 & 0x0F; }
    uint32_t block_bits() const { return (length & (longest_block - 1)) + 1; }
    uint32_t read_plane() const { return select >> 8 & 3; }
};

namespace egc_select {
inline constexpr uint16_t colour_bits = 0x6000;  // with neither colour, the pattern is the pattern register
inline constexpr uint16_t background = 0x2000;
inline constexpr uint16_t foreground = 0x4000;
}  // namespace egc_select

namespace egc_operation {
inline constexpr uint16_t raster_code = 0x00FF;  // bit 4S + 2D + P is the result for source, destination and pattern
inline constexpr uint16_t load_bits = 0x0300;    // when the pattern register is loaded from VRAM
inline constexpr uint16_t load_on_read = 0x0100;
inline constexpr uint16_t load_on_write = 0x0200;
inline constexpr uint16_t cpu_source = 0x0400;  // the shifter takes what the CPU writes, not what it reads
inline constexpr uint16_t write_bits = 0x1800;  // what is written; with neither, the CPU's data
inline constexpr uint16_t write_raster = 0x0800;
inline constexpr uint16_t write_pattern = 0x1000;
inline constexpr uint16_t plain_read = 0x2000;
}  // namespace egc_operation

// "Right" when the destination's offset within its byte is greater than the source's, "left" when it is less.
enum class EgcShiftMode : uint32_t { up, down, up_right, down_right, up_left, down_left };

// What the shifter last handed out. A state file holds it too, as a frame may end between a read and its write.
struct EgcOutput {
    PlaneWords source;
    std::array<uint8_t, 8> spare;
};

struct EgcState {
    // Position X of the buffer holds plane p's byte at X + 4p, so each position is the start of 16 bytes.
    static constexpr uint32_t buffer_size = 544;
    static constexpr uint32_t last_position = buffer_size - 16;

    EgcRegisters registers;
    PlaneWords latch;
    PlaneWords pattern;
    PlaneWords foreground, background;  // the colours, with all of a plane's bits alike

    EgcShiftMode shift_mode;
    uint32_t bits_left;  // of the block
    uint32_t bits_held;  // in the buffer
    uint32_t in_position, out_position;
    uint16_t write_mask;
    uint16_t output_mask;  // the bits of the output that belong to the block
    uint8_t source_skip, destination_skip;
    uint8_t up_shift, down_shift;  // how far left the bytes move in either direction; the two add up to 8
    EgcOutput output;
    std::array<uint8_t, buffer_size> buffer;
};
static_assert(sizeof(EgcState) == 636);
static_assert(offsetof(EgcState, in_position) == 60 && offsetof(EgcState, buffer) == 92);

constexpr bool descends(EgcShiftMode mode) {
    return mode == EgcShiftMode::down || mode == EgcShiftMode::down_right || mode == EgcShiftMode::down_left;
}

// The shifter's mode follows the direction of the shift register.
inline bool is_valid(const EgcState& e) {
    return e.shift_mode <= EgcShiftMode::down_left && descends(e.shift_mode) == e.registers.descends() &&
           e.bits_left <= EgcRegisters::longest_block && e.bits_held <= 32 &&
           e.in_position <= EgcState::last_position && e.out_position <= EgcState::last_position &&
           e.source_skip < 16 && e.destination_skip < 16 && e.up_shift <= 8 && e.down_shift <= 8;
}

inline EgcState egc;

void egc_reset();
void egc_bind();

// A register takes a word written to its even port as a whole.
inline constexpr uint16_t egc_first_port = 0x4A0;
constexpr bool is_egc_register(uint16_t port) { return (port & 0xFFF1) == egc_first_port; }
void egc_out_register_word(uint16_t port, uint16_t value);

// An access to graphics VRAM, without its wait. Words lie at even addresses.
uint8_t egc_read_byte(uint32_t linear);
uint16_t egc_read_word(uint32_t linear);
void egc_write_byte(uint32_t linear, uint8_t value);
void egc_write_word(uint32_t linear, uint16_t value);

// The same as the CPU makes it: with the wait, and at any address.
uint8_t egc_mem_read_byte(uint32_t linear);
uint16_t egc_mem_read_word(uint32_t linear);
void egc_mem_write_byte(uint32_t linear, uint8_t value);
void egc_mem_write_word(uint32_t linear, uint16_t value);

}  // namespace ovx
