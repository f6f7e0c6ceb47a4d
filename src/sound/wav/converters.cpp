/*
 * Turns decoded WAV frames into 16-bit samples with another channel count or rate, through one
 * function for each mix of input width, input channels, output channels and direction of rate
 * change. wavconv_start picks the function from a table and resets ratio, position and carried.
 * These live in the reader, so a conversion can stop when input or room runs out and go on in the
 * next call. Each function eats reader.frames from the front and returns the part of the output
 * that it has not filled.
 */
#include "sound/wav/converters.h"

#include "common/bytes.h"

namespace ovx {
namespace {

// Weights are fixed point, with 4096 for one. Those in one output sample add up to 4096, so a
// weighted sum of 16-bit samples stays within 2^27 and fits an int32_t.
constexpr int weight_shift = 12;
constexpr int32_t whole = 1 << weight_shift;

template <size_t sample_bytes, size_t inputs, size_t outputs>
class Converter {
public:
    static std::span<int16_t> same(WavReader& reader, std::span<int16_t> output) {
        while (!reader.frames.empty() && !output.empty()) put(output, take(reader));
        return output;
    }

    // `position` is what the output sample still lacks, and `carried` the sum of what it has.
    static std::span<int16_t> down(WavReader& reader, std::span<int16_t> output) {
        // Room is checked before a frame is taken, because that frame may complete a sample, which
        // must then have somewhere to go.
        while (!reader.frames.empty() && !output.empty()) {
            const Frame frame = take(reader);
            int32_t length = reader.ratio;
            // From 44100 to 8000 ratio is 743: five frames add up to 3715, the sixth gives the
            // missing 381, and its other 362 open the next sample.
            if (reader.position <= length) {
                put(output, weigh(reader.carried, 1, frame, reader.position), weight_shift);
                length -= reader.position;
                reader.carried = {};
                reader.position = whole;
            }
            reader.carried = weigh(reader.carried, 1, frame, length);
            reader.position -= length;
        }
        return output;
    }

    // `position` is how much is left of the last input frame, which is `carried`.
    static std::span<int16_t> up(WavReader& reader, std::span<int16_t> output) {
        while (!output.empty()) {
            // From 22050 to 44100 ratio is 8192, so a frame is put once when it is taken and once
            // more from here. It is held unweighted, hence no shift.
            if (reader.position >= whole) {
                put(output, reader.carried);
            } else if (!reader.frames.empty()) {
                const Frame frame = take(reader);
                // From 44100 to 48000 ratio is 4458, so the second output has 362 parts of the
                // first frame and 3734 of the second. At the start position is 0, and the empty
                // carried counts for nothing.
                put(output, weigh(reader.carried, reader.position, frame, whole - reader.position), weight_shift);
                reader.carried = frame;
                reader.position += reader.ratio;
            } else {
                // Leaves before position is lowered, so that the next call resumes at the same
                // output sample.
                break;
            }
            reader.position -= whole;
        }
        return output;
    }

private:
    using Frame = std::array<int32_t, 2>;

    static Frame take(WavReader& reader) {
        const auto sample = [&](size_t channel) -> int32_t {
            const uint8_t* bytes = &reader.frames[channel * sample_bytes];
            // 8-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
            return sample_bytes == 1 ? (*bytes - 128) * 256 : load_le<int16_t>(bytes);
        };
        // With one input channel both indexes are 0, so the mean of left and right is the sample
        // itself.
        const int32_t left = sample(0), right = sample(inputs - 1);
        reader.frames = reader.frames.subspan(inputs * sample_bytes);
        return outputs == 1 ? Frame{(left + right) >> 1} : Frame{left, right};
    }

    // down passes a weight of 1 for a carried sum that is weighted already; up passes a plain
    // frame with its real weight.
    static Frame weigh(const Frame& a, int32_t a_weight, const Frame& b, int32_t b_weight) {
        return {a[0] * a_weight + b[0] * b_weight, a[1] * a_weight + b[1] * b_weight};
    }

