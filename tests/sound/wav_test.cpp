/*
 * Reads WAV images through the reader and compares the samples with those of sox, with tones of
 * known pitch and level, or with short lists worked out by hand. The SoxFiles tests have sox write
 * a file to a temporary folder, then decode, convert or damage its bytes. Most of them go through
 * read_all(), which opens the image, sets the output and reads to the end, while the damage test
 * uses sound_decode_wav().
 */
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "sound/pcm_voices.h"
#include "sound/wav/reader.h"
#include "support/headless/listener.h"
#include "support/wav_file.h"

namespace ovx {
namespace {

using Samples = std::vector<int16_t>;

// In pieces of a size that fits no block.
Samples read_all(const Bytes& image, uint32_t rate, uint32_t channels) {
    const ScopedWavReader reader = wavefile_open(image);
    // A refused image and one without samples both come back empty, so tests of refusal call
    // wavefile_open() themselves.
    if (!reader || wavefile_set_output(*reader, rate, channels) != 0) return {};
    Samples all, piece(37 * channels);
    while (const size_t count = wavefile_read(*reader, piece)) {
        all.insert(all.end(), piece.begin(), piece.begin() + count);
    }
    return all;
}

class SoxFiles : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() also keeps the test's body from running.
        if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    }

    // 500 Hz, and 800 Hz on the right.
    Bytes make(const std::string& encoding, int channels, int rate = 22050) {
        sox("-n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " " + encoding +
            " a.wav synth 0.25 sine 500" + (channels == 2 ? " sine 800" : "") + " vol 0.5");
        return folder_.read("a.wav");
    }

    // Decodes the file that make() wrote last, so make() must come first in the same test.
    Samples decode_last() {
        sox("a.wav -e signed -b 16 a.raw");
        const Bytes bytes = folder_.read("a.raw");
        Samples samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    }

private:
    void sox(const std::string& arguments) {
        // -D turns dither off and -R makes random numbers repeat, so that sox's samples can be
        // compared exactly.
        ASSERT_EQ(std::system(("cd '" + folder_.host_path() + "' && sox -R -D -V1 " + arguments).c_str()), 0);
    }

    TempFolder folder_;
};

TEST_F(SoxFiles, DecodeAsSoxDoes) {
    // Sox adds IMA's difference up from separately rounded terms, so the two drift apart a little within a block.
    const std::pair<const char*, int> encodings[] = {
        {"-e unsigned -b 8", 0}, {"-e signed -b 16", 0}, {"-e ms-adpcm", 0}, {"-e ima-adpcm", 100}};
    for (const auto& [encoding, tolerance] : encodings) {
        for (const int channels : {1, 2}) {
            const Samples ours = read_all(make(encoding, channels), 22050, channels), theirs = decode_last();
            // Ours may be longer, because the last ADPCM block can hold more frames than the sound
            // fills.
            ASSERT_GE(ours.size(), theirs.size()) << encoding;
            ASSERT_GE(theirs.size(), 5512U * channels);
            for (size_t i = 0; i < theirs.size(); ++i) {
                ASSERT_NEAR(ours[i], theirs[i], tolerance) << encoding << ' ' << i;
            }
        }
    }
}

TEST_F(SoxFiles, KeepPitchLevelAndLengthThroughEveryConverter) {
    for (int layout = 0; layout < 8; ++layout) {
        // Bit 0 of the layout gives stereo input, bit 1 16-bit samples and bit 2 stereo output.
        const uint32_t inputs = 1 + (layout & 1), outputs = 1 + (layout >> 2);
        const Bytes image = make(layout & 2 ? "-e signed -b 16" : "-e unsigned -b 8", inputs);
        for (const uint32_t rate : {8000, 22050, 48000}) {
            const Samples samples = read_all(image, rate, outputs);
            Track last{rate, {}};
            for (size_t i = outputs - 1; i < samples.size(); i += outputs) last.samples.push_back(samples[i]);

            // Only the last output channel is measured. Mono input has no 800 Hz, stereo kept as
            // stereo has nothing else on the right, and stereo mixed to mono has half of each.
            const double right_share = inputs == 1 ? 0 : outputs == 2 ? 1 : 0.5;
            EXPECT_NEAR(last.samples.size(), rate / 4, 3) << layout << ' ' << rate;
            EXPECT_NEAR(last.amplitude_at(500), 16384 * (1 - right_share), 400) << layout << ' ' << rate;
            EXPECT_NEAR(last.amplitude_at(800), 16384 * right_share, 400) << layout << ' ' << rate;
        }
    }
}

