/*
 * Scales by accumulating weighted sums. resample_create fixes the geometry and picks a copier or a
 * scaler; Resampler::run then takes the pixel depths as a mode, which selects a row of the
 * conversion table. The scaler walks the source rows once, adds each to a single row of sums,
 * weighted by the width and height it covers, and emits that row when it is complete. The sums are
 * scratch space inside the Resampler, so two runs must not use one at the same time.
 */
#include "common/resample.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/bytes.h"

namespace ovx {
namespace {

// Positions count in 1/256 of a destination pixel, so a sum over a whole pixel is its average times 65536.
constexpr uint32_t whole_pixel = 256;
constexpr int sum_shift = 16;

using Channels = std::array<uint32_t, 3>;  // blue, green, red

// Only the first `count` channels are loaded or stored; after a load the others are 0.
template <size_t count>
struct ByteChannels {
    static constexpr size_t size = count, channels = count;
    static constexpr std::array<int, 3> bits{8, 8, 8};

    static Channels load(const uint8_t* pixel) {
        Channels values{};
        std::copy_n(pixel, count, values.begin());
        return values;
    }
    static void store(uint8_t* pixel, const Channels& values) {
        std::transform(values.begin(), values.begin() + count, pixel, low_byte);
    }
};
using Grey8 = ByteChannels<1>;
using Bgr24 = ByteChannels<3>;

struct Rgb565 {
    static constexpr size_t size = 2, channels = 3;
    static constexpr std::array<int, 3> bits{5, 6, 5};

