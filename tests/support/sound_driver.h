// What a guest's sound driver does at the ports.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "common/bytes.h"
#include "cpu/bus.h"
#include "machine/devices/pic.h"
#include "machine/settings.h"

namespace ovx {

inline constexpr uint16_t output_rates[] = {11025, 22050, 44100};

inline constexpr SoundBoardType all_boards[] = {
    SoundBoardType::pc9801_14,     SoundBoardType::pc9801_26k, SoundBoardType::pc9801_86,
    SoundBoardType::pc9801_26k_86, SoundBoardType::pc9801_118, SoundBoardType::pc9801_86_adpcm,
    SoundBoardType::speak,         SoundBoardType::spark,      SoundBoardType::amd98};

inline EmulatorSettings with_board(SoundBoardType board, uint16_t rate = 44100) {
    EmulatorSettings chosen;
    chosen.sound_board = board;
    chosen.sample_rate = rate;
    return chosen;
}

// Pairs of port and value, or of register and value.
using Writes = std::initializer_list<std::pair<int, int>>;

inline void out_all(Writes writes) {
    for (const auto& [port, value] : writes) ioport_out8(static_cast<uint16_t>(port), low_byte(value));
}

// Returns whether the line was raised, and lowers it.
inline bool take_irq(uint8_t line) {
    const bool raised = (line < 8 ? pic.master : pic.slave).irr & irq_bit(Irq{line});
    pic_lower_irq(Irq{line});
    return raised;
}

inline void enable_opna_extension() { ioport_out8(0xA460, 1); }

struct FmVoice {
    int algorithm = 7, feedback = 0;
    std::array<int, 4> total_level{127, 127, 127, 0};  // by operator, not by register
    std::array<int, 4> multiple{1, 1, 1, 1};
    int attack = 31, decay = 0, sustain_level = 0, sustain = 0, release = 15;
    int block = 4, number = 1038;

    // By the data sheet, for the boards' clock of 3.9936 MHz.
    double hertz() const { return number * (3993600.0 / 72) / (1 << (21 - block)); }
};

// The registers behind an address port, whose data port is two higher.
struct RegisterBank {
    uint16_t port = 0x188;

    void write(int reg, int value) const { out_all({{port, reg}, {port + 2, value}}); }
    void write(Writes writes) const {
        for (const auto& [reg, value] : writes) write(reg, value);
    }
    uint8_t read(int reg) const {
        ioport_out8(port, low_byte(reg));
        return ioport_in8(port + 2);
    }
    uint8_t status() const { return ioport_in8(port); }

    void load_voice(int channel, const FmVoice& voice) const {
        for (const int op : {0, 1, 2, 3}) {
            const int at = channel + (op % 2) * 8 + (op / 2) * 4;
            write({{0x30 + at, voice.multiple[op]},
                   {0x40 + at, voice.total_level[op]},
                   {0x50 + at, voice.attack},
                   {0x60 + at, voice.decay},
                   {0x70 + at, voice.sustain},
                   {0x80 + at, voice.sustain_level << 4 | voice.release}});
        }
        write({{0xB0 + channel, voice.feedback << 3 | voice.algorithm},
               {0xA4 + channel, voice.block << 3 | voice.number >> 8},
               {0xA0 + channel, voice.number}});
    }

    void play(const FmVoice& voice, int channel = 0) const {
        load_voice(channel, voice);
        write(0x28, 0xF0 | channel);
    }

    // On tone A of the PSG: 125000 / period Hz.
    void play_square(int period, int level = 15) const {
        write({{0, period}, {1, period >> 8}, {7, 0xBE}, {8, level}});
    }
};

inline constexpr RegisterBank first_bank{0x188}, second_bank{0x18C};

}  // namespace ovx
