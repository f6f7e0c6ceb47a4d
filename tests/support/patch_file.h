// Instruments for the synthesizer: patch files made to measure, and Debian's set of real ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace ovx {

// Loop points count samples, and frequencies thousandths of a hertz.
struct PatchSample {
    std::vector<int16_t> data;  // an 8-bit sample takes the low bytes
    uint8_t modes = 0x01;       // 16 bits, signed, without a loop
    uint32_t loop_start = 0, loop_end = 0;
    uint16_t rate = 22050;
    uint32_t root = 440000, low = 0, high = 20000000;
    std::array<uint8_t, 6> envelope_rates{}, envelope_offsets{};
    uint8_t balance = 7;
};

Bytes patch_file(const std::vector<PatchSample>& samples);

// One period of a sine in a loop, which note 69 plays at 441 Hz.
PatchSample looped_sine();

inline const std::string freepats_config = "/etc/timidity/freepats.cfg";

}  // namespace ovx