    // A mean of 16-bit samples needs no clipping.
    static void put(std::span<int16_t>& output, const Frame& frame, int shift = 0) {
        // Callers test only for an empty output, so its size must be a multiple of the output
        // channels.
        for (size_t i = 0; i < outputs; ++i) output[i] = static_cast<int16_t>(frame[i] >> shift);
        output = output.subspan(outputs);
    }
};

constexpr WavConverter wavconv_m8_to_mono_same = Converter<1, 1, 1>::same;
constexpr WavConverter wavconv_m8_to_mono_down = Converter<1, 1, 1>::down;
constexpr WavConverter wavconv_m8_to_mono_up = Converter<1, 1, 1>::up;
constexpr WavConverter wavconv_s8_to_mono_same = Converter<1, 2, 1>::same;
constexpr WavConverter wavconv_s8_to_mono_down = Converter<1, 2, 1>::down;
constexpr WavConverter wavconv_s8_to_mono_up = Converter<1, 2, 1>::up;
constexpr WavConverter wavconv_m16_to_mono_same = Converter<2, 1, 1>::same;
constexpr WavConverter wavconv_m16_to_mono_down = Converter<2, 1, 1>::down;
constexpr WavConverter wavconv_m16_to_mono_up = Converter<2, 1, 1>::up;
constexpr WavConverter wavconv_s16_to_mono_same = Converter<2, 2, 1>::same;
constexpr WavConverter wavconv_s16_to_mono_down = Converter<2, 2, 1>::down;
constexpr WavConverter wavconv_s16_to_mono_up = Converter<2, 2, 1>::up;
constexpr WavConverter wavconv_m8_to_stereo_same = Converter<1, 1, 2>::same;
constexpr WavConverter wavconv_m8_to_stereo_down = Converter<1, 1, 2>::down;
constexpr WavConverter wavconv_m8_to_stereo_up = Converter<1, 1, 2>::up;
constexpr WavConverter wavconv_s8_to_stereo_same = Converter<1, 2, 2>::same;
constexpr WavConverter wavconv_s8_to_stereo_down = Converter<1, 2, 2>::down;
constexpr WavConverter wavconv_s8_to_stereo_up = Converter<1, 2, 2>::up;
constexpr WavConverter wavconv_m16_to_stereo_same = Converter<2, 1, 2>::same;
constexpr WavConverter wavconv_m16_to_stereo_down = Converter<2, 1, 2>::down;
constexpr WavConverter wavconv_m16_to_stereo_up = Converter<2, 1, 2>::up;
constexpr WavConverter wavconv_s16_to_stereo_same = Converter<2, 2, 2>::same;
constexpr WavConverter wavconv_s16_to_stereo_down = Converter<2, 2, 2>::down;
constexpr WavConverter wavconv_s16_to_stereo_up = Converter<2, 2, 2>::up;

struct ConverterSet {
    WavConverter same, down, up;
};

// Bit 0 of the index is a stereo input, bit 1 a 16-bit input, and bit 2 a stereo output.
constexpr ConverterSet converters[] = {
    {wavconv_m8_to_mono_same, wavconv_m8_to_mono_down, wavconv_m8_to_mono_up},
    {wavconv_s8_to_mono_same, wavconv_s8_to_mono_down, wavconv_s8_to_mono_up},
    {wavconv_m16_to_mono_same, wavconv_m16_to_mono_down, wavconv_m16_to_mono_up},
    {wavconv_s16_to_mono_same, wavconv_s16_to_mono_down, wavconv_s16_to_mono_up},
    {wavconv_m8_to_stereo_same, wavconv_m8_to_stereo_down, wavconv_m8_to_stereo_up},
    {wavconv_s8_to_stereo_same, wavconv_s8_to_stereo_down, wavconv_s8_to_stereo_up},
    {wavconv_m16_to_stereo_same, wavconv_m16_to_stereo_down, wavconv_m16_to_stereo_up},
    {wavconv_s16_to_stereo_same, wavconv_s16_to_stereo_down, wavconv_s16_to_stereo_up},
};

}  // namespace

void wavconv_start(WavReader& reader, uint32_t rate, uint32_t channels) {
    // Both channel counts and sample_bytes must be 1 or 2. Mono 16-bit input to stereo gives 0 | 2
    // | 4, which is row 6.
    const ConverterSet& set = converters[(reader.channels - 1) | (reader.sample_bytes - 1) << 1 | (channels - 1) << 2];
    reader.convert = rate == reader.rate ? set.same : rate < reader.rate ? set.down : set.up;
    // With rates up to 96000 the product is at most 393216000, which fits 32 bits. The quotient is
    // rounded down.
    reader.ratio = static_cast<int32_t>(rate * whole / reader.rate);
    reader.position = rate < reader.rate ? whole : 0;
    // Only the blend starts afresh: frames that are decoded but not yet converted stay in
    // reader.frames.
    reader.carried = {};
}

}  // namespace ovx
