// A WAV file, decoded at every output rate and played.

#include "sound/pcm_voices.h"
#include "sound/wav/reader.h"
#include "support/sound_driver.h"
#include "support/target.h"

namespace ovx {
namespace {

// Little-endian, and negative numbers keep their low 16 bits: -256 becomes 00 FF.
void append_words(Bytes& bytes, std::initializer_list<int> words) {
    for (const int word : words) bytes.insert(bytes.end(), {low_byte(word), high_byte(word)});
}

// The size is a 32-bit field whose upper word is fixed at 0, so a body must stay below 65536
// bytes. No padding is added, so its length must also be even.
void append_chunk(Bytes& file, std::string_view id, const Bytes& body) {
    file.insert(file.end(), id.begin(), id.end());
    append_words(file, {static_cast<int>(body.size()), 0});
    file.insert(file.end(), body.begin(), body.end());
}

// Two blocks and a half, each of which begins with a sound header.
Bytes wav_file(int encoding, int channels, int bits) {
    constexpr int rate = 22050, ms_adpcm = 2;
    const int block = channels * (bits == 4 ? 16 : bits / 8);
    Bytes format, data(40 * channels);
    append_words(format, {encoding, channels, rate, 0, 0, 0, block, bits});
    // 12 is the length in bytes of the six words after it: 20 samples a block, then two pairs of
    // coefficients. A mono block of 16 bytes has a header of 7 that holds two samples, and 9 bytes
    // of two each: 2 + 18 = 20.
    if (encoding == ms_adpcm) append_words(format, {12, 20, 2, 256, 0, 512, -256});
    // Bytes 0 and 1 open each block of 16 bytes a channel. In MS ADPCM they select a predictor,
    // and only 0 and 1 exist here.
    for (size_t i = 0; i < data.size(); ++i) data[i] = low_byte(i % (16 * channels) < 2 ? i % 2 : 37 * i);

    Bytes file = to_bytes("RIFFsizeWAVE");
    append_chunk(file, "fmt ", format);
    append_chunk(file, "fact", {1, 2, 3, 4});
    append_chunk(file, "data", data);
    return file;
}

// Gives the samples interleaved, or none if the file is refused. Pieces of seven frames seldom end
// where a block does, so the reader has to carry its state across calls.
std::vector<int16_t> read_in_pieces(std::span<const uint8_t> image, uint32_t rate, uint32_t channels) {
    const ScopedWavReader reader = wavefile_open(image);
    if (!reader || wavefile_set_output(*reader, rate, channels) != 0) return {};
    std::vector<int16_t> all, piece(7 * channels);
    while (const size_t count = wavefile_read(*reader, piece)) {
        all.insert(all.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(count));
    }
    return all;
}

void play(const PcmSample& sample) {
    PcmVoiceSet set{};
    set.voices[0] = {sample.samples(), voice_flag::left, voice_unity_level, {}};
    set.voices[1] = {sample.samples(), voice_flag::centre | voice_flag::loop, 2 * voice_unity_level, {}};
    for (PcmVoice& voice : set.voices) voice.start();
    // Ten frames more than the sample has, so the left voice runs out while the looped one starts
    // over.
    std::vector<MixFrame> mix(sample.samples().size() + 10);
    sound_pcmmix_callback(set, mix);
}

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    std::vector<Bytes> seeds;
    for (const auto& [encoding, bits] : {std::pair{0x01, 8}, {0x01, 16}, {0x02, 4}, {0x11, 4}}) {
        for (const int channels : {1, 2}) seeds.push_back(wav_file(encoding, channels, bits));
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> input) {
    for (const uint32_t rate : output_rates) {
        PcmSample sample;
        sound_decode_wav(sample, input, rate);
        play(sample);

        // Neither the size of the pieces nor the number of channels may change what a file is worth.
        require(std::ranges::equal(sample.samples(), read_in_pieces(input, rate, 1)));
        // A refused file passes as well, with both sides empty.
        require(read_in_pieces(input, rate, 2).size() == 2 * sample.samples().size());
    }
}

}  // namespace ovx
