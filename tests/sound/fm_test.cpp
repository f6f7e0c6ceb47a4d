/*
 * Checks the FM synthesis by ear: voices are written through the chip's registers, the output is
 * recorded, and its pitch, level or spectrum is compared with a formula. The models are the
 * voice's own frequency, a calculation of the eight operator diagrams on ideal sines, and levels
 * in decibels. Within a test the steps build on one another, since the chip keeps its voice, key
 * and envelope from one recording to the next.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "support/headless/listener.h"
#include "support/sound_driver.h"

namespace ovx {
namespace {

const EmulatorSettings opn = with_board(SoundBoardType::pc9801_26k);

double decibels(double level, double reference) { return 20 * std::log10(level / reference); }

TEST(Fm, PitchFollowsTheChipsFormulaAtEveryRate) {
    const FmVoice voices[] = {{},
                              {.block = 2, .number = 618},
                              {.multiple{1, 1, 1, 0}, .block = 6, .number = 1400},
                              {.multiple{1, 1, 1, 7}, .block = 3, .number = 777}};
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::pc9801_26k, rate));
        for (const FmVoice& voice : voices) {
            first_bank.play(voice);
            // The fourth operator is the one heard here, and a multiple of 0 counts as one half:
            // the third voice sounds an octave below its base frequency.
            const double hertz = voice.hertz() * (voice.multiple[3] ? voice.multiple[3] : 0.5);
            EXPECT_NEAR(listen(machine, 300).left.pitch(), hertz, hertz / 100) << rate;
        }
    }
}

// The data sheet's diagrams, on ideal sine waves. At full level an operator turns another by four cycles.
double ideal_output(const FmVoice& voice, double angle) {
    // A step of total level is 0.75 dB, and level 0 already lies one step below full scale. Level
    // 34 is 35 * 0.75 = 26.25 dB down, a factor of 0.049, so it turns the next operator by 0.049 *
    // 8 pi = 1.2 radians. Feedback is not modelled, so the voice must not use it.
    const auto op = [&](int n, double input = 0) {
        const double level = std::pow(10, -0.75 * (voice.total_level[n - 1] + 1) / 20);
        return level * std::sin(voice.multiple[n - 1] * angle + 8 * std::numbers::pi * input);
    };
    switch (voice.algorithm) {
        case 0: return op(4, op(3, op(2, op(1))));
        case 1: return op(4, op(3, op(1) + op(2)));
        case 2: return op(4, op(1) + op(3, op(2)));
        case 3: return op(4, op(2, op(1)) + op(3));
        case 4: return op(2, op(1)) + op(4, op(3));
        case 5: return op(2, op(1)) + op(3, op(1)) + op(4, op(1));
        case 6: return op(2, op(1)) + op(3) + op(4);
        default: return op(1) + op(2) + op(3) + op(4);
    }
}

TEST(Fm, EveryAlgorithmHasTheSpectrumOfItsDiagram) {
    constexpr double full_scale = 10240;  // of one operator, at the default volume
    for (int algorithm = 0; algorithm < 8; ++algorithm) {
        TestMachine machine(opn);
        const FmVoice voice{.algorithm = algorithm, .total_level{34, 36, 32, 30}, .multiple{1, 3, 2, 5}, .block = 3};
        first_bank.play(voice);
        const Track heard = listen(machine, 40).left;

        Track ideal{heard.rate, {}};
        for (size_t i = 0; i < heard.samples.size(); ++i) {
            const double angle = 2 * std::numbers::pi * voice.hertz() * i / heard.rate;
            // The four levels add up to about 0.22 of full scale at most, some 2200, so the cast
            // cannot overflow even where all operators are heard.
            ideal.samples.push_back(static_cast<int16_t>(full_scale * ideal_output(voice, angle)));
        }
        // All the multiples are whole numbers, so each partial that the modulation makes falls on
        // a harmonic of the voice.
        for (int harmonic = 1; harmonic <= 10; ++harmonic) {
            const double hertz = harmonic * voice.hertz();
            EXPECT_NEAR(heard.amplitude_at(hertz), ideal.amplitude_at(hertz), 20) << algorithm << ' ' << harmonic;
        }
    }
}

TEST(Fm, FeedbackBendsASineTowardsASaw) {
    double before = 0;
    // Feedback has to rise from 0, because each overtone is measured against the one before it:
    // more than double, plus 100.
    for (const int feedback : {0, 2, 4}) {
        TestMachine machine(opn);
        const FmVoice voice{.feedback = feedback, .total_level{0, 127, 127, 127}};
        first_bank.play(voice);
        const double overtone = listen(machine, 50).left.amplitude_at(2 * voice.hertz());
        EXPECT_TRUE(feedback ? overtone > 2 * before + 100 : overtone < 20) << feedback << " " << overtone;
        before = overtone;
    }
}

TEST(Fm, EnvelopeRisesDecaysHoldsAndReleasesAtEveryRate) {
    for (const uint16_t rate : output_rates) {
        TestMachine machine(with_board(SoundBoardType::pc9801_26k, rate));
        first_bank.play({.attack = 12, .decay = 14, .sustain_level = 4, .release = 7});
        const Track note = listen(machine, 400).left;
        EXPECT_LT(note.between(0, 5).peak(), note.peak() / 10);
        // A sustain level of 4 is four steps of 3 dB.
        EXPECT_NEAR(decibels(note.between(300, 400).peak(), note.peak()), -12, 1);

        // A key that is already down does not start again.
        first_bank.write(0x28, 0xF0);
        EXPECT_NEAR(listen(machine, 100).left.peak(), note.between(300, 400).peak(), 20);

        // Rate 32 falls through its 96 dB in about 0.7 seconds.
        first_bank.write(0x28, 0x00);
        const Track tail = listen(machine, 800).left;
        // In 100 ms that rate falls 100 / 700 of 96 dB, about 14. The tail starts 12 dB down
        // already, so it is silent well before 700 ms.
        EXPECT_NEAR(decibels(tail.between(100, 110).peak(), tail.between(0, 10).peak()), -14, 2) << rate;
        EXPECT_TRUE(tail.between(700, 800).is_silent());
    }
}

TEST(Fm, SustainFadesUnlessHeldAndAReleaseCanBeCutShort) {
    TestMachine machine(opn);
    first_bank.play({.decay = 31, .sustain = 20, .release = 0});
    EXPECT_TRUE(listen(machine, 300).left.between(250, 300).is_silent());

    // 0x0B in the envelope shape register makes the level hold at the top after its fall, where
    // the same decay and sustain rates had faded to silence. The key must be let go first to start
    // again.
    first_bank.write({{0x28, 0x00}, {0x9C, 0x0B}, {0x28, 0xF0}});
    EXPECT_GT(listen(machine, 300).left.between(250, 300).peak(), 9000);

    first_bank.write({{0x28, 0x00}, {0x4C, 8}});
    // 9393 is the peak at total level 0: 10240 less 0.75 dB. Eight steps more are 6 dB, and
    // release 0 is too slow to matter within 20 ms.
    EXPECT_NEAR(decibels(listen(machine, 20).left.between(1, 20).peak(), 9393), -6, 0.3);
    first_bank.write(0x8C, 0xFF);
    EXPECT_TRUE(listen(machine, 20).left.between(1, 20).is_silent());
}

TEST(Fm, BlockWaitsForItsFrequencyAndDetuneShiftsIt) {
    TestMachine machine(opn);
    const FmVoice voice;
    first_bank.play(voice);
    // The high byte with the new block is only stored. The write to 0xA0 puts both into force, and
    // the pitch then doubles as the block goes from 4 to 5.
    first_bank.write(0xA4, 5 << 3 | voice.number >> 8);
    EXPECT_NEAR(listen(machine, 100).left.pitch(), voice.hertz(), 4);
    first_bank.write(0xA0, voice.number);
    const double plain = listen(machine, 1000).left.pitch();
    EXPECT_NEAR(plain, 2 * voice.hertz(), 8);

    // 13 steps of 0.053 Hz at this key.
    for (const auto& [detune, shift] : {std::pair{3, 0.7}, {7, -0.7}}) {
        first_bank.write(0x3C, detune << 4 | 1);
        EXPECT_NEAR(listen(machine, 1000).left.pitch() - plain, shift, 0.15);
    }
}

TEST(Fm, SpecialModeGivesEachOperatorOfTheThirdChannelItsOwnPitch) {
    const FmVoice voice{.total_level{0, 0, 0, 0}};
    for (const int mode : {0x00, 0x40}) {
        TestMachine machine(opn);
        first_bank.write(0x27, mode);
        first_bank.load_voice(2, voice);
        // Each high byte precedes its low one, which completes the pair. 0x22 is block 4 with
        // number 0x200 for the first operator; the fourth keeps the channel's own number.
        first_bank.write({{0xAD, 0x22}, {0xA9, 0}, {0xAE, 0x23}, {0xAA, 0}, {0xAC, 0x25}, {0xA8, 0}});

        const int own_numbers[] = {0x200, 0x300, 0x500, voice.number};
        for (const int op : {0, 1, 2, 3}) {
            // Keying one operator lets go of the others, and the first 50 ms are left out below
            // while the last one dies away.
            first_bank.write(0x28, 0x10 << op | 2);
            const double hertz = FmVoice{.number = mode ? own_numbers[op] : voice.number}.hertz();
            EXPECT_NEAR(listen(machine, 200).left.between(50, 200).pitch(), hertz, hertz / 100) << op;
        }
    }
}

}  // namespace
}  // namespace ovx