TEST_F(SoxFiles, FaultyAdpcmIsRefusedOrEndsEarly) {
    constexpr size_t block_align = 32, frames_per_block = 38;
    const Bytes ms = make("-e ms-adpcm", 1), ima = make("-e ima-adpcm", 2);
    // The chunk's name and size take 8 bytes, and the first block follows them.
    const size_t data = std::string(ms.begin(), ms.end()).find("data") + 8;
    const auto block = load_le<uint16_t>(&ms[block_align]), frames = load_le<uint16_t>(&ms[frames_per_block]);

    Bytes faulty = ms;
    // A mono block begins with its predictor, so this spoils the third block and the two before it
    // must still be read.
    faulty[data + 2 * block] = 7;  // there are seven predictors
    EXPECT_EQ(read_all(faulty, 22050, 1).size(), 2U * frames);
    // A mono block has a 7-byte header that holds two samples. Nine bytes leave two for four more
    // samples, hence 6, while six bytes do not complete the header and give none.
    EXPECT_EQ(read_all({ms.begin(), ms.begin() + data + block + 9}, 22050, 1).size(), frames + 6U);
    EXPECT_EQ(read_all({ms.begin(), ms.begin() + data + block + 6}, 22050, 1).size(), frames);

    // 6 is less than the header needs, so no block could be decoded.
    store_le<uint16_t>(&faulty[block_align], 6);
    store_le<uint16_t>(&faulty[frames_per_block], 0);
    EXPECT_FALSE(wavefile_open(faulty));
    faulty = ima;
    store_le<uint16_t>(&faulty[block_align], 0);
    EXPECT_FALSE(wavefile_open(faulty));
}

// The sanitizers judge.
TEST_F(SoxFiles, AnyDamageGivesASampleOrNone) {
    std::mt19937 random(1);
    for (const char* encoding : {"-e signed -b 16", "-e ms-adpcm", "-e ima-adpcm"}) {
        for (const int channels : {1, 2}) {
            const Bytes sound = make(encoding, channels, 8000);
            for (int round = 0; round < 400; ++round) {
                // Keeps at most 1000 bytes, and in one round of four at most 100, so that cuts in
                // the header are common too.
                Bytes image(sound.begin(), sound.begin() + 1 + random() % (round % 4 ? 1000 : 100));
                for (int i = 0; i < 2; ++i) {
                    // Hits the first 110 bytes, where the header fields are. The random shift
                    // makes small values frequent as well as large ones.
                    image[random() % std::min<size_t>(image.size(), 110)] = low_byte(random() >> random() % 32);
                }
                PcmSample sample;
                const int result = sound_decode_wav(sample, image, 11025);
                // The result must be 1 exactly when no sample came out, and 0 otherwise.
                ASSERT_EQ(result, sample.empty());
            }
        }
    }
}

TEST(Wav, WholeRatiosRepeatOrAverage) {
    const Bytes image = pcm_wav(22050, {100, 300, -32768, -32768});
    EXPECT_EQ(read_all(image, 44100, 1), (Samples{100, 100, 300, 300, -32768, -32768, -32768, -32768}));
    // 100 and 300 average to 200. Two samples of -32768 must stay -32768, so their sum needs more
    // than 16 bits.
    EXPECT_EQ(read_all(image, 11025, 2), (Samples{200, 200, -32768, -32768}));
}

TEST(Wav, SkipsOtherChunksAndRefusesOtherFormats) {
    const Bytes image = pcm_wav(22050, {1, 2});
    Bytes listed = image;
    // Offset 36 is where the data chunk begins. The new chunk has an odd length and no padding
    // byte, and the data must be found right behind it.
    listed.insert(listed.begin() + 36, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'});
    EXPECT_EQ(read_all(listed, 22050, 1), (Samples{1, 2}));

    // The form, the encoding, the channels, the rate, the block align, the bits and the data chunk's name.
    for (const auto& [offset, byte] : {std::pair{8, 0x52}, {20, 0x55}, {22, 3}, {25, 0}, {32, 4}, {34, 24}, {36, 0}}) {
        Bytes changed = image;
        changed[offset] = low_byte(byte);
        EXPECT_FALSE(wavefile_open(changed)) << offset;
    }
}

}  // namespace
}  // namespace ovx
