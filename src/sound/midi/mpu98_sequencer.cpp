// The sequencer of intelligent mode. In each tempo tick the conductor and then the tracks take their turns; one that is
// due plays its event and asks the guest for the next. The round waits for the answer, and later ticks are caught up.
#include <limits>

#include "sound/midi/mpu98_internal.h"
#include "synth/midi.h"

namespace ovx {
namespace {

// A timing byte from here up carries no event, and stands for this many ticks.
constexpr uint8_t timing_overflow = 240;
constexpr uint8_t first_conductor_mark = 0xF0;

constexpr uint32_t slowest_tempo = 5;
constexpr uint32_t fastest_reported_tempo = 250;

bool conductor_is_on() { return mpu98.switches1 & mpu_switch1::conductor; }
bool is_active(size_t track) { return mpu98.active_tracks >> track & 1; }

void tell_guest(uint8_t byte) {
    mpu98_push_rx(byte);
    mpu98_interrupt();
}

void ask_guest(uint8_t request) {
    mpu98.request = request;
    mpu98_interrupt();
}

void end_song() {
    mpu98_send({&midi::status::stop, 1});
    tell_guest(mpu_says::all_end);
}

void step_tracks() {
    if (conductor_is_on() && mpu98.conductor.ticks > 0) --mpu98.conductor.ticks;
    for (size_t n = 0; n < mpu98.tracks.size(); ++n) {
        if (is_active(n) && mpu98.tracks[n].ticks > 0) --mpu98.tracks[n].ticks;
    }
    mpu98.position = mpu_position::conductor;
}

// These two return whether the round must wait.

bool serve_conductor() {
    if (!conductor_is_on() || mpu98.conductor.ticks > 0) return false;
    mpu98.conductor.expects = mpu_expects::timing | mpu_expects::command;
    ask_guest(mpu_says::conductor_request);
    return true;
}

bool serve_track(uint8_t n) {
    MpuTrack& track = mpu98.tracks[n];
    if (!is_active(n) || track.ticks > 0) return false;
    if (track.length > 0 && track.missing == 0) {
        if (track.message[0] == mpu_says::all_end) {
            end_song();
            return true;
        }
        mpu98_send(std::span(track.message).first(track.length));
        track.length = 0;
    }
    mpu98.track_phase = MpuTrackPhase::timing;
    ask_guest(mpu_says::track_request + n);
    return true;
}

void mpu98_service_tracks() {
    using namespace mpu_position;
    while (mpu98.position != idle) {
        if (mpu98.position == conductor ? serve_conductor() : serve_track(mpu98.position - first_track)) return;
        if (mpu98.position++ < last_track) continue;

        mpu98.position = idle;
        // A start command in mid-round has already cleared the count.
        if (mpu98.pending_ticks > 0 && --mpu98.pending_ticks > 0) step_tracks();
    }
}

void begin_track_message(MpuTrack& track, uint8_t byte) {
    track.length = 0;
    if (midi::is_channel_status(byte)) track.running_status = byte;
    if (midi::is_status(byte)) {
        track.missing = mpu98_message_length(byte);
    } else {
        track.message[track.length++] = track.running_status;
        track.missing = midi::channel_message_length(track.running_status) - 1;
    }
}

// Returns whether the track's event is complete.
bool take_track_data(MpuTrack& track, uint8_t byte) {
    if (mpu98.track_phase == MpuTrackPhase::timing) {
        track.length = 0;
        track.ticks = std::min(byte, timing_overflow);
        mpu98.track_phase = MpuTrackPhase::first_byte;
        return byte >= timing_overflow;
    }
    if (mpu98.track_phase == MpuTrackPhase::first_byte) {
        begin_track_message(track, byte);
        mpu98.track_phase = MpuTrackPhase::message;
    }
    if (track.missing > 0) {
        track.message[track.length++] = byte;
        --track.missing;
    }
    return track.missing == 0;
}

void mpu98_track_data(uint8_t byte) {
    // A guest that answers very late finds the round elsewhere.
    const bool is_asking = mpu98.position >= mpu_position::first_track;
    if (is_asking && !take_track_data(mpu98.tracks[mpu98.position - mpu_position::first_track], byte)) return;
    mpu98.track_phase = MpuTrackPhase::none;
    if (is_asking) mpu98_service_tracks();
}

void mpu98_conductor_data(uint8_t byte) {
    MpuMessageBuffer& conductor = mpu98.conductor;
    if (conductor.expects & mpu_expects::timing) {
        conductor.ticks = std::min(byte, timing_overflow);
        conductor.expects = byte < timing_overflow ? mpu_expects::command : 0;
    } else if (!(conductor.expects & mpu_expects::command)) {
        mpu98_command_data(conductor, byte);
    } else if (byte < first_conductor_mark) {
        mpu98_run_command(conductor, byte);
    } else {
        conductor.expects = 0;
        if (byte == mpu_says::all_end) end_song();
    }
    if (conductor.expects == 0) mpu98_service_tracks();
}

void tick_host_clock() {
    if (mpu98.host_clock_ticks == 0) {
        mpu98.host_clock_ticks = mpu98.host_clock_pattern[mpu98.host_clock_phase++ % mpu98.host_clock_pattern.size()];
    }
    if (--mpu98.host_clock_ticks == 0) tell_guest(mpu_says::clock);
}

void arm_tempo_event(From from) {
    event_set(EventId::midi_tempo, static_cast<int32_t>(mpu98.tempo_clocks), mpu98_tempo_event, from);
}

}  // namespace

void mpu98_update_tempo() {
    // Eighth notes a minute, of 12 ticks for each unit of the timebase: a fifth of that is the ticks in a second.
    const uint32_t eighths = std::max(uint32_t{mpu98.relative_tempo} * mpu98.tempo / 32, 2 * slowest_tempo);
    const uint32_t timebase = mpu98.switches2 & mpu_switch2::no_timebase ? 1 : mpu98.timebase;
    mpu98.effective_tempo = static_cast<uint8_t>(std::min(eighths / 2, fastest_reported_tempo));
    mpu98.tempo_clocks = config.cpu_clock * 5 / (eighths * timebase);
}

void mpu98_start_clock() {
    if (!event_is_pending(EventId::midi_tempo)) arm_tempo_event(From::now);
}

void mpu98_stop_idle_clock() {
    const bool needed = (mpu98.switches1 & mpu_switch1::playing) || (mpu98.switches2 & mpu_switch2::clock_to_host);
    if (!needed) event_remove(EventId::midi_tempo);
}

void mpu98_start_play() {
    mpu98.switches1 |= mpu_switch1::playing;
    mpu98.pending_ticks = 0;
    mpu98_start_clock();
}

void mpu98_stop_play() {
    mpu98.switches1 &= ~mpu_switch1::playing;
    mpu98.track_phase = MpuTrackPhase::none;
    mpu98.position = mpu_position::idle;
    mpu98.request = 0;
    mpu98.tracks = {};
    mpu98.conductor = {};
    mpu98_stop_idle_clock();
}

void mpu98_tempo_event(EventItem& item) {
    if (!item.fired()) return;
    arm_tempo_event(From::last_due);
    if (mpu98.switches2 & mpu_switch2::clock_to_host) tick_host_clock();
    if (!(mpu98.switches1 & mpu_switch1::playing)) return;
    // The count of owed ticks stops at its top rather than wrap, or a round still waiting for the guest, or ended by
    // all-end, would be started again.
    if (mpu98.pending_ticks == std::numeric_limits<uint8_t>::max()) return;
    if (mpu98.pending_ticks++ == 0) {
        step_tracks();
        mpu98_service_tracks();
    }
}

void mpu98_data_write(uint8_t byte) {
    if (mpu98.command.expects != 0) {
        mpu98_command_data(mpu98.command, byte);
    } else if (mpu98.track_phase != MpuTrackPhase::none) {
        mpu98_track_data(byte);
    } else if (mpu98.conductor.expects != 0) {
        mpu98_conductor_data(byte);
    }
}

}  // namespace ovx
