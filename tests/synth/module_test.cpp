/*
 * Writes a timidity.cfg and small patch files into a temporary folder, creates a synth module from
 * them, and checks the definitions it read and the layers it converted. The fixture's `configure`
 * is the common path: it writes the text, replaces `module` and loads the instruments, and `load`
 * builds on it for a single patch at tone 0. What these two return refers into `module`, so it
 * holds good until the next call of either. An instrument that cannot be loaded shows as an empty
 * entry in its table.
 */
#include "synth/module.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/host_path.h"
#include "support/patch_file.h"
#include "support/temp_folder.h"

namespace ovx {
namespace {

using Samples = std::vector<int16_t>;
using namespace layer_mode;

class SynthLoading : public testing::Test {
protected:
    // timidity.cfg is written next to the path given here and is looked up from there, so this has
    // to come before the first `configure`.
    SynthLoading() { hostfile_set_program_folder(folder.path("ovx").c_str()); }

    SynthModule& configure(const std::string& text, uint32_t rate = 22050) {
        folder.write("timidity.cfg", text);
        module = synthmod_create(rate);
        synthmod_load_all(*module);
        return *module;
    }

    const SynthLayer& load(const PatchSample& sample, const std::string& options = "") {
        folder.write("p.pat", patch_file({sample}));
        return configure("bank 0\n0 p " + options).tones[0].value().layers[0];
    }

    static Samples samples_of(const SynthLayer& layer) {
        // Lengths and loop points count in 4096ths of a sample: 3 samples have a length of 12288.
        return {layer.data.begin(), layer.data.begin() + layer.length / 4096};
    }

