// The vocabulary of MIDI.
#pragma once

#include <cstdint>

namespace ovx::midi {

// Names the bytes of MIDI messages and takes them apart: a status splits into a kind and a
// channel, the length follows from the kind, and `pack` joins a message into one word. Nothing
// here holds state. The helpers that split or measure a status expect that of a channel message,
// so `is_channel_status` has to hold first.
inline constexpr int channel_count = 16;
// Counted from 0, so it is the channel that musicians call 10.
inline constexpr int rhythm_channel = 9;
inline constexpr uint8_t data_mask = 0x7F;

// A channel message has its channel in the low four bits of its status.
namespace status {
inline constexpr uint8_t note_off = 0x80;
inline constexpr uint8_t note_on = 0x90;
inline constexpr uint8_t key_pressure = 0xA0;
inline constexpr uint8_t control_change = 0xB0;
inline constexpr uint8_t program_change = 0xC0;
inline constexpr uint8_t channel_pressure = 0xD0;
inline constexpr uint8_t pitch_bend = 0xE0;
inline constexpr uint8_t exclusive = 0xF0;
inline constexpr uint8_t time_code = 0xF1;
inline constexpr uint8_t song_position = 0xF2;
inline constexpr uint8_t song_select = 0xF3;
inline constexpr uint8_t end_of_exclusive = 0xF7;
inline constexpr uint8_t clock = 0xF8;
inline constexpr uint8_t start = 0xFA;
inline constexpr uint8_t resume = 0xFB;
inline constexpr uint8_t stop = 0xFC;
inline constexpr uint8_t active_sensing = 0xFE;
inline constexpr uint8_t system_reset = 0xFF;
}  // namespace status

namespace controller {
inline constexpr uint8_t modulation = 1;
// Sets the parameter that `rpn_high` and `rpn_low` selected before it.
inline constexpr uint8_t data_entry = 6;
inline constexpr uint8_t volume = 7;
inline constexpr uint8_t pan = 10;
inline constexpr uint8_t expression = 11;
inline constexpr uint8_t sustain = 64;
inline constexpr uint8_t portamento = 65;
inline constexpr uint8_t sostenuto = 66;
inline constexpr uint8_t soft_pedal = 67;
inline constexpr uint8_t rpn_low = 100;
inline constexpr uint8_t rpn_high = 101;
inline constexpr uint8_t all_sound_off = 120;
inline constexpr uint8_t reset_controllers = 121;
inline constexpr uint8_t all_notes_off = 123;
inline constexpr uint8_t mono = 126;
inline constexpr uint8_t poly = 127;
}  // namespace controller

// The byte after the status of an exclusive message.
namespace exclusive_id {
inline constexpr uint8_t roland = 0x41;
inline constexpr uint8_t universal = 0x7E;
inline constexpr uint8_t universal_real_time = 0x7F;
}  // namespace exclusive_id

constexpr bool is_status(uint8_t byte) { return byte > data_mask; }
// True from 80h to EFh. From F0h up the low four bits tell system messages apart and name no
// channel.
constexpr bool is_channel_status(uint8_t byte) { return is_status(byte) && byte < status::exclusive; }
constexpr uint8_t kind_of(uint8_t status_byte) { return status_byte & 0xF0; }
constexpr uint8_t channel_of(uint8_t status_byte) { return status_byte & 0x0F; }

// With the status.
constexpr uint8_t channel_message_length(uint8_t status_byte) {
    // These two kinds carry a single data byte. A system status would also give 3, which says
    // nothing about its real length.
    return kind_of(status_byte) == status::program_change || kind_of(status_byte) == status::channel_pressure ? 2 : 3;
}

// Nothing is masked, so each argument must fit in a byte: 90h, 60 and 100 make 643C90h.
constexpr uint32_t pack(uint32_t status_byte, uint32_t data1, uint32_t data2 = 0) {
    return status_byte | data1 << 8 | data2 << 16;
}

}  // namespace ovx::midi
