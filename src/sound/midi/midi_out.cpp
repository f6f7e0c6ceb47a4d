/*
 * Gathers MIDI bytes, written one at a time, into messages for a software synthesizer, whose
 * output joins the sound stream. midiout_write fills the device's buffer until a message is whole,
 * then plays it and notes the channel settings that it changes. A save stores those settings, and
 * a restore sends them to the engine again. midiout_init must come before any write, as it assigns
 * the slots for controllers, and midiout_create needs the shared instruments that
 * midiout_open_module loads.
 */
#include "sound/midi/midi_out.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/bytes.h"
#include "sound/stream.h"
#include "synth/engine.h"

namespace ovx {
namespace {

namespace status = midi::status;
namespace controller = midi::controller;

constexpr uint32_t render_block = 512;
constexpr uint32_t blob_tag = four_cc("MIDI");
constexpr uint32_t dropped = 1, incomplete = 0;  // results of a write

// The order is part of the state file: a controller's place here, plus one, is its slot in
// MidiChannelKeep. Moving an entry would give saved values to the wrong controllers.
constexpr std::array<uint8_t, 18> kept_controllers{0, 1, 5, 7, 10, 11, 64, 65, 66, 67, 84, 91, 93, 94, 71, 72, 73, 74};

// What a state file keeps of a channel.
struct MidiChannelKeep {
    uint8_t program;
    uint8_t pressure;
    std::array<uint8_t, 2> bend;
    std::array<uint8_t, 28> controllers;  // any that is not kept, then those that are
};
static_assert(sizeof(MidiChannelKeep) == 32);

// Data bytes are masked to seven bits before they are kept, so no received value can equal this.
constexpr uint8_t not_seen = 0xFF;

struct MidiOutDevice : PortDevice {
    ScopedSynthEngine engine{};
    uint8_t running_status = status::note_off;
    uint32_t collected = 0;  // 0 between messages
    bool skipping = false;   // the rest of an exclusive too long to keep, up to the next status byte
    std::array<uint8_t, 1024> buffer{};
    std::array<MidiChannelKeep, midi::channel_count> channels{};
};

constexpr uint32_t blob_size = sizeof(PortDeviceBlob::Head) + sizeof(MidiOutDevice::channels);

std::array<uint8_t, 128> controller_slots;
ScopedSynthModule instruments;

void keep_controller(MidiChannelKeep& keep, uint8_t number, uint8_t value) {
    if (number != controller::all_notes_off) {
        // Numbers without a slot of their own share slot 0, which is never replayed.
        keep.controllers[controller_slots[number]] = value;
        return;
    }
    // All-notes-off is kept as a return to rest: bend 00h 40h is 40h * 128 = 2000h, the centre.
    // The calls below go one level deep, as none of them passes all_notes_off.
    keep.pressure = 0;
    keep.bend = {0x00, 0x40};
    keep_controller(keep, controller::expression, 127);
    for (const uint8_t released : {controller::modulation, controller::sustain, controller::portamento,
                                   controller::sostenuto, controller::soft_pedal}) {
        keep_controller(keep, released, 0);
    }
}

void play_channel_message(MidiOutDevice& device, std::span<const uint8_t> message) {
    const uint8_t data1 = message[1] & midi::data_mask;
    const uint8_t data2 = message.size() > 2 ? message[2] & midi::data_mask : 0;
    MidiChannelKeep& keep = device.channels[midi::channel_of(message[0])];
    switch (midi::kind_of(message[0])) {
        case status::control_change: keep_controller(keep, data1, data2); break;
        case status::program_change: keep.program = data1; break;
        case status::channel_pressure: keep.pressure = data1; break;
        case status::pitch_bend: keep.bend = {data1, data2}; break;
        default: break;
    }
    const SoundChange change;
    synth_short_message(*device.engine, midi::pack(message[0], data1, data2));
}

void play_exclusive(MidiOutDevice& device, std::span<const uint8_t> message) {
    const SoundLock lock;
    synth_long_message(*device.engine, message);
}

// These may come between the bytes of any message.
bool is_real_time(uint8_t byte) {
    return byte == status::clock || byte == status::start || byte == status::resume || byte == status::stop ||
           byte == status::active_sensing || byte == status::system_reset;
}

// A time code that begins like a universal exclusive is taken for one.
bool is_exclusive(std::span<const uint8_t> message) {
    // After F1h alone the answer is no, but fixed_length asks for two bytes, so the second one
    // decides.
    if (message[0] != status::time_code || message.size() < 2) return message[0] == status::exclusive;
    return message[1] == midi::exclusive_id::universal || message[1] == midi::exclusive_id::universal_real_time;
}

size_t fixed_length(uint8_t first) {
    if (midi::is_channel_status(first)) return midi::channel_message_length(first);
    if (first == status::song_position) return 3;
    return first == status::time_code || first == status::song_select ? 2 : 1;
}

// Returns the length of a message just finished, 0 while one is incomplete, or 1 for a dropped
// byte. The length includes a running status that was filled in: after 90h 3Ch 40h, the bytes 3Eh
// 40h return 0 and then 3.
uint32_t midiout_write(PortDevice& head, uint8_t byte) {
    auto& device = static_cast<MidiOutDevice&>(head);
    if (is_real_time(byte)) return dropped;
    if (device.skipping) {
        // End-of-exclusive closes the message being skipped and is dropped with it; any other
        // status byte goes on below as the start of a new message.
        device.skipping = !midi::is_status(byte);
        if (device.skipping || byte == status::end_of_exclusive) return dropped;
    }
    if (device.collected == 0) {
        // Only a channel status is remembered, so data that follows a finished system message
        // still belongs to the last channel status.
        if (midi::is_channel_status(byte)) device.running_status = byte;
        if (!midi::is_status(byte)) device.buffer[device.collected++] = device.running_status;
    }
    device.buffer[device.collected++] = byte;

    const std::span<const uint8_t> message(device.buffer.data(), device.collected);
    if (!is_exclusive(message)) {
        if (message.size() < fixed_length(message[0])) return incomplete;
        // System messages are gathered to their full length though they are not played, or their
        // data bytes would be taken for channel data.
        if (midi::is_channel_status(message[0])) play_channel_message(device, message);
    } else if (byte == status::end_of_exclusive) {
        play_exclusive(device, message);
    } else {
        // An exclusive whose end is the 1024th byte is still played. Without an end by then the
        // buffer is full, and emptying it keeps the next write in bounds.
        if (message.size() < device.buffer.size()) return incomplete;
        device.collected = 0;
        device.skipping = true;
        return dropped;
    }
    return std::exchange(device.collected, 0);
}

// A message left unfinished is forgotten too, or the notes after the reset would be taken for the rest of it.
void midiout_panic(MidiOutDevice& device) {
    device.collected = 0;
    device.skipping = false;
    constexpr uint8_t gm_system_on[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    play_exclusive(device, gm_system_on);
    const SoundChange change;
    for (int channel = 0; channel < midi::channel_count; ++channel) {
        synth_short_message(*device.engine, midi::pack(status::control_change | channel, controller::all_notes_off));
    }
}

void midiout_restore_channels(MidiOutDevice& device) {
    const SoundChange change;
    for (int channel = 0; channel < midi::channel_count; ++channel) {
        const MidiChannelKeep& keep = device.channels[channel];
        const auto replay = [&](uint8_t kind, uint8_t data1, uint8_t data2) {
            if (data1 == not_seen || data2 == not_seen) return;
            synth_short_message(*device.engine, midi::pack(kind | channel, data1, data2));
        };
        replay(status::channel_pressure, keep.pressure, 0);
        replay(status::pitch_bend, keep.bend[0], keep.bend[1]);
        for (const uint8_t number : kept_controllers) {
            replay(status::control_change, number, keep.controllers[controller_slots[number]]);
        }
        // The program comes last because controller 0 selects a bank, which takes effect at the
        // next program change.
        replay(status::program_change, keep.program, 0);
    }
}

bool midiout_message(PortDevice& head, PortMessage type, PortDeviceBlob* blob) {
    auto& device = static_cast<MidiOutDevice&>(head);
    const std::span<uint8_t> kept = bytes_of(device.channels);
    switch (type) {
        case PortMessage::reset: midiout_panic(device); return true;
        case PortMessage::save: *blob = {{blob_size, blob_tag, {}}, {kept.begin(), kept.end()}}; return true;
        case PortMessage::restore:
            // All is checked before the copy, so a refused blob leaves the channels as they were.
            if (blob->head.size != blob_size || blob->head.tag != blob_tag || blob->payload.size() != kept.size()) {
                break;
            }
            std::ranges::copy(blob->payload, kept.begin());
            midiout_restore_channels(device);
            return true;
    }
    return false;
}

uint8_t midiout_status(PortDevice&) { return 0; }
void midiout_release(PortDevice& head) { delete &static_cast<MidiOutDevice&>(head); }

void midiout_stream_callback(SynthEngine& engine, std::span<MixFrame> mix) { synth_render_mix(engine, mix); }

}  // namespace

void midiout_init() {
    // Controller 7 is fourth in the list and gets slot 4; numbers not listed stay at 0.
    for (size_t i = 0; i < kept_controllers.size(); ++i) controller_slots[kept_controllers[i]] = low_byte(i + 1);
}

void midiout_open_module(uint32_t rate) {
    // A rate of 0 leaves any loaded set in place, and the rate already in use does not load it
    // again.
    if (rate == 0 || (instruments && instruments->rate == rate)) return;
    midiout_close_module();  // first, so that the two sets are never in memory together
    instruments = synthmod_create(rate);
    if (instruments) synthmod_load_all(*instruments);
}

void midiout_close_module() { instruments.reset(); }

PortDevice* midiout_create() {
    if (!instruments) return nullptr;
    auto* const device = new MidiOutDevice{
        {PortDeviceKind::midi_out, comport_null_read, midiout_write, midiout_status, midiout_message, midiout_release},
        synth_create(*instruments, render_block)};
    // Zeros would be replayed by a restore as real values, volume 0 among them.
    std::ranges::fill(bytes_of(device->channels), not_seen);
    sound_add_stream<midiout_stream_callback>(*device->engine);
    return device;
}

}  // namespace ovx
