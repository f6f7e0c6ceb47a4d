/*
 * Builds a GF1 patch file in memory, for tests that need an instrument. A file header of 239 bytes
 * is followed, for each sample, by a header of 96 bytes and its data.
 */
#include "support/patch_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/bytes.h"

namespace ovx {

Bytes patch_file(const std::vector<PatchSample>& samples) {
    using namespace std::string_view_literals;
    // The literal has to be a string_view, since a plain C string would end at its first zero
    // byte.
    Bytes file = to_bytes("GF1PATCH110\0ID#000002\0"sv);
    file.resize(239);
    file[82] = file[151] = 1;
    file[198] = low_byte(samples.size());

    for (const PatchSample& sample : samples) {
        // Bit 0 of the modes selects 16-bit data. Lengths and loop points count samples here but
        // bytes in the file, so a loop end of 50 is stored as 100.
        const uint32_t width = sample.modes & 1 ? 2 : 1;
        std::array<uint8_t, 96> header{};
        store_le<uint32_t>(&header[8], sample.data.size() * width);
        store_le<uint32_t>(&header[12], sample.loop_start * width);
        store_le<uint32_t>(&header[16], sample.loop_end * width);
        store_le<uint16_t>(&header[20], sample.rate);
        store_le<uint32_t>(&header[22], sample.low);
        store_le<uint32_t>(&header[26], sample.high);
        store_le<uint32_t>(&header[30], sample.root);
        header[36] = sample.balance;
        std::ranges::copy(sample.envelope_rates, &header[37]);
        std::ranges::copy(sample.envelope_offsets, &header[43]);
        header[55] = sample.modes;
        file.insert(file.end(), header.begin(), header.end());
        for (const int16_t value : sample.data) {
            file.push_back(low_byte(value));
            if (width == 2) file.push_back(high_byte(value));
        }
    }
    return file;
}

PatchSample looped_sine() {
    constexpr int period = 50;
    PatchSample sample{.data = {}, .modes = 0x05, .loop_end = period};
    // Makes 51 values: the one at the loop's end repeats the first, so the loop closes without a
    // step.
    for (int i = 0; i <= period; ++i) {
        sample.data.push_back(static_cast<int16_t>(30000 * std::sin(2 * std::numbers::pi * i / period)));
    }
    return sample;
}

}  // namespace ovx
