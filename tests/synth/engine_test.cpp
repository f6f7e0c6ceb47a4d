/*
 * Checks the synthesizer by the samples it renders from patches made for the purpose. A test
 * writes a patch and a configuration into a temporary folder, loads them into a module, builds an
 * engine on it, sends MIDI messages and compares the frames that come out. Most patches hold one
 * constant value, so that a level tells how many notes sound and how loud; others have distinct
 * samples or a sine, where the position or the pitch matters. Tables of cases share one engine
 * where a reset between them is enough, and a failure names the index of its case.
 */
#include "synth/engine.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "common/host_path.h"
#include "support/headless/listener.h"
#include "support/patch_file.h"
#include "support/temp_folder.h"

namespace ovx {
namespace {

using Wave = std::vector<int32_t>;
using Messages = std::vector<std::array<uint8_t, 3>>;
using namespace layer_mode;

constexpr uint32_t rate = 22050;

// At this level the gain is at its limit, just under unity, so a layer's samples come out less one.
const Messages full_level = {{0xB0, 7, 127}};
constexpr const char* loudest = "amp=400";

// Three equal samples with a loop over them give the same value at any pitch and position, so the
// level depends on gain alone.
PatchSample steady(int16_t value) { return {{value, value, value}, sixteen_bit | loop, 0, 2}; }

// Rises to the top in about 64 steps, and falls as fast after its release.
PatchSample steady_with_envelope() {
    // The first three stages aim at 255 and the last three, which follow the release, at 0, all at
    // one rate.
    PatchSample sample = steady(8192);
    sample.modes |= envelope;
    sample.envelope_rates.fill(0x80 | 46);
    sample.envelope_offsets = {255, 255, 255, 0, 0, 0};
    return sample;
}

// Puts the address and data into a GS data set message. The checksum's place holds 0 whatever the
// data, so the cases that expect an effect need an engine that does not check it.
Bytes gs(Bytes address_and_data, uint8_t device = 0x10) {
    address_and_data.insert(address_and_data.begin(), {0xF0, 0x41, device, 0x42, 0x12});
    address_and_data.insert(address_and_data.end(), {0x00, 0xF7});
    return address_and_data;
}

// How far the strongest frequency within three semitones of `hertz` lies from it.
int cents_from(double hertz, const Track& track) {
    std::vector<double> amplitudes;
    for (int cents = -300; cents <= 300; cents += 5) {
        amplitudes.push_back(track.amplitude_at(hertz * std::exp2(cents / 1200.0)));
    }
    // The index counts steps of 5 cents from -300, so 60 stands for 0. Of equal amplitudes the
    // lowest frequency wins.
    return static_cast<int>(std::ranges::max_element(amplitudes) - amplitudes.begin()) * 5 - 300;
}

class Synth : public testing::Test {
protected:
    // Names a program file in the test's folder, so that timidity.cfg and the patches are looked
    // for there. It has to come before the first configure.
    Synth() { hostfile_set_program_folder(folder.path("ovx").c_str()); }

    void configure(const std::string& text) {
        folder.write("timidity.cfg", text);
        module = synthmod_create(rate);
        synthmod_load_all(*module);
        engine = synth_create(*module, 512);
    }

    // The patch is program 0, and also drum 69, which is hard left.
    void use(const std::vector<PatchSample>& samples, const std::string& options = "amp=100") {
        // Each call builds a new module and engine, so a test can go through several patches
        // without a reset.
        folder.write("p.pat", patch_file(samples));
        configure("bank 0\n0 p " + options + "\ndrumset 0\n69 p pan=left " + options);
    }

    void send(const Messages& messages) {
        // Bytes left out of a message are 0: {0x80, 60} is a note off with velocity 0.
        for (const auto& m : messages) synth_short_message(*engine, midi::pack(m[0], m[1], m[2]));
    }

    std::vector<SynthFrame> frames(size_t count) {
        // The frames start at zero, so what they hold afterwards is the engine's sound alone.
        std::vector<SynthFrame> mix(count);
        synth_render_mix(*engine, std::span(mix));
        return mix;
    }