    static Channels load(const uint8_t* pixel) {
        const uint32_t word = load_le<uint16_t>(pixel);
        return {word & 0x1F, word >> 5 & 0x3F, word >> 11};
    }
    static void store(uint8_t* pixel, const Channels& values) {
        store_le<uint16_t>(pixel, static_cast<uint16_t>(values[0] | values[1] << 5 | values[2] << 11));
    }
};

template <class Format>
void copy_row(uint8_t* destination, const uint8_t* source, uint32_t width) {
    std::memcpy(destination, source, width * Format::size);
}

// A channel that widens repeats its top bits below, so that white stays white.
template <class To, class From>
void convert_row(uint8_t* destination, const uint8_t* source, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x) {
        Channels values = From::load(source + x * From::size);
        for (size_t c = 0; c < From::channels; ++c) {
            // From 5 bits to 8, 16 becomes (16 << 5 | 16) >> 2 = 132, and 31 becomes 255. From 8
            // bits to 5 the shift is 11, and 255 becomes 31.
            values[c] = (values[c] << From::bits[c] | values[c]) >> (2 * From::bits[c] - To::bits[c]);
        }
        To::store(destination + x * To::size, values);
    }
}

// Moves `position` to `edge`, and visits each destination pixel on the way with its index and the share covered.
template <class Visitor>
void cover(uint32_t& position, uint32_t edge, Visitor visit) {
    // From position 200 to edge 600, the visits are pixel 0 with 56, pixel 1 with 256 and pixel 2
    // with 88.
    while (position < edge) {
        const uint32_t index = position / whole_pixel;
        const uint32_t share = std::min(edge, (index + 1) * whole_pixel) - position;
        // The step comes before the visit, because resample_scale_rows looks at the new position
        // inside its visitor.
        position += share;
        visit(index, share);
    }
}

template <class From>
void sum_row(Resampler& scaler, const uint8_t* source, uint32_t row_share) {
    // Carries on from one source column to the next, so the shares that reach a destination pixel
    // add up to 256 across its width.
    uint32_t x = 0;
    for (const uint32_t edge : scaler.column_edges) {
        const Channels values = From::load(source);
        source += From::size;
        cover(x, edge, [&](uint32_t column, uint32_t share) {
            uint32_t* const sums = &scaler.sums[column * From::channels];
            // The shares of a full pixel multiply out to 65536, so even a channel of 255 sums to
            // 16711680 and fits 32 bits.
            for (size_t c = 0; c < From::channels; ++c) sums[c] += values[c] * share * row_share;
        });
    }
}

template <class To, class From>
void emit_row(const Resampler& scaler, uint8_t* destination) {
    for (uint32_t x = 0; x < scaler.width; ++x) {
        Channels values{};
        for (size_t c = 0; c < From::channels; ++c) {
            // One shift both divides by 65536 and changes the depth. From 8 bits to 5 it is 19,
            // and a full sum of 255 gives 31.
            values[c] = scaler.sums[x * From::channels + c] >> (sum_shift + From::bits[c] - To::bits[c]);
        }
        To::store(destination + x * To::size, values);
    }
}

constexpr auto resample_convert_24_to_16 = convert_row<Rgb565, Bgr24>;
constexpr auto resample_convert_16_to_24 = convert_row<Bgr24, Rgb565>;
constexpr auto resample_sum_8 = sum_row<Grey8>;
constexpr auto resample_sum_16 = sum_row<Rgb565>;
constexpr auto resample_sum_24 = sum_row<Bgr24>;
constexpr auto resample_emit_8 = emit_row<Grey8, Grey8>;
constexpr auto resample_emit_16 = emit_row<Rgb565, Rgb565>;
constexpr auto resample_emit_24 = emit_row<Bgr24, Bgr24>;
constexpr auto resample_emit_16_from_24 = emit_row<Rgb565, Bgr24>;
constexpr auto resample_emit_24_from_16 = emit_row<Bgr24, Rgb565>;

struct Conversion {
    int destination_bits, source_bits;
    void (*convert)(uint8_t* destination, const uint8_t* source, uint32_t width);
    void (*sum)(Resampler& scaler, const uint8_t* source, uint32_t row_share);
    void (*emit)(const Resampler& scaler, uint8_t* destination);
};

// By ResampleMode.
constexpr std::array<Conversion, 5> conversions{{
    {8, 8, copy_row<Grey8>, resample_sum_8, resample_emit_8},
    {16, 16, copy_row<Rgb565>, resample_sum_16, resample_emit_16},
    {24, 24, copy_row<Bgr24>, resample_sum_24, resample_emit_24},
    {16, 24, resample_convert_24_to_16, resample_sum_24, resample_emit_16_from_24},
    {24, 16, resample_convert_16_to_24, resample_sum_16, resample_emit_24_from_16},
}};

// The unsupported mode would index past the table; Resampler::run keeps it out.
const Conversion& conversion_of(ResampleMode mode) { return conversions[static_cast<size_t>(mode)]; }

// Each edge is computed from the origin, so rounding does not build up and the last edge is
// exactly destination_size * 256. Three source pixels onto two give 170, 341 and 512. The product
// is taken in 64 bits because it can outgrow 32.
uint32_t far_edge(uint32_t source_index, uint32_t destination_size, uint32_t source_size) {
    return static_cast<uint32_t>(uint64_t{source_index + 1} * whole_pixel * destination_size / source_size);
}

void resample_copy_rows(Resampler& copier, ResampleMode mode, PixelRows<uint8_t> destination,
                        PixelRows<const uint8_t> source) {
    for (uint32_t y = 0; y < copier.height; ++y) conversion_of(mode).convert(destination[y], source[y], copier.width);
}

void resample_scale_rows(Resampler& scaler, ResampleMode mode, PixelRows<uint8_t> destination,
                         PixelRows<const uint8_t> source) {
    const Conversion& conversion = conversion_of(mode);
    uint32_t y = 0;
    for (uint32_t source_row = 0; source_row < scaler.source_height; ++source_row) {
        cover(y, far_edge(source_row, scaler.height, scaler.source_height), [&](uint32_t row, uint32_t share) {
            conversion.sum(scaler, source[source_row], share);
            // `y` has already moved past this share. On a pixel boundary the destination row has
            // its full height; otherwise the next source row adds to it. When enlarging, one
            // source row may finish several rows here.
            if (y % whole_pixel != 0) return;
            conversion.emit(scaler, destination[row]);
            // Leaves zeros for the next row and, after the last row, for the next run.
            std::ranges::fill(scaler.sums, 0);
        });
    }
}

Resampler resample_create_copier(uint32_t width, uint32_t height) { return {resample_copy_rows, width, height}; }

Resampler resample_create_scaler(uint32_t width, uint32_t height, uint32_t source_width, uint32_t source_height) {
    Resampler scaler{resample_scale_rows, width, height, source_height};
    for (uint32_t x = 0; x < source_width; ++x) scaler.column_edges.push_back(far_edge(x, width, source_width));
    // Three sums per pixel whatever the depth, because the mode is not known until the run. Grey
    // uses the first third.
    scaler.sums.resize(width * Channels{}.size());
    return scaler;
}

}  // namespace

ResampleMode resample_mode(int destination_bits, int source_bits) {
    const auto found = std::ranges::find_if(conversions, [&](const Conversion& conversion) {
        return conversion.destination_bits == destination_bits && conversion.source_bits == source_bits;
    });
    // When no pair matches, the index is the size of the table, 5, which is `unsupported`. The
    // table and the enumeration must therefore keep the same order.
    return static_cast<ResampleMode>(found - conversions.begin());
}

std::optional<Resampler> resample_create(int width, int height, int source_width, int source_height) {
    // Tested while the sizes are still signed: a negative one would become a huge unsigned size
    // below.
    if (std::min({width, height, source_width, source_height}) <= 0) return std::nullopt;
    if (width == source_width && height == source_height) return resample_create_copier(width, height);
    return resample_create_scaler(width, height, source_width, source_height);
}

void Resampler::run(ResampleMode mode, uint8_t* destination, ptrdiff_t destination_stride, const uint8_t* source,
                    ptrdiff_t source_stride) {
    if (mode < ResampleMode::unsupported) {
        // The strides are signed, so a block stored bottom up can be walked from its top row with
        // a negative stride.
        procedure(*this, mode, {destination, destination_stride}, {source, source_stride});
    }
}

}  // namespace ovx
