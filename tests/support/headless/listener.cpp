/*
 * Records what the emulated machine plays and measures the recording. listen_while() lets time
 * pass in small steps until the sound stream holds a block, takes it, and splits the frames into a
 * left and a right track. The Track methods then work on the samples alone, without the machine.
 * listen() and listen_to_guest() differ only in how a step passes time.
 */
#include "support/headless/listener.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

namespace ovx {

Track Track::between(double from_ms, double to_ms) const {
    const auto at = [&](double ms) {
        // Times past the end are cut to it. At 44100 Hz, 10 ms is sample 441. The start must not
        // be negative or later than the end.
        return samples.begin() +
               static_cast<ptrdiff_t>(std::min(samples.size(), static_cast<size_t>(ms * rate / 1000)));
    };
    return {rate, {at(from_ms), at(to_ms)}};
}

int Track::peak() const {
    int peak = 0;
    for (const int sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

// Needs at least one sample, as does rms(), since both divide by the count.
double Track::mean() const { return std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size(); }

double Track::rms() const {
    const double centre = mean();
    double sum = 0;
    for (const int sample : samples) sum += (sample - centre) * (sample - centre);
    return std::sqrt(sum / samples.size());
}

double Track::pitch() const {
    // A rise counts only after the wave has been a margin below the mean and then gets a margin
    // above it, so ripple around the mean adds no false cycles.
    const double centre = mean(), margin = rms() / 4;
    std::vector<size_t> rises;
    bool low = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < centre - margin) low = true;
        if (samples[i] > centre + margin && std::exchange(low, false)) rises.push_back(i);
    }
    // N rises enclose N - 1 cycles: rises at samples 100, 200 and 300 at 44100 Hz give 2 * 44100 /
    // 200 = 441 Hz.
    return rises.size() < 2 ? 0 : (rises.size() - 1.0) * rate / (rises.back() - rises.front());
}

// Both the tone and the Hann window are phasors turned by a fixed step at each sample, so that the sum needs no
// trigonometry per sample: that is what makes it bearable on a processor without floating point.
double Track::amplitude_at(double hertz) const {
    constexpr double turn = 2 * std::numbers::pi;
    struct Phasor {
        double re = 1, im = 0;
        // Both parts are computed from the old values before the assignment; setting `re` first
        // would spoil `im`.
        void turn_by(const Phasor& step) { *this = {re * step.re - im * step.im, re * step.im + im * step.re}; }
    };
    const auto step_of = [](double angle) { return Phasor{std::cos(angle), std::sin(angle)}; };
    // The window's phasor makes exactly one turn over the track, so the weight starts and ends
    // near 0.
    const Phasor tone_step = step_of(turn * hertz / rate), window_step = step_of(turn / samples.size());
    Phasor tone, window;
    double re = 0, im = 0;
    for (const int16_t sample : samples) {
        // This is twice the Hann window and averages 1. A sine of amplitude A therefore sums to
        // about A * n / 2, which the factor 2 / n at the end turns back into A.
        const double weighted = sample * (1 - window.re);
        re += weighted * tone.re;
        im += weighted * tone.im;
        tone.turn_by(tone_step);
        window.turn_by(window_step);
    }
    return 2 * std::hypot(re, im) / samples.size();
}

std::vector<WaveFrame> pull_block() {
    // Starts out as silence, which is what remains when the stream gives no buffer.
    std::vector<WaveFrame> block(sound_stream.block);
    if (const MixFrame* mix = sound_lock_buffer()) {
        sound_clip_to_s16(block, mix);
        sound_unlock_buffer(mix);
    }
    return block;
}

Recording listen_while(int milliseconds, const std::function<void()>& step) {
    const uint32_t rate = sound_stream.rate;
    const size_t wanted = size_t{rate} * milliseconds / 1000;
    Recording heard{{rate, {}}, {rate, {}}};
    // Without an open stream no block would ever fill, and the loop below would not end.
    if (!sound_stream.block) return heard;

    // Renders up to the present first, so that the sound of time already past is dropped with the
    // rest.
    sound_sync();
    sound_stream.filled = 0;
    while (heard.left.samples.size() < wanted) {
        // The end is read from the buffer as it lies, since a top-up would move the sources ahead of the machine.
        const size_t needed = std::min<size_t>(sound_stream.block, wanted - heard.left.samples.size());
        while (sound_stream.filled < needed) {
            step();
            sound_sync();
        }
        // Short only in the last round: one second at 44100 Hz in blocks of 5512 is 8 blocks and 4
        // frames.
        std::vector<WaveFrame> block(needed);
        if (sound_stream.filled >= sound_stream.block) {
            block = pull_block();
        } else {
            sound_clip_to_s16(block, sound_stream.buffer.get());
        }
        for (size_t i = 0; i < needed; ++i) {
            heard.left.samples.push_back(block[i].left);
            heard.right.samples.push_back(block[i].right);
        }
    }
    return heard;
}

Recording listen(TestMachine& machine, int milliseconds) {
    return listen_while(milliseconds, [&] { machine.pass_ms(1); });
}

Recording listen_to_guest(TestMachine& machine, int milliseconds) {
    return listen_while(milliseconds, [&] { machine.run_frames(1); });
}

}  // namespace ovx
