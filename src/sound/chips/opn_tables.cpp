/*
 * Fills the tables that the FM renderer reads at every sample: sine, volumes, attack curve, detune
 * and envelope steps. opn_init_tables clears them all and builds them for one chip rate, so the
 * master volume and the VR levels have to be set after it. The two setters change only their own
 * fields and can be called again without a rebuild.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/chips/opn_core.h"

namespace ovx {
namespace {

constexpr uint8_t detune_by_key_code[4][opn_key_codes] = {
    {},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// Detune and envelope rates are given for a chip that makes this many samples a second.
constexpr double reference_rate = 62399.25;

// The part of a whole attack and of a whole decay that one reference sample covers at rate 4.
constexpr double slowest_attack = 2.5054619069571668e-6;
constexpr double slowest_decay = 1.8134352338859958e-7;

constexpr uint32_t slowest_rate = 4, instant_attack = 62, fastest_rate = 63;

// The peaks of sine and volume both stay below 2^14, so their product fits in 32 bits. The last
// volume entry lies 0.75 dB below full gain, and each entry before it another 0.75 dB lower.
void build_waves() {
    OpnTables& tables = opn_tables;
    for (uint32_t i = 0; i < tables.sine.size(); ++i) {
        tables.sine[i] = static_cast<int32_t>(std::sin(i * (2 * std::numbers::pi / tables.sine.size())) * 16383);
    }
    for (uint32_t i = 0; i < opn_levels; ++i) {
        const double decibels = (opn_levels - i) * 0.75;
        tables.volume[i] = static_cast<int32_t>(16384 / std::pow(10, decibels / 20));
        tables.attack_curve[i] = static_cast<uint8_t>(opn_levels * std::pow((opn_levels - 1.0 - i) / opn_levels, 8));
    }
}

void build_detune(double scale) {
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t key = 0; key < opn_key_codes; ++key) {
            // Halved and cut towards zero before the sign is turned, so both directions match: 22
            // at scale 1 gives 11 and -11.
            const auto detune = static_cast<int32_t>(detune_by_key_code[row][key] * scale / 2);
            opn_tables.detune[row][key] = detune;
            opn_tables.detune[row + 4][key] = -detune;
        }
    }
}

// The speed doubles with every fourth rate. The slowest group has only half steps between, the fastest none.
double rate_speed(uint32_t rate) {
    // Rate 13 has one quarter and the group factor 4, which gives 1.25 * 4 = 5. A rate below 4
    // would shift by a negative count, so callers start at 4.
    const uint32_t quarters = rate < 8 ? rate & 2 : rate < 60 ? rate & 3 : 0;
    return (1 + quarters / 4.0) * (1 << (rate / 4 - 1));
}

void build_rates(double scale) {
    // The entries below rate 4 keep the zero from opn_init_tables, so those envelopes stand still.
    for (uint32_t rate = slowest_rate; rate < opn_tables.attack_steps.size(); ++rate) {
        const double speed = scale * opn_position::decay * rate_speed(std::min(rate, fastest_rate));
        opn_tables.attack_steps[rate] =
            rate < instant_attack ? static_cast<uint32_t>(speed * slowest_attack) : opn_position::decay - 1;
        opn_tables.decay_steps[rate] = static_cast<uint32_t>(speed * slowest_decay);
    }
}

}  // namespace

void opn_init_tables(uint32_t rate) {
    const uint32_t halvings = sound_rate_halvings(rate);
    // A halved chip rate doubles the scale, since each sample then has to cover twice the time.
    const double scale = reference_rate / (opn_chip_rate >> halvings);
    opn_tables = {};
    opn_tables.rate_shift = 4 + halvings;
    build_waves();
    build_detune(scale);
    build_rates(scale);
}

void opn_set_volume(uint32_t volume) {
    const SoundLock lock;
    opn_tables.master_volume = static_cast<int32_t>(volume * 5 / 4);
}

void opn_set_vr(uint8_t sides, uint8_t level) {
    opn_tables.vr_on = (sides & 3) && level;
    opn_tables.vr_left = sides & 1 ? level : 0;
    opn_tables.vr_right = sides & 2 ? level : 0;
}

}  // namespace ovx
