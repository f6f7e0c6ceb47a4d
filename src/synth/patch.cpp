/*
 * Turns a patch file into a playable instrument. `synthmod_read_patch` checks the file's header,
 * then reads the layers in file order, each a header followed by its samples. A layer's modes are
 * chosen first, because reading the samples and placing the loop depend on them. Whatever the file
 * held, the samples end up signed and 16 bits wide, with backward ones turned round. Where the
 * definition fixes the pitch, a layer without a loop is also resampled, so that a voice can play
 * it without interpolation.
 */
#include "synth/patch.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "common/bytes.h"
#include "common/hostfile.h"

namespace ovx {
namespace {

using namespace std::string_view_literals;

#pragma pack(push, 1)
// The headers of the file, of its one instrument and of that instrument's one group of samples.
struct PatchHeader {
    char magic[12];
    char id[10];
    uint8_t description[60];
    uint8_t instrument_count;
    uint8_t unused1[68];
    uint8_t group_count;
    uint8_t unused2[46];
    uint8_t sample_count;
    uint8_t unused3[40];
};

struct PatchModulation {
    uint8_t sweep, rate, depth;
};

// Read from the file byte for byte, so the packing and the order of the fields must stay as they
// are.
struct SampleHeader {
    char name[7];
    uint8_t loop_sixteenths;              // of a sample: the start's in the low bits, the end's in the high ones
    uint32_t size, loop_start, loop_end;  // in bytes
    uint16_t sample_rate;
    uint32_t low_frequency, high_frequency, root_frequency;
    uint16_t tune;
    uint8_t balance;
    uint8_t envelope_rates[envelope_stage_count], envelope_offsets[envelope_stage_count];
    PatchModulation tremolo, vibrato;
    uint8_t modes;
    uint8_t unused[40];
};
#pragma pack(pop)
static_assert(sizeof(PatchHeader) == 239 && sizeof(SampleHeader) == 96);

constexpr uint8_t any_loop = layer_mode::loop | layer_mode::bidirectional | layer_mode::reverse;
constexpr int32_t unity_amplitude = 128;

// Resampling counts in these parts of an output sample.
constexpr int ratio_bits = 9;
constexpr int32_t unit_ratio = 1 << ratio_bits;
constexpr int32_t largest_ratio = 16 * unit_ratio;

bool is_patch(const PatchHeader& header) {
    // The identifiers include their closing zero. The `sv` literals keep it, where a plain C
    // string would end before it and never match.
    const std::string_view magic(header.magic, sizeof header.magic), id(header.id, sizeof header.id);
    return (magic == "GF1PATCH110\0"sv || magic == "GF1PATCH100\0"sv) && id == "ID#000002\0"sv &&
           header.instrument_count <= 1 && header.group_count <= 1 && header.sample_count > 0;
}

// Many patches carry an envelope that was never meant to be used: it has only the fastest rate, or never fades.
bool envelope_fits(const SampleHeader& header, uint8_t modes) {
    constexpr uint8_t fastest_rate = 0x3F, loud = 100;
    return (modes & layer_mode::sustain) && header.envelope_offsets[envelope_stage_count - 1] < loud &&
           std::ranges::count(header.envelope_rates, fastest_rate) != envelope_stage_count;
}

// The order matters. `envelope_fits` wants the sustain mode, so clearing that for a layer without
// a loop, or along with a stripped loop, also costs the layer its envelope, unless the definition
// says `keep`. Stripping the loop removes `reverse` too, and such samples are then played as they
// are stored.
uint8_t choose_modes(const SampleHeader& header, const SynthDefinition& definition) {
    using Envelope = SynthDefinition::Envelope;
    uint8_t modes = header.modes;
    if (modes & layer_mode::loop) modes |= layer_mode::sustain;
    if (definition.strip_loop) modes &= ~(any_loop | layer_mode::sustain);
    if (definition.envelope == Envelope::keep) return modes;

    if (definition.envelope == Envelope::where_it_fits && !(modes & any_loop)) modes &= ~layer_mode::sustain;
    if (definition.envelope == Envelope::strip || !envelope_fits(header, modes)) modes &= ~layer_mode::envelope;
    return modes;
}

// Six bits of increment at 44100 Hz, under two that slow it down eightfold each.
int32_t envelope_rate(uint8_t code, uint32_t output_rate) {
    // The top two bits choose a shift of 9, 6, 3 or 0: code 01h gives 512, 41h gives 64, 81h gives
    // 8 and C1h gives 1.
    const uint32_t increment = (code & 0x3FU) << 3 * (3 - (code >> 6));
    // The result is what one envelope step adds, hence the factor `envelope_period`. The largest
    // increment, 63 << 9, times 44100 still fits in 32 bits; the rest needs 64. The cap leaves
    // room to add a step to a volume, at most 255 << 16, without overflow.
    return static_cast<int32_t>(
        std::min<uint64_t>(increment * 44100 / output_rate * uint64_t{16} * envelope_period, 1 << 30));
}

SynthModulation tremolo_of(PatchModulation patch, int32_t output_rate) {
    if (patch.rate == 0 || patch.depth == 0) return {};
    return {patch.sweep ? 0x3440000 / (patch.sweep * output_rate) : 0, patch.rate * 0x58000 / (output_rate * 38),
            patch.depth};
}

// Unlike the tremolo's, this phase increment shrinks as the patch's rate grows: at 44100 Hz a rate
// of 10 gives 2618 and one of 20 gives 1309. The test for a zero rate also guards the divisions.
SynthModulation vibrato_of(PatchModulation patch, int32_t output_rate) {
    if (patch.rate == 0 || patch.depth == 0) return {};
    return {patch.sweep ? 0x5A40000 / (patch.rate * patch.sweep * 64) : 0, output_rate * 38 / (patch.rate * 64),
            patch.depth};
}

// Leaves out the guard samples, so the data must already have them. The span is void once `data`
// is resized or replaced.
std::span<int16_t> samples_of(SynthLayer& layer) {
    return {layer.data.data(), layer.data.size() - layer_guard_samples};
}

bool read_samples(HostFileHandle file, const SampleHeader& header, SynthLayer& layer) {
    const bool wide = layer.has(layer_mode::sixteen_bit);
    const uint32_t count = header.size >> wide;
    // The limit keeps the length, shifted up by the fraction bits, within a positive `int32_t`.
    if (count == 0 || count > max_layer_samples) return false;

    layer.data.resize(count + layer_guard_samples);
    auto* const bytes = reinterpret_cast<uint8_t*>(layer.data.data());
    // Takes the full size even if it is odd for 16-bit samples, so that the file stands at the
    // next layer's header. The extra byte falls into the guard.
    if (!hostfile_read_all(file, {bytes, header.size})) return false;
    // Backwards, so that no byte is overwritten before it is widened.
    for (uint32_t i = wide ? 0 : count; i-- > 0;) layer.data[i] = static_cast<int16_t>(make_word(bytes[i], bytes[i]));
    // Clears what an odd size left in the first guard sample.
    layer.data[count] = 0;

    const std::span<int16_t> samples = samples_of(layer);
    if (layer.has(layer_mode::is_unsigned)) {
        // Flipping the top bit moves the middle from 8000h to 0, and 0 to -32768.
        for (int16_t& sample : samples) sample = static_cast<int16_t>(sample ^ INT16_MIN);
    }
    if (layer.has(layer_mode::reverse)) std::ranges::reverse(samples);
    layer.length = static_cast<int32_t>(count << synth_fraction_bits);
    return true;
}

// Brings the peak to full scale, by a factor of four at the most.
int32_t normalising_amplitude(std::span<const int16_t> samples) {
    constexpr int32_t full_scale = 32768;
    // Starting at -8192 sets the least peak that counts, and so the limit of four: silence gives
    // 512, a peak of 16384 gives 256 and full scale gives 128.
    int16_t lowest = -full_scale / 4, highest = 0;
    for (const int16_t sample : samples) {
        lowest = std::min(lowest, sample);
        highest = std::max(highest, sample);
    }
    return unity_amplitude * full_scale / std::max<int32_t>(-lowest, highest);
}

void place_loop(const SampleHeader& header, SynthLayer& layer) {
    const auto position = [&](uint32_t byte, uint32_t sixteenths) {
        const uint64_t sample = byte >> layer.has(layer_mode::sixteen_bit);
        // Sixteenths become 4096ths of a sample. In a 16-bit layer, byte 200 with 8 sixteenths is
        // sample 100.5, or 411648. The sum is made in 64 bits because the file may hold any
        // offset, and it is clamped to the layer's end.
        return static_cast<int32_t>(
            std::min<uint64_t>((sample * 16 + sixteenths) << (synth_fraction_bits - 4), layer.length));
    };
    const int32_t start = position(header.loop_start, header.loop_sixteenths & 0x0F);
    const int32_t end = position(header.loop_end, header.loop_sixteenths >> 4);
    const bool reversed = layer.has(layer_mode::reverse);
    // The samples have been turned round already, so the loop is mirrored: in a layer of 1000
    // samples, 100 to 300 becomes 700 to 900.
    layer.loop_start = reversed ? layer.length - end : start;
    layer.loop_end = reversed ? layer.length - start : end;
    // From here on it is an ordinary forward loop, which is what the voice looks for.
    if (reversed) layer.modes = (layer.modes & ~layer_mode::reverse) | layer_mode::loop;
    // An empty loop would make the voice divide by a length of zero. This comes last so that it
    // also clears the mode set just above.
    if (start >= end) layer.modes &= ~any_loop;
}

// Both average areas: each input sample fills `ratio` parts of the output.

void synthmod_resample_down(std::span<const int16_t> input, int32_t ratio, std::vector<int16_t>& output) {
    int32_t sum = 0, room = unit_ratio;
    for (const int32_t sample : input) {
        int32_t parts = ratio;
        if (parts >= room) {
            output.push_back(static_cast<int16_t>((sum + sample * room) >> ratio_bits));
            parts -= room;
            sum = 0;
            room = unit_ratio;
        }
        sum += sample * parts;
        room -= parts;
    }
    if (room != unit_ratio) output.push_back(static_cast<int16_t>(sum >> ratio_bits));
}

// For ratios above one. `left_over` is the part of the next output that the previous input has
// already filled, and stays below `unit_ratio` between inputs. At a ratio of 768, inputs 100 and
// 200 give 100, 150 and 200.
void synthmod_resample_up(std::span<const int16_t> input, int32_t ratio, std::vector<int16_t>& output) {
    int32_t last = 0, left_over = 0;
    for (const int16_t sample : input) {
        output.push_back(static_cast<int16_t>((last * left_over + sample * (unit_ratio - left_over)) >> ratio_bits));
        last = sample;
        for (left_over += ratio - unit_ratio; left_over >= unit_ratio; left_over -= unit_ratio) {
            output.push_back(sample);
        }
    }
}

// Spares a layer of fixed pitch the interpolation. One that would vanish or swell without measure is left to it.
void synthmod_resample_layer(SynthLayer& layer, uint32_t frequency, uint32_t output_rate) {
    const float exact_ratio = static_cast<float>(output_rate) * unit_ratio / static_cast<float>(layer.sample_rate) *
                              static_cast<float>(layer.root_frequency) / static_cast<float>(frequency);
    // Tested before the conversion to an integer, which would make 0 of anything below 1.
    // Returning here keeps the sample rate, by which the voice knows to interpolate.
    if (exact_ratio < 1 || exact_ratio > largest_ratio) return;
    const auto ratio = static_cast<int32_t>(exact_ratio);
    const std::span<const int16_t> input = samples_of(layer);
    // Rounded up, so that a partly filled last output has its place.
    const auto count = static_cast<uint32_t>((uint64_t{input.size()} * ratio + unit_ratio - 1) >> ratio_bits);
    if (count > max_layer_samples) return;

    // Tells the voice to play the samples one for one, which also holds when the ratio is exactly
    // one and the data stay as they are.
    layer.sample_rate = 0;
    if (ratio == unit_ratio) return;
    std::vector<int16_t> output;
    output.reserve(count + layer_guard_samples);
    (ratio < unit_ratio ? synthmod_resample_down : synthmod_resample_up)(input, ratio, output);
    // Adds the guard zeros, and a zero for a last output that `synthmod_resample_up` left
    // unfinished.
    output.resize(count + layer_guard_samples);
    layer.data = std::move(output);
    layer.loop_start = 0;
    layer.loop_end = layer.length = static_cast<int32_t>(count << synth_fraction_bits);
}

bool read_layer(HostFileHandle file, const SynthDefinition& definition, uint32_t output_rate, SynthLayer& layer) {
    SampleHeader header;
    if (!hostfile_read_all(file, bytes_of(header))) return false;
    // Both take part in working out the pitch, and a sample rate of 0 would be taken for a layer
    // that is resampled already.
    if (header.sample_rate == 0 || header.root_frequency == 0) return false;

    layer.sample_rate = header.sample_rate;
    layer.low_frequency = header.low_frequency;
    layer.high_frequency = header.high_frequency;
    layer.root_frequency = header.root_frequency;
    // A balance of 0 to 15 lands in the middle of its eighth-wide step, from 4 to 124; 7 gives 60.
    layer.pan = definition.pan.value_or((header.balance * 8 + 4) & 0x7F);
    layer.modes = choose_modes(header, definition);
    for (int stage = 0; stage < envelope_stage_count; ++stage) {
        layer.envelope_rates[stage] = envelope_rate(header.envelope_rates[stage], output_rate);
        // At most 255 << 16, which the voice's shift by 17 turns into 127, the last index of its
        // table of factors.
        layer.envelope_offsets[stage] = header.envelope_offsets[stage] << 16;
    }
    layer.tremolo = tremolo_of(header.tremolo, static_cast<int32_t>(output_rate));
    layer.vibrato = vibrato_of(header.vibrato, static_cast<int32_t>(output_rate));

    if (!read_samples(file, header, layer)) return false;
    layer.amplitude =
        definition.amp_percent ? *definition.amp_percent * unity_amplitude / 100 : normalising_amplitude(layer.data);
    place_loop(header, layer);
    return true;
}

}  // namespace

std::optional<SynthInstrument> synthmod_read_patch(const char* path, const SynthDefinition& definition,
                                                   uint32_t output_rate) {
    const ScopedFile file(hostfile_open_read(path));
    PatchHeader header;
    if (!hostfile_read_all(file, bytes_of(header)) || !is_patch(header)) return std::nullopt;

    SynthInstrument instrument{definition.note ? synth_note_frequency(*definition.note) : 0,
                               std::vector<SynthLayer>(header.sample_count)};
    for (SynthLayer& layer : instrument.layers) {
        if (!read_layer(file, definition, output_rate, layer)) return std::nullopt;
        // Resampling discards the loop's positions, so a layer that loops keeps its own rate and
        // is interpolated.
        if (definition.note && !layer.has(layer_mode::loop)) {
            synthmod_resample_layer(layer, instrument.fixed_frequency, output_rate);
        }
        // The loop's end never lies beyond the length, so this can only shorten the layer.
        if (definition.strip_tail) layer.length = layer.loop_end;
    }
    return instrument;
}

}  // namespace ovx
