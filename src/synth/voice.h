// One sounding note. Its layer is resampled, scaled by the voice's gains and added to the mix in one pass.
// All of the work per sample is in integers.
#pragma once

#include <cstdint>
#include <span>

#include "synth/instrument.h"

namespace ovx {

struct SynthFrame {
    int32_t left, right;
};

inline constexpr int synth_gain_bits = 13;

struct SynthChannel {
    bool rhythm, sustain_pedal, mono;
    uint8_t program;
    uint8_t volume, expression, pan;
    uint8_t rpn_low, rpn_high;
    uint8_t bend_range;  // in semitones
    float bend_factor;
    int32_t level;  // volume, expression and the master volume in one
};

enum class VoiceState : uint8_t {
    free,
    on,
    sustained,  // by the pedal
    released,
    cut,  // fades out at the start of the next render
};

enum class PanMode : uint8_t { stereo, left, right, centre };

// Outside stereo mode, the left one serves for whichever sides sound.
template <class Level>
struct VoiceLevels {
    Level left, right;
};
using VoiceGains = VoiceLevels<int16_t>;

struct SynthVoice {
    // Adds the voice to the mix, as `synth_render_voice` does.
    using Renderer = void (*)(SynthVoice& voice, std::span<SynthFrame> mix, std::span<int16_t> scratch);

    VoiceState state;
    PanMode pan_mode;
    uint8_t pan;
    uint8_t note, velocity;
    const SynthChannel* channel;
    const SynthLayer* layer;
    Renderer render;

    float base_step;   // without the bend
    int32_t position;  // always within the layer
    int32_t step;      // negative while a bidirectional loop runs backwards

    int32_t envelope_volume, envelope_target, envelope_increment;
    int32_t next_stage;
    uint32_t envelope_countdown;  // samples until its next step

    VoiceLevels<int32_t> amplitude;  // without the envelope
    VoiceGains gain;

    bool is_held() const { return state == VoiceState::on || state == VoiceState::sustained; }
};

// Each of these brings one thing up to date with the rest of the voice and its channel.
void synth_set_state(SynthVoice& voice, VoiceState state);  // and the renderer
void synth_choose_mixer(SynthVoice& voice);
void synth_voice_amplitude(SynthVoice& voice);
void synth_voice_gains(SynthVoice& voice);
void synth_voice_step(SynthVoice& voice);

// Enters the first stage from `stage` on that has a way to go. When none is left, frees the voice and returns false.
bool synth_envelope_stage(SynthVoice& voice, int stage);

// Adds the voice to the mix, which is scaled up by `synth_gain_bits`. The scratch block is at least as long.
void synth_render_voice(SynthVoice& voice, std::span<SynthFrame> mix, std::span<int16_t> scratch);

}  // namespace ovx
