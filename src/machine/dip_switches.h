// The three banks of eight DIP switches. A switch that is off reads as a set bit, and each is named here for what
// the set bit means.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

using DipSwitches = std::array<uint8_t, 3>;

struct DipSwitch {
    uint8_t bank, mask;

    constexpr bool in(const DipSwitches& switches) const { return switches[bank] & mask; }
};

namespace dip {
inline constexpr DipSwitch standard_resolution{0, 0x01};   // 1-1: a 200-line display
inline constexpr DipSwitch no_plasma_display{0, 0x04};     // 1-3
inline constexpr DipSwitch basic_graphics{0, 0x80};        // 1-8: eight colours
inline constexpr DipSwitch forty_columns{1, 0x04};         // 2-3
inline constexpr DipSwitch twenty_lines{1, 0x08};          // 2-4
inline constexpr DipSwitch init_memory_switches{1, 0x10};  // 2-5
inline constexpr DipSwitch sasi{1, 0x20};                  // 2-6
inline constexpr DipSwitch slow_gdc{1, 0x80};              // 2-8: 2.5 MHz
inline constexpr DipSwitch v30{2, 0x80};                   // 3-8
}  // namespace dip

}  // namespace ovx
