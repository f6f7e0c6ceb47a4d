#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <span>

namespace ovx {

// The amplitude of the sine of that frequency in the samples, seen through a Hann window.
inline double strength_at(std::span<const int32_t> samples, double rate, double hz) {
    constexpr double turn = 2 * std::numbers::pi;
    const auto count = static_cast<double>(samples.size());
    std::complex<double> sum;
    for (double i = 0; const int32_t sample : samples) {
        sum += std::polar(1.0, turn * hz * i / rate) * (sample * (1 - std::cos(turn * i / count)));
        ++i;
    }
    return 2 * std::abs(sum) / count;
}

// How far the strongest frequency within three semitones of `hz` lies from it, in cents.
inline int cents_from(double hz, std::span<const int32_t> samples, double rate) {
    int best = 0;
    double strongest = -1;
    for (int cents = -300; cents <= 300; cents += 5) {
        const double strength = strength_at(samples, rate, hz * std::exp2(cents / 1200.0));
        if (strength > strongest) best = cents, strongest = strength;
    }
    return best;
}

}  // namespace ovx
