// Copies or rescales a block of pixels, converting between depths on the way. Scaling averages areas: a source pixel
// counts by the fraction of the destination pixel that it covers.
//
// Pixels are 8 bits of one channel, 16 bits of RGB565, or 24 bits in the order blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ovx {

enum class ResampleMode : uint8_t { to8_from8, to16_from16, to24_from24, to16_from24, to24_from16, unsupported };

ResampleMode resample_mode(int destination_bits, int source_bits);

// The first row of a block, and the bytes from one row to the next.
template <class Byte>
struct PixelRows {
    Byte* first;
    ptrdiff_t stride;

    Byte* operator[](uint32_t row) const { return first + static_cast<ptrdiff_t>(row) * stride; }
};

struct Resampler {
    using Procedure = void (*)(Resampler&, ResampleMode, PixelRows<uint8_t>, PixelRows<const uint8_t>);

    // Does nothing in the unsupported mode.
    void run(ResampleMode mode, uint8_t* destination, ptrdiff_t destination_stride, const uint8_t* source,
             ptrdiff_t source_stride);

    Procedure procedure;
    uint32_t width, height;  // of the destination
    uint32_t source_height = 0;
    std::vector<uint32_t> column_edges{};  // the right edge of each source column, in 1/256 of a destination pixel
    std::vector<uint32_t> sums{};          // of each channel of the destination row in the making
};

// None when a size is not positive.
std::optional<Resampler> resample_create(int width, int height, int source_width, int source_height);

}  // namespace ovx
