/*
 * Turns MIDI messages into sounding voices and mixes them into blocks of stereo frames. Short
 * messages play notes and set controllers, while long ones reset the engine or set parameters. A
 * note takes a voice from a pool and ties it by pointer to its channel and to a layer of the
 * module, so both must outlive it. Loudness passes down in steps, from master volume and gain to
 * the channel's level and on to the gains of its voices, and a change at one step must be followed
 * by updates of those below. Rendering then adds up every voice that is not free.
 */
#include "synth/engine.h"

#include <algorithm>

#include "common/bytes.h"

namespace ovx {
namespace {

constexpr uint32_t smallest_block = 512, largest_block = 16384;
constexpr int32_t bend_centre = 8192;
constexpr uint8_t max_bend_range = 24;

// The addresses and identities of Roland's GS.
namespace gs {
constexpr std::array<uint8_t, 3> data_set{0x10, 0x42, 0x12};  // device, model, command
constexpr size_t address_at = 5, data_at = 8, trailer_size = 2;
constexpr uint32_t system_mode = 0x00007F, reset = 0x40007F, master_volume = 0x400004;
constexpr uint32_t part_mask = 0x000F00, part_program = 0x401001, part_rhythm = 0x401015;
}  // namespace gs

constexpr std::array<uint8_t, 2> gm_system{0x7F, 0x09};  // every device, General MIDI
constexpr size_t gm_system_on_size = 6;                  // with F0h, 7Eh, the sub-ID 01h and F7h

template <class Action>
void for_sounding_voices(SynthEngine& engine, const SynthChannel& channel, Action act) {
    for (SynthVoice& voice : engine.voices) {
        // The state is tested as well as the channel, so released and cut voices are included but
        // free ones never are.
        if (voice.state != VoiceState::free && voice.channel == &channel) act(voice);
    }
}

// The first voice whose key is down: that of the note, or any.
SynthVoice* find_key(SynthEngine& engine, const SynthChannel& channel, std::optional<uint8_t> note) {
    for (SynthVoice& voice : engine.voices) {
        // Sustained and released voices don't match. As a new note cuts older voices of the same
        // note on its channel, at most one voice can match a given note.
        if (voice.state == VoiceState::on && voice.channel == &channel && (!note || voice.note == note)) return &voice;
    }
    return nullptr;
}

// ---- Levels

void update_voice_level(SynthVoice& voice) {
    synth_voice_amplitude(voice);
    synth_voice_gains(voice);
}

void update_channel_level(SynthEngine& engine, SynthChannel& channel) {
    // With expression 127, volume 90, master volume 127 and gain step 0, the master level is 127 *
    // 128 = 16256 and this gives 11340. At the highest settings the product is 127 * 127 * 65024,
    // about 1.05 thousand million, which still fits in 32 signed bits.
    channel.level = channel.expression * channel.volume * engine.master_level >> 14;
    for_sounding_voices(engine, channel, [](SynthVoice& voice) {
        // Voices that are no longer held keep the gains they have.
        if (voice.is_held()) update_voice_level(voice);
    });
}

void synth_update_levels(SynthEngine& engine) {
    // Four steps double the gain: step 0 gives 256, step 8 gives 1024 and step -16 gives 16.
    const auto master_gain = static_cast<int32_t>(256 * std::exp2(engine.master_gain_step / 4.0));
    engine.master_level = engine.master_volume * (master_gain >> 1);
    // The channels store levels worked out from the master level, so each has to be worked out
    // again.
    for (SynthChannel& channel : engine.channels) update_channel_level(engine, channel);
}

void press(SynthVoice* voice, uint8_t pressure) {
    // Pressure for a key that isn't down finds no voice, and is ignored.
    if (!voice) return;
    // The pressure takes the place of the velocity the note was struck with.
    voice->velocity = pressure;
    update_voice_level(*voice);
}

// ---- Notes

void cut_voice(SynthVoice& voice) { synth_set_state(voice, VoiceState::cut); }

void synth_release_voice(SynthVoice& voice) {
    synth_set_state(voice, VoiceState::released);
    // A layer without an envelope changes only its state here. Otherwise the mixer and the gains
    // are chosen anew when the move to the release stage reports true.
    if (voice.layer->has(layer_mode::envelope) && synth_envelope_stage(voice, first_release_stage)) {
        synth_choose_mixer(voice);
        synth_voice_gains(voice);
    }
}

const SynthLayer& synth_choose_layer(const SynthInstrument& instrument, uint32_t frequency) {
    // Where ranges overlap, the earlier layer wins, so the order of the layers matters.
    for (const SynthLayer& layer : instrument.layers) {
        if (layer.low_frequency <= frequency && frequency <= layer.high_frequency) return layer;
    }
    // Taken in 64 signed bits: a root of 100 and a frequency of 300 are 200 apart, where unsigned
    // 32-bit subtraction would wrap round. The instrument needs at least one layer, as there is no
    // nearest one in an empty list.
    const auto distance = [&](const SynthLayer& layer) { return std::abs(int64_t{layer.root_frequency} - frequency); };
    return *std::ranges::min_element(instrument.layers, {}, distance);
}

// Gives left for 0 to 4, centre for 60 to 67, right from 123 up, and stereo for the two stretches
// between.
PanMode pan_mode_of(uint8_t pan) {
    if (pan < 5) return PanMode::left;
    if (pan >= 123) return PanMode::right;
    return pan >= 60 && pan <= 67 ? PanMode::centre : PanMode::stereo;
}

void synth_start_voice(const SynthModule& module, SynthVoice& voice, const SynthChannel& channel, uint8_t note,
                       uint8_t velocity) {
    // Cleared before the lookup, so a voice taken from another note stops even if there is no
    // instrument to play in its place.
    voice = {};
    const auto& instrument = channel.rhythm ? module.drums[note] : module.tones[channel.program];
    if (!instrument) return;
    // An instrument with a fixed frequency sounds at the same pitch on every key.
    const uint32_t frequency = instrument->fixed_frequency ? instrument->fixed_frequency : synth_note_frequency(note);
    // A drum always plays its first layer, whatever the frequency.
    const SynthLayer& layer = channel.rhythm ? instrument->layers[0] : synth_choose_layer(*instrument, frequency);

    voice.channel = &channel;
    voice.layer = &layer;
    voice.note = note;
    voice.velocity = velocity;
    // Drums are placed by their patch, so the channel's pan has no effect on them.
    voice.pan = channel.rhythm ? layer.pan : channel.pan;
    voice.pan_mode = pan_mode_of(voice.pan);
    // How far to move through the sample for each output frame, before any bend. A sample at 22050
    // Hz played at 44100 Hz, one octave above its root, gives 0.5 * 2 = 1.
    voice.base_step = static_cast<float>(layer.sample_rate) / static_cast<float>(module.rate) *
                      static_cast<float>(frequency) / static_cast<float>(layer.root_frequency);
    synth_set_state(voice, VoiceState::on);
    synth_voice_step(voice);
    if (layer.has(layer_mode::envelope)) synth_envelope_stage(voice, 0);
    synth_choose_mixer(voice);
    update_voice_level(voice);
}

// The first free voice, or else the quietest whose key is up.
SynthVoice* allocate_voice(SynthEngine& engine) {
    const auto loudness = [](const SynthVoice& voice) { return std::max(voice.gain.left, voice.gain.right); };
    SynthVoice* quietest = nullptr;
    for (SynthVoice& voice : engine.voices) {
        if (voice.state == VoiceState::free) return &voice;
        // Voices whose key is down, and those being cut, are never taken. If all are such, the
        // result is null and the new note is dropped.
        if (voice.state != VoiceState::sustained && voice.state != VoiceState::released) continue;
        // Of equally quiet voices, the last one is taken.
        if (!quietest || loudness(voice) <= loudness(*quietest)) quietest = &voice;
    }
    return quietest;
}

void synth_note_off(SynthEngine& engine, const SynthChannel& channel, uint8_t note) {
    SynthVoice* const voice = find_key(engine, channel, note);
    if (!voice) return;
    // With the pedal down the note sounds on, and `set_sustain_pedal` releases it later.
    if (channel.sustain_pedal) {
        synth_set_state(*voice, VoiceState::sustained);
    } else {
        synth_release_voice(*voice);
    }
}

void synth_note_on(SynthEngine& engine, const SynthChannel& channel, uint8_t note, uint8_t velocity) {
    // MIDI lets a note-on with velocity 0 stand for a note-off.
    if (velocity == 0) return synth_note_off(engine, channel, note);
    // Done before a voice is allocated, so that the new one isn't cut along with the old. On a
    // mono channel this silences all its notes, otherwise only the same note.
    for_sounding_voices(engine, channel, [&](SynthVoice& voice) {
        if (channel.mono || voice.note == note) cut_voice(voice);
    });
    SynthVoice* const voice = allocate_voice(engine);
    if (voice) synth_start_voice(engine.module, *voice, channel, note, velocity);
}

// ---- Controllers

void set_sustain_pedal(SynthEngine& engine, SynthChannel& channel, bool down) {
    channel.sustain_pedal = down;
    if (down) return;
    // Only notes whose key has gone up already are released; those with the key still down play
    // on.
    for_sounding_voices(engine, channel, [](SynthVoice& voice) {
        if (voice.state == VoiceState::sustained) synth_release_voice(voice);
    });
}

// Leaves program, pan and bend range alone. It doesn't refresh the level or the pitch of sounding
// voices, so the caller has to.
void default_controllers(SynthEngine& engine, SynthChannel& channel) {
    // Undoes any rhythm setting made by an exclusive message.
    channel.rhythm = &channel == &engine.channels[midi::rhythm_channel];
    channel.mono = false;
    channel.expression = 127;
    channel.volume = 90;
    channel.bend_factor = 1;
    set_sustain_pedal(engine, channel, false);
}

void release_all_notes(SynthEngine& engine, const SynthChannel& channel) {
    for_sounding_voices(engine, channel, [](SynthVoice& voice) {
        // Releases directly, without regard to the sustain pedal.
        if (voice.is_held()) synth_release_voice(voice);
    });
}

void synth_control_change(SynthEngine& engine, SynthChannel& channel, uint8_t number, uint8_t value) {
    using namespace midi::controller;
    switch (number) {
        case data_entry:
            // Registered parameter 0, 0 is the bend range in semitones, held to 24 here. A new
            // range is used from the next bend message, as `bend_factor` isn't worked out again.
            if (channel.rpn_low == 0 && channel.rpn_high == 0) channel.bend_range = std::min(value, max_bend_range);
            break;
        case volume: channel.volume = value; break;
        // Read when a voice starts, so notes that sound already stay where they are.
        case pan: channel.pan = value; break;
        case expression: channel.expression = value; break;
        case sustain: set_sustain_pedal(engine, channel, value != 0); break;
        case rpn_low: channel.rpn_low = value; break;
        case rpn_high: channel.rpn_high = value; break;
        case all_sound_off: for_sounding_voices(engine, channel, cut_voice); break;
        case reset_controllers:
            // Notes that sound on come back to the channel's new volume and to their own pitch.
            default_controllers(engine, channel);
            for_sounding_voices(engine, channel, synth_voice_step);
            break;
        case all_notes_off: release_all_notes(engine, channel); break;
        case mono: channel.mono = true; break;
        case poly: channel.mono = false; break;
        default: break;
    }
    // The cases above only store their values; this carries them on to the channel's level and its
    // voices.
    if (number == volume || number == expression || number == reset_controllers || number == poly) {
        update_channel_level(engine, channel);
    }
}

void synth_pitch_bend(SynthEngine& engine, SynthChannel& channel, uint8_t low, uint8_t high) {
    // The two 7-bit halves make 0..16383 with 8192 as no bend. With a range of 2, the lowest gives
    // -8192 * 2 >> 7 = -128, exactly two semitones down, and the highest gives 127, just short of
    // two up.
    const int32_t sixty_fourths = ((high << 7 | low) - bend_centre) * channel.bend_range >> 7;  // of a semitone
    // An octave is 64 * 12 = 768 of these units, so 768 would double the frequency.
    channel.bend_factor = std::exp2(static_cast<float>(sixty_fourths) / (64 * 12));
    for_sounding_voices(engine, channel, synth_voice_step);
}

// ---- Exclusive messages

void set_gs_parameter(SynthEngine& engine, uint32_t address, uint8_t value) {
    // The rhythm part comes first, and the others keep their order.
    const uint32_t part = (address & gs::part_mask) >> 8;
    // With the rhythm channel at index 9, part 0 is channel 9, parts 1 to 9 are channels 0 to 8,
    // and parts from 10 up keep their number. The result means something only for the two part
    // addresses at the end.
    SynthChannel& channel = engine.channels[part == 0 ? midi::rhythm_channel : part - (part <= midi::rhythm_channel)];

    if (address == gs::system_mode || address == gs::reset) {
        synth_reset(engine);
    } else if (address == gs::master_volume) {
        engine.master_volume = value & midi::data_mask;
        synth_update_levels(engine);
    } else if ((address & ~gs::part_mask) == gs::part_program) {
        channel.program = value & midi::data_mask;
    } else if ((address & ~gs::part_mask) == gs::part_rhythm && value <= 2) {
        channel.rhythm = value != 0;
    }
}

// Whether the bytes after the maker's identity are these.
bool continues_with(std::span<const uint8_t> message, std::span<const uint8_t> bytes) {
    // Does not look at the length, so the caller must have made sure that the message is long
    // enough.
    return std::equal(bytes.begin(), bytes.end(), message.begin() + 2);
}

}  // namespace

ScopedSynthEngine synth_create(const SynthModule& module, uint32_t block_samples) {
    // A size out of range becomes the largest, not the nearest: 100 gives 16384 and not 512.
    if (block_samples < smallest_block || block_samples > largest_block) block_samples = largest_block;
    ScopedSynthEngine engine(
        new SynthEngine{module, std::vector<SynthFrame>(block_samples), std::vector<int16_t>(block_samples)});
    // Gives the channels their defaults and works out the first levels, which must exist before
    // any note.
    synth_reset(*engine);
    return engine;
}

void synth_destroy(SynthEngine* engine) { delete engine; }

void synth_reset(SynthEngine& engine) {
    engine.master_volume = 127;
    // The voices go silent at once, without a release. The master gain step is not touched, and so
    // outlasts a reset.
    engine.voices = {};
    for (SynthChannel& channel : engine.channels) {
        channel = {};
        channel.bend_range = 2;
        channel.pan = 64;
        default_controllers(engine, channel);
    }
    // Comes last, as it needs the volumes set above.
    synth_update_levels(engine);
}

void synth_set_master_gain(SynthEngine& engine, int step) {
    engine.master_gain_step = std::clamp(step, -16, 8);
    synth_update_levels(engine);
}

void synth_short_message(SynthEngine& engine, uint32_t message) {
    // A message without a status byte goes by the last one received. Shifting a status out puts
    // the data in the same place either way: 0x403C90 leaves 0x403C, so the note is 0x3C and the
    // velocity 0x40.
    if (midi::is_status(low_byte(message))) {
        engine.running_status = low_byte(message);
        message >>= 8;
    }
    // Seven bits each, which keeps notes and programs within tables of 128.
    const uint8_t data1 = low_byte(message) & midi::data_mask, data2 = high_byte(message) & midi::data_mask;
    SynthChannel& channel = engine.channels[midi::channel_of(engine.running_status)];

    using namespace midi::status;
    switch (midi::kind_of(engine.running_status)) {
        case note_off: synth_note_off(engine, channel, data1); break;
        case note_on: synth_note_on(engine, channel, data1, data2); break;
        case key_pressure: press(find_key(engine, channel, data1), data2); break;
        case control_change: synth_control_change(engine, channel, data1, data2); break;
        case program_change: channel.program = data1; break;
        case channel_pressure: press(find_key(engine, channel, std::nullopt), data1); break;
        case pitch_bend: synth_pitch_bend(engine, channel, data1, data2); break;
        default: break;
    }
}

void synth_long_message(SynthEngine& engine, std::span<const uint8_t> message) {
    // The length is tested first, as the tests after it read bytes by position.
    if (message.size() >= gm_system_on_size && message[1] == midi::exclusive_id::universal &&
        continues_with(message, gm_system)) {
        synth_reset(engine);
    } else if (message.size() > gs::data_at + gs::trailer_size && message[1] == midi::exclusive_id::roland &&
               continues_with(message, gs::data_set)) {
        uint32_t address =
            message[gs::address_at] << 16 | message[gs::address_at + 1] << 8 | message[gs::address_at + 2];
        // The address goes up with each data byte, so one message can set several parameters in a
        // row. The last two bytes, the checksum and F7h, are not data.
        for (size_t i = gs::data_at; i < message.size() - gs::trailer_size; ++i) {
            set_gs_parameter(engine, address++, message[i]);
        }
    }
}

std::span<const SynthFrame> synth_render(SynthEngine& engine, size_t count) {
    const auto is_sounding = [](const SynthVoice& voice) { return voice.state != VoiceState::free; };
    // An empty result stands for silence, and spares the mixing when nothing sounds.
    if (count == 0 || std::ranges::none_of(engine.voices, is_sounding)) return {};

    // At most one block is returned, so the caller must go by the length of the result and ask
    // again for the rest.
    const std::span<SynthFrame> mix(engine.mix.data(), std::min(count, engine.mix.size()));
    std::ranges::fill(mix, SynthFrame{});
    for (SynthVoice& voice : engine.voices) {
        if (is_sounding(voice)) synth_render_voice(voice, mix, engine.scratch);
    }
    // Scaled down once after all voices are added, so their low bits still count in the sum. The
    // result lies in the engine's own buffer and lasts until the next call.
    for (SynthFrame& frame : mix) frame = {frame.left >> synth_gain_bits, frame.right >> synth_gain_bits};
    return mix;
}

}  // namespace ovx