    Wave left(size_t count) {
        Wave wave;
        for (const SynthFrame& frame : frames(count)) wave.push_back(frame.left);
        return wave;
    }

    Track track(size_t count) {
        const Wave wave = left(count);
        return {rate, {wave.begin(), wave.end()}};
    }

    // Once any cut voice has faded.
    int32_t level() { return left(32).back(); }
    bool is_silent() { return synth_render(*engine, 1).empty(); }

    // Members go in reverse order: the engine first, then the module it was built on, and the
    // folder last.
    TempFolder folder;
    ScopedSynthModule module;
    ScopedSynthEngine engine;
};

// Note 69 takes one sample a step and note 57 half a one, which gives 15 between 10 and 20. The
// loop's end at position 3 is itself played, and only position 4 wraps, to 2: hence 40 and then
// 30. In a loop that runs both ways the voice turns back there, and a release sends it forward
// again, through 40 and on to the end of the data.
TEST_F(Synth, WalksThroughLoops) {
    const struct {
        uint8_t modes, note;
        Wave held, released;
    } cases[] = {
        {0, 69, {10, 20, 30, 40, 50, 60}, {0}},
        {0, 57, {10, 15, 20, 25}, {30, 35}},
        {loop, 69, {10, 20, 30, 40, 30, 40, 30}, {40, 50, 60, 0}},
        {loop | bidirectional, 69, {10, 20, 30, 40, 30, 20, 30, 40}, {30, 40, 50, 60, 0}},
        {loop | bidirectional, 81, {10, 30, 30, 30}, {30, 50, 0}},
        {loop, 105, {10, 30, 30, 30}, {30, 0}},  // eight samples a step, in a loop of two
        {loop | bidirectional, 105, {10, 30, 30, 30}, {30, 0}},
    };
    for (const auto& c : cases) {
        use({{{11, 21, 31, 41, 51, 61}, static_cast<uint8_t>(sixteen_bit | c.modes), 1, 3}}, loudest);
        send(full_level);
        send({{0x90, c.note, 127}});
        EXPECT_EQ(left(c.held.size()), c.held) << &c - cases;
        send({{0x80, c.note}});
        EXPECT_EQ(left(c.released.size()), c.released) << &c - cases;
        left(20);
        EXPECT_TRUE(is_silent());
    }
}

// The patch has a loop, but the drum runs through it to the end and stops without a note off. The
// bend on its channel has no effect either, or the values would not stay whole samples.
TEST_F(Synth, PlaysADrumOnceAtItsOwnPan) {
    use({{{11, 21, 31}, sixteen_bit | loop, 0, 2}}, loudest);
    send({{0x99, 69, 127}, {0xE9, 0, 0}});
    EXPECT_EQ(frames(1)[0].right, 0);
    EXPECT_EQ(left(4), (Wave{20, 30, 0, 0}));
    EXPECT_TRUE(is_silent());
}

// A bend of 0x60 in the high byte is (0x60 * 128 - 8192) / 8192 = half the range. After a range of
// 30 it gives 12 semitones, as the range stops at 24. With another parameter selected by
// controller 100, the data entry leaves the range at 2, and the same bend gives 1.
TEST_F(Synth, BendsByItsRange) {
    const struct {
        Messages messages;
        double semitones;
    } cases[] = {
        {{}, 0},
        {{{0xE0, 0, 0}}, -2},
        {{{0xE0, 0, 0x50}}, 0.5},
        {{{0xB0, 6, 30}, {0xE0, 0, 0x60}}, 12},
        {{{0xB0, 100, 1}, {0xB0, 6, 12}, {0xE0, 0, 0x60}}, 1},
        {{{0xE1, 0, 0}}, 0},
        {{{0xE0, 0, 0}, {0xB0, 121, 0}}, 0},  // the reset of the controllers centres the bend of a held note
    };
    use({looped_sine()});
    for (const auto& c : cases) {
        synth_reset(*engine);
        send({{0x90, 69, 100}});
        send(c.messages);
        EXPECT_NEAR(track(4096).pitch(), 441 * std::exp2(c.semitones / 12), 0.5);
    }
}

// Volume, expression and pressure act on a note that already sounds, while pan counts for notes
// started after it. Pan 31 leaves the right side (31 + 1) / 64 = 500 and pan 111 leaves the left
// (127 - 111) / 64 = 250, but 4 and 123 already silence the far side. Volume 45 is half of the
// fresh 90, and 32 of 127 is 252.
TEST_F(Synth, ScalesAndPans) {
    // In thousandths of the level of a note at full velocity on a fresh channel.
    const struct {
        Messages before, after;
        int left, right;
    } cases[] = {
        {{{0xB0, 10, 4}}, {}, 1000, 0},
        {{{0xB0, 10, 123}}, {}, 0, 1000},
        {{{0xB0, 10, 31}}, {}, 1000, 500},
        {{{0xB0, 10, 111}}, {}, 250, 1000},
        {{}, {{0xB0, 10, 0}}, 1000, 1000},
        {{}, {{0xB0, 7, 45}}, 500, 500},
        {{}, {{0xB0, 11, 32}}, 252, 252},
        {{}, {{0xA0, 60, 32}}, 252, 252},
        {{}, {{0xA0, 61, 32}}, 1000, 1000},
        {{}, {{0xD0, 32}}, 252, 252},
        {{}, {{0xB1, 7, 0}}, 1000, 1000},
        {{{0xC0, 1}}, {}, 0, 0},
        {{{0xB0, 7, 0}, {0xB0, 121}}, {}, 1000, 1000},
    };
    use({steady(8192)});
    constexpr double fresh = 4096.0 * (90 / 128.0) * (127 / 128.0) * (127 / 128.0) * (127 / 128.0);
    for (const auto& c : cases) {
        synth_reset(*engine);
        send(c.before);
        send({{0x90, 60, 127}});
        send(c.after);
        const SynthFrame frame = frames(1)[0];
        EXPECT_NEAR(1000 * frame.left / fresh, c.left, 2) << &c - cases;
        EXPECT_NEAR(1000 * frame.right / fresh, c.right, 2) << &c - cases;
    }
}

// Notes 60 and 64 are equally loud, so the level divided by that of one note counts those left. A
// repeated key replaces its own voice and leaves 2. The pedal keeps a released note until it is
// lifted or the controllers are reset, but controller 123 ends the notes in spite of it.
TEST_F(Synth, EndsNotesAsTheirKeysAndPedalSay) {
    const struct {
        Messages messages;
        int notes_left;
    } cases[] = {
        {{{0x80, 60}}, 1},
        {{{60, 0}}, 1},  // running status, and velocity 0
        {{{0x81, 60}}, 2},
        {{{0x90, 60, 127}}, 2},
        {{{0xB0, 126}, {0x90, 70, 127}}, 1},
        {{{0xB0, 64, 127}, {0x80, 60}}, 2},
        {{{0xB0, 64, 127}, {0x80, 60}, {0xB0, 64, 0}}, 1},
        {{{0xB0, 64, 127}, {0x80, 60}, {0xB0, 121}}, 1},
        {{{0xB0, 64, 127}, {0x80, 60}, {0xB0, 123}}, 0},
        {{{0xB0, 120}}, 0},
    };
    use({steady(8192)});
    for (const auto& c : cases) {
        synth_reset(*engine);
        send({{0x90, 60, 127}});
        const int32_t one = level();
        send({{0x90, 64, 127}});
        send(c.messages);
        EXPECT_EQ(level(), c.notes_left * one) << &c - cases;
    }
}

TEST_F(Synth, ACutVoiceFadesWithinTwentySamples) {
    use({steady_with_envelope()});
    send({{0x90, 60, 127}});
    // The rise takes about 65 * 22 = 1430 samples, so after 2000 the note is at its top. The fade
    // then goes down by a twentieth a sample, from 19/20 at the first to 0 at the twentieth.
    const int32_t full = left(2000).back();
    send({{0xB0, 120}});
    const Wave fade = left(30);
    for (int i = 0; i < 30; ++i) EXPECT_NEAR(fade[i], full * std::max(19 - i, 0) / 20.0, 1);
    EXPECT_TRUE(is_silent());
}

TEST_F(Synth, TheEnvelopeRisesHoldsAndFallsInAnyBlocks) {
    use({steady_with_envelope()});
    // The block must divide 2100, or the parts for key down and key up would be longer than that
    // and the indices below would not fit. 7 does, in 300 blocks.
    const auto play = [&](size_t block) {
        Wave wave;
        for (const uint8_t status : {0x90, 0x80}) {
            send({{status, 60, 127}});
            for (size_t done = 0; done < 2100; done += block) std::ranges::copy(left(block), std::back_inserter(wave));
        }
        return wave;
    };
    const Wave wave = play(2100);
    // 255 x 65536 in steps of 46 x 8 x 2 x 352 takes 65 steps of 22 samples, and spans four doublings.
    const int32_t top = wave[2099];
    // Four doublings lead from a sixteenth to the top, so halfway, at step 32, two are done and
    // the level is a quarter. The fall passes the same quarter at its own step 32.
    EXPECT_NEAR(wave[0], top / 16.0, 10);
    EXPECT_NEAR(wave[32 * 22], top / 4.0, 30);
    EXPECT_LT(wave[62 * 22], top);
    EXPECT_EQ(wave[64 * 22], top);
    EXPECT_NEAR(wave[2100 + 32 * 22], top / 4.0, 30);
    EXPECT_GT(wave[2100 + 64 * 22], 0);
    EXPECT_EQ(wave[2100 + 65 * 22], 0);
    EXPECT_TRUE(is_silent());
    EXPECT_EQ(play(7), wave);
}

TEST_F(Synth, StealsTheQuietestVoiceWhoseKeyIsUp) {
    use({steady(8192)});
    const auto sounding = [&](uint8_t note) {
        return std::ranges::count(engine->voices, note, &SynthVoice::note) == 1;
    };
    // The velocities fall from 99 to 75. The first 24 notes fill the voices, and the 25th is
    // dropped, because no key is up to give one away.
    for (uint8_t note = 1; note <= 25; ++note) send({{0x90, note, static_cast<uint8_t>(100 - note)}});
    EXPECT_FALSE(sounding(25));
    // The pedal keeps 3, 9 and 5 sounding with their keys up, at velocities 97, 91 and 95. Note 26
    // takes the voice of 9, the quietest of these; 24 is quieter still at 76, but its key is down.
    send({{0xB0, 64, 127}, {0x80, 3}, {0x80, 9}, {0x80, 5}, {0x90, 26, 100}});
    EXPECT_TRUE(sounding(26) && sounding(3) && sounding(5) && sounding(24) && !sounding(9));
}

// Note 66, at 370 Hz, lies in the low layer's range of 100 to 400 Hz and gets it, though the root
// of 440 Hz is nearer. Notes 20 and 90, at 26 and 1480 Hz, lie in neither range and get the layer
// with the nearer root. Each sample comes out less one.
TEST_F(Synth, ChoosesTheLayerByPitch) {
    PatchSample low = steady(101), high = steady(201);
    low.root = 110000, low.low = 100000, low.high = 400000;
    high.root = 440000, high.low = 400000, high.high = 500000;
    use({high, low}, loudest);
    for (const auto& [note, value] : {std::pair<uint8_t, int>{20, 100}, {66, 100}, {69, 200}, {90, 200}}) {
        send({{0xB0, 120}, {0x90, note, 127}});
        EXPECT_EQ(level(), value) << int{note};
    }
}

// Drum 69 is hard left, so a note that adds to the left side alone shows that its channel plays
// drums. In the address, the low digit of the second byte picks the part: 0 is channel 9 counted
// from 0, 2 is channel 1 and A is channel 10. A reset silences the earlier note at once, without a
// fade, so the first frame already holds the new one alone. A message cut short or meant for
// another device changes nothing.
TEST_F(Synth, TakesExclusiveMessages) {
    const struct {
        Bytes message;
        uint8_t channel;
        int left, right;  // in notes, with one on channel 1 from before
    } cases[] = {
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 1, 1, 1}, {{0xF0, 0x7E, 0x7F, 0x09, 0xF7}, 1, 2, 2},
        {gs({0x40, 0x00, 0x7F, 0x00}), 1, 1, 1},         {gs({0x40, 0x00, 0x7F, 0x00}, 0x11), 1, 2, 2},
        {gs({0x40, 0x00, 0x03, 0x7F, 0x00}), 1, 0, 0},  // runs on into the master volume
        {gs({0x40, 0x12, 0x15, 0x01}), 1, 2, 1},        // part 2 to drums
        {gs({0x40, 0x1A, 0x15, 0x02}), 10, 2, 1},        {gs({0x40, 0x10, 0x15, 0x00}), 9, 2, 2},
        {gs({0x40, 0x12, 0x01, 0x05}), 1, 1, 1},  // a program that has no instrument
    };
    use({steady(8192)});
    for (const auto& c : cases) {
        synth_reset(*engine);
        send({{0x90, 60, 127}});
        const int32_t one = level();
        synth_long_message(*engine, c.message);
        send({{static_cast<uint8_t>(0x90 | c.channel), 69, 127}});
        const SynthFrame frame = frames(1)[0];
        EXPECT_EQ(frame.left, c.left * one) << &c - cases;
        EXPECT_EQ(frame.right, c.right * one) << &c - cases;
    }
}

TEST_F(Synth, NoPatchOrMessageMovesAVoiceOutOfItsSamples) {
    std::mt19937 random(1);
    // The random shift makes small numbers as likely to come up as huge ones. The seed is fixed,
    // so a failing round comes back on the next run.
    const auto any = [&] { return static_cast<uint32_t>(random()) >> random() % 32; };
    for (int round = 0; round < 200; ++round) {
        // Loop points may lie far outside the 1 to 9 samples. The | 1 keeps the rate and the root
        // from being zero.
        PatchSample sample{std::vector<int16_t>(1 + random() % 9, -32768),
                           static_cast<uint8_t>(random()),
                           any() % 8,
                           any(),
                           static_cast<uint16_t>(any() | 1),
                           any() | 1};
        for (uint8_t& byte : sample.envelope_rates) byte = static_cast<uint8_t>(random());
        for (uint8_t& byte : sample.envelope_offsets) byte = static_cast<uint8_t>(random());
        use({sample}, round % 2 ? "amp=400 keep=env keep=loop" : "strip=tail");
        synth_set_master_gain(*engine, 8);
        send({{0xB0, 6, 24}, {0x99, 69, 127}});
        for (int i = 0; i < 100; ++i) {
            // Clearing the low four bits and setting bit 7 gives a status byte for channel 0,
            // where a random data byte could otherwise stand. The kind of message and the rest
            // stay random.
            synth_short_message(*engine, (random() & ~0x0F) | 0x80);
            left(random() % 40);
            for (const SynthVoice& voice : engine->voices) {
                // The position may equal the length, one past the last step, but not go beyond it.
                ASSERT_TRUE(voice.state == VoiceState::free ||
                            (voice.position >= 0 && voice.position <= voice.layer->length));
            }
        }
    }
}

TEST_F(Synth, RealInstrumentsSoundAtTheirPitch) {
    if (!std::filesystem::exists(freepats_config)) GTEST_SKIP() << "freepats is not installed";
    configure("source " + freepats_config);
    for (const uint8_t program : {0, 24, 40, 56, 71, 73}) {  // piano, guitar, violin, trumpet, clarinet, flute
        for (const uint8_t note : {57, 64, 76}) {
            synth_reset(*engine);
            send({{0xC0, program}, {0x90, note, 100}});
            // This skips the first 91 ms, so that the attack does not blur the pitch.
            left(2000);
            const Track heard = track(8192);
            const double hertz = 440 * std::exp2((note - 69) / 12.0);
            SCOPED_TRACE(testing::Message() << "program " << int{program} << ", note " << int{note});
            EXPECT_NEAR(cents_from(hertz, heard), 0, 25);
            // cents_from looks no further than three semitones away, so it cannot see a note that
            // sounds an octave too low. This comparison with half the frequency can.
            EXPECT_GT(heard.amplitude_at(hertz), 10 * heard.amplitude_at(hertz / 2));
        }
    }
}

}  // namespace
}  // namespace ovx