    TempFolder folder;
    ScopedSynthModule module;
};

TEST_F(SynthLoading, NeedsAConfiguration) { EXPECT_FALSE(synthmod_create(22050)); }

TEST_F(SynthLoading, ReadsDefinitions) {
    const SynthConfig& config = configure(R"(9 before-any-bank
        BANK 0
        0 first amp=1 note=3
        0 again#comment amp=1
        #1 comment
        2 "a #b" AMP=500 pan=-100 note=128 strip=tail
        3 x amp=-5 pan=0 note=60 noise
        4 x pan=150
        128 x
        bank 1
        5 other-bank
        bank none
        6 still-other-bank
        drumset 0
        35 kick pan=Right
        36 kick keep=loop keep=env)")
                                    .config;
    const auto& tones = config.tones;
    // 128 entries less tones 0, 2, 3 and 4. The lines before any bank, in bank 1, after `bank
    // none` and for tone 128 leave nothing here.
    EXPECT_EQ(std::ranges::count(tones, "", &SynthDefinition::patch_name), 124);
    // The later line replaces the earlier one whole, so note=3 is gone too, and its own amp stands
    // behind the comment sign.
    EXPECT_TRUE(tones[0].patch_name == "again" && !tones[0].amp_percent && !tones[0].note);
    // Quotes protect the # inside a name. An amp of 500 is cut to 400. Pan goes from -100..100 to
    // 0..127, with 0 landing on 64.
    EXPECT_TRUE(tones[2].patch_name == "a #b" && tones[2].amp_percent == 400 && tones[2].pan == 0);
    // A note of 128 is dropped, not cut to 127.
    EXPECT_TRUE(!tones[2].note && tones[2].strip_tail);
    EXPECT_TRUE(tones[3].amp_percent == 0 && tones[3].pan == 64 && tones[3].note == 60);
    EXPECT_EQ(tones[4].pan, 127);

    using Envelope = SynthDefinition::Envelope;
    const SynthDefinition &plain = config.drums[35], &kept = config.drums[36];
    // A drum without a note gets its own number, and it loses its loop and envelope unless `keep`
    // asks for them.
    EXPECT_TRUE(plain.note == 35 && plain.pan == 127 && plain.strip_loop && plain.envelope == Envelope::strip);
    EXPECT_TRUE(!kept.strip_loop && kept.envelope == Envelope::keep);
}

TEST_F(SynthLoading, SearchesTheNewestFolderFirst) {
    folder.write("p.pat", patch_file({{{1}}}));
    folder.write("old/p.pat", patch_file({{{2}}}));
    folder.write("new/p.pat", patch_file({{{3}}}));
    folder.write("old/sub/q.pat", patch_file({{{4}}}));
    folder.write("old/more.cfg", "bank 0\n1 sub/q.wav\n2 sub\\Q\n3 missing");
    // `new` is named after `old`, so tone 0 comes from `new`. The absent none.cfg does not stop
    // more.cfg, which is found in `old`.
    configure("dir " + folder.host_path("old") + " ${BASEDIR}\\new\nsource none.cfg more.cfg\nbank 0\n0 p");
    EXPECT_EQ(module->tones[0].value().layers[0].data[0], 3);
    // The file is sub/q.pat, although the definition says .wav. Tone 2 reaches it through a
    // backslash and a capital letter.
    EXPECT_EQ(module->tones[1].value().layers[0].data[0], 4);
    // The low byte picks the tone; the 5 above it makes no difference.
    EXPECT_EQ(synthmod_load_tone(*module, 5 << 8 | 2), 0);
    EXPECT_EQ(synthmod_load_tone(*module, 3), -1);
    EXPECT_EQ(synthmod_load_drum(*module, 0), -1);
}

TEST_F(SynthLoading, SourcingInCirclesEnds) {
    folder.write("last.cfg", "bank 0\n1 last");
    configure("source timidity.cfg timidity.cfg TIMIDITY.CFG last.cfg");
    EXPECT_EQ(module->config.tones[1].patch_name, "last");

    // Each of these names is new to the reader, and the same file to the system.
    std::string disguises = "source";
    // Gives 15 names. If names alone were compared along the chain of open files, they could nest
    // in any order, up to 15 factorial of them.
    for (std::string name = "timidity.cfg"; name.size() < 42; name.insert(0, "./")) disguises += " ./" + name;
    configure(disguises + "\nbank 0\n0 own");
    EXPECT_EQ(module->config.tones[0].patch_name, "own");
}

TEST_F(SynthLoading, ASourcedFileGoesOnInTheTableThatIsChosen) {
    folder.write("tones.cfg", "1 one\ndrumset 0");
    // The sourced file puts tone 1 into the bank chosen out here, and its `drumset 0` still holds
    // after it ends, so 35 is a drum.
    const SynthConfig& config = configure("bank 0\nsource tones.cfg\n35 kick").config;
    EXPECT_EQ(config.tones[1].patch_name, "one");
    EXPECT_EQ(config.drums[35].patch_name, "kick");
    EXPECT_EQ(config.tones[35].patch_name, "");
}

TEST_F(SynthLoading, RefusesDamagedPatches) {
    constexpr size_t sample = 239;
    void (*const damages[])(Bytes&) = {
        [](Bytes& f) { f[9] = '2'; },
        [](Bytes& f) { f[20] = '3'; },
        [](Bytes& f) { f[82] = 2; },
        [](Bytes& f) { f[151] = 2; },
        [](Bytes& f) { f[198] = 0; },
        [](Bytes& f) { f[198] = 2; },
        [](Bytes& f) { f.pop_back(); },
        [](Bytes& f) { store_le<uint32_t>(&f[sample + 8], 0); },
        [](Bytes& f) { store_le<uint32_t>(&f[sample + 8], 0xFFFFFFFF); },
        [](Bytes& f) { store_le<uint16_t>(&f[sample + 20], 0); },
        [](Bytes& f) { store_le<uint32_t>(&f[sample + 30], 0); },
    };
    // Each damage gets a fresh, valid file, so that one refusal cannot hide behind another.
    for (const auto& damage : damages) {
        Bytes file = patch_file({looped_sine()});
        damage(file);
        folder.write("p.pat", file);
        EXPECT_FALSE(configure("bank 0\n0 p").tones[0]) << &damage - damages;
    }
}

TEST_F(SynthLoading, ConvertsSamples) {
    // A signed byte fills both halves of the result (0x01 gives 0x0101, or 257), and unsigned data
    // has its top bit flipped. strip=tail cuts at the loop end. A fixed note resamples while
    // loading: an octave up averages pairs, with silence after the last (80 gives 40), and an
    // octave down doubles each sample. From 14700 to 22050 there are 1.5 results for each sample,
    // so 3 become 4.5, rounded up to 5, and the 150 lies half in 100 and half in 200.
    const struct {
        PatchSample sample;
        const char* options;
        Samples result;
    } cases[] = {
        {{{0x01, 0x80, 0x7F}, 0}, "", {257, -32640, 32639}},
        {{{0x00, 0x80, 0xFF}, is_unsigned}, "", {-32768, 128, 32767}},
        {{{0, -32768}, sixteen_bit | is_unsigned}, "", {-32768, 0}},
        {{{1, 2, 3}, sixteen_bit | reverse, 0, 1}, "", {3, 2, 1}},
        {{{1, 2, 3}, sixteen_bit | loop, 0, 2}, "strip=tail", {1, 2}},
        {{{10, 20, 30, 50, 80}}, "note=81", {15, 40, 40}},  // an octave above the root
        {{{10, 20}}, "note=57", {10, 10, 20, 20}},
        {{.data = {100, 200, 300}, .rate = 14700}, "note=69", {100, 150, 200, 300, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(samples_of(load(c.sample, c.options)), c.result);

    // Without an amp the peak decides: half of full scale gives 256, and the faintest sample stops
    // at 512. A given amp takes its place, with 128 for 100 percent.
    EXPECT_EQ(load({{-16384}}).amplitude, 256);
    EXPECT_EQ(load({{1}}).amplitude, 512);
    EXPECT_EQ(load({{1}}, "amp=50").amplitude, 64);
    // Reversing mirrors the loop as well: an end at 1 of 3 samples becomes a start at 2.
    EXPECT_EQ(load({{1, 2, 3}, sixteen_bit | reverse, 0, 1}).loop_start, 2 * 4096);
}

TEST_F(SynthLoading, KeepsOnlyLoopsAndEnvelopesThatMakeSense) {
    // A loop must have a positive length and lie within the 3 samples. An envelope goes if its
    // last offset is 100 or more, if its rates are 0x3F, or if no loop is left, unless keep=env
    // holds it.
    const struct {
        uint8_t modes;
        uint32_t loop_start, loop_end;
        uint8_t rate, last_offset;
        const char* options;
        int kept;
    } cases[] = {
        {loop | envelope, 0, 2, 1, 99, "", loop | envelope},
        {loop | envelope, 0, 2, 1, 100, "", loop},
        {loop | envelope, 0, 2, 0x3F, 0, "", loop},
        {loop | envelope, 0, 2, 1, 0, "strip=env", loop},
        {loop | envelope, 0, 2, 1, 0, "strip=loop", 0},
        {sustain | envelope, 0, 2, 1, 0, "", 0},
        {envelope, 0, 2, 1, 0, "keep=env", envelope},
        {loop, 1, 1, 1, 0, "", 0},
        {loop, 2, 1, 1, 0, "", 0},
        {loop, 7, 0xFFFFFFFF, 1, 0, "", 0},
    };
    for (const auto& c : cases) {
        PatchSample sample{{1, 2, 3}, c.modes, c.loop_start, c.loop_end};
        sample.envelope_rates.fill(c.rate);
        sample.envelope_offsets[5] = c.last_offset;
        EXPECT_EQ(load(sample, c.options).modes & (loop | envelope), c.kept) << &c - cases;
    }
}

TEST_F(SynthLoading, LoadsAllOfFreepats) {
    if (!std::filesystem::exists(freepats_config)) GTEST_SKIP() << "freepats is not installed";
    configure("source " + freepats_config, 44100);
    const auto loaded = [](const SynthInstruments& table) {
        return 128 - std::ranges::count(table, false, [](auto& i) { return i.has_value(); });
    };
    // Tones and drums together come to 128, so some entries stay empty in the two tables.
    EXPECT_EQ(loaded(module->tones) + loaded(module->drums), 128);
}

}  // namespace
}  // namespace ovx
