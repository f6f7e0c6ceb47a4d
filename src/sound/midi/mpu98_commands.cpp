// The commands of intelligent mode, with the parameters and messages that follow some of them.
#include "common/bytes.h"
#include "sound/midi/mpu98_internal.h"
#include "synth/midi.h"

namespace ovx {
namespace {

// The relative tempo that leaves the tempo as it is: mpu98_update_tempo takes 64 * 100 / 32 = 200
// eighths a minute, which is 100 quarters.
constexpr uint8_t unit_relative_tempo = 64;
constexpr uint8_t nothing = 0;

namespace request {
constexpr uint8_t first_track_ticks = 0xA0;
constexpr uint8_t record_ticks = 0xAB;
constexpr uint8_t version = 0xAC;
constexpr uint8_t revision = 0xAD;
constexpr uint8_t tempo = 0xAF;
}  // namespace request

namespace parameter {
constexpr uint8_t tempo = 0xE0;
constexpr uint8_t relative_tempo = 0xE1;
constexpr uint8_t graduation = 0xE2;
constexpr uint8_t clocks_per_beat = 0xE4;
constexpr uint8_t beats_per_measure = 0xE6;
constexpr uint8_t host_clock_rate = 0xE7;
constexpr uint8_t active_tracks = 0xEC;
constexpr uint8_t counting_tracks = 0xED;
constexpr uint8_t low_channels = 0xEE;
constexpr uint8_t high_channels = 0xEF;
}  // namespace parameter

void set_relative_tempo(uint8_t value) {
    mpu98.relative_tempo = value;
    mpu98_update_tempo();
}

// The rate is in quarters of a tick. Over four clocks, the quarters make some intervals one tick longer.
void set_host_clock_rate(uint8_t quarters) {
    // Row r holds r ones, so the four intervals add up to the rate itself. A rate of 13 gives 3
    // ticks and remainder 1, hence 4, 3, 3, 3, in all 13.
    constexpr uint8_t longer[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
    const uint8_t ticks = quarters < 4 ? 64 : quarters / 4;
    for (size_t i = 0; i < 4; ++i) mpu98.host_clock_pattern[i] = ticks + longer[quarters % 4][i];
    // At zero, tick_host_clock fetches an interval from the new pattern on its next tick instead
    // of finishing the old one.
    mpu98.host_clock_ticks = 0;
}

// Serves both the parameter bytes from the guest or the conductor and the defaults in
// mpu98_state_reset. A command without a case, such as graduation, still uses up its byte but
// changes nothing.
void set_parameter(uint8_t command, uint8_t value) {
    switch (command) {
        case parameter::tempo:
            mpu98.tempo = value;
            // A new tempo cancels any relative tempo. This call also recomputes the tick length,
            // so the tempo must be stored first.
            set_relative_tempo(unit_relative_tempo);
            break;
        case parameter::relative_tempo: set_relative_tempo(value); break;
        case parameter::clocks_per_beat: mpu98.clocks_per_beat = value; break;
        case parameter::beats_per_measure: mpu98.beats_per_measure = value; break;
        case parameter::host_clock_rate: set_host_clock_rate(value); break;
        case parameter::active_tracks: mpu98.active_tracks = value; break;
        case parameter::counting_tracks: mpu98.counting_tracks = value; break;
        // Each of the two channel commands replaces its own half of the mask and keeps the other.
        case parameter::low_channels: mpu98.channel_mask = make_word(value, high_byte(mpu98.channel_mask)); break;
        case parameter::high_channels: mpu98.channel_mask = make_word(low_byte(mpu98.channel_mask), value); break;
        default: break;
    }
}

// Bits 0-1 are for the real-time messages and bits 4-5 for recording; only playing, bits 2-3, is modelled.
void control_play(uint8_t command) {
    constexpr int stop = 1, start = 2;
    // With bits 0-1 clear the command leaves playing alone. 05h has action 1 and stops; 0Ah has
    // action 2 and starts.
    if ((command & 3) == 0) return;
    const int action = command >> 2 & 3;
    if (action == stop) mpu98_stop_play();
    if (action == start) mpu98_start_play();
}

// The bytes pass straight through from now on, so neither the tracks nor the clock to the host may go on.
void enter_uart_mode(uint8_t) {
    mpu98.uart_mode = true;
    // This must come before mpu98_stop_play, which keeps the tempo event alive as long as the
    // clock to the host is on.
    mpu98.switches2 &= ~mpu_switch2::clock_to_host;
    mpu98_stop_play();
    mpu98_device_reset();
}

// Switches come in pairs of commands, off and on.
void set_switch(uint8_t& switches, uint8_t command) { set_bits(switches, 1U << (command >> 1 & 7), command & 1); }

// 95h is switch 2, on: 95h >> 1 & 7 = 2, giving bit 04h, the clock to the host. Its range stands
// ahead of 90h-9Fh in the table, because the general entry would change the bit without starting
// or stopping the tempo event.
void switch_host_clock(uint8_t command) {
    set_switch(mpu98.switches2, command);
    if (mpu98.switches2 & mpu_switch2::clock_to_host) {
        mpu98_start_clock();
    } else {
        mpu98_stop_idle_clock();
    }
}

void answer_request(uint8_t command) {
    switch (command) {
        case request::record_ticks:
        case request::revision: mpu98_push_rx(0); break;
        case request::version: mpu98_push_rx(1); break;
        case request::tempo: mpu98_push_rx(mpu98.effective_tempo); break;
        // The table lets just A0h to A7h reach this case, so the index stays within the eight
        // tracks.
        default: mpu98_push_rx(mpu98.tracks[command - request::first_track_ticks].ticks); break;
    }
}

void clear_track_ticks(uint8_t) {
    for (MpuTrack& track : mpu98.tracks) track.ticks = 0;
}

void set_timebase(uint8_t command) {
    // The table admits C2h to C8h, so the timebase is 2 to 8. That is the range is_valid accepts,
    // and it keeps the divisor in mpu98_update_tempo from being zero.
    mpu98.timebase = command & 0x0F;
    mpu98_update_tempo();
}

void reset_everything(uint8_t) {
    mpu98_device_reset();
    // The state reset clears the playing and host clock switches but leaves the event queued, so
    // it is removed here. The receive queue is left alone, and the acknowledge already in it still
    // reaches the guest.
    event_remove(EventId::midi_tempo);
    mpu98_state_reset();
}

// Both ends belong to the range. A null run marks a command that acts through the bytes after it,
// whose kind expects gives.
struct CommandRange {
    uint8_t first, last;
    void (*run)(uint8_t command);
    uint8_t expects = nothing;
};

// The first range that holds a command counts. Any other command is acknowledged and does nothing.
constexpr CommandRange commands[] = {
    {0x00, 0x2F, control_play},
    {0x3F, 0x3F, enter_uart_mode},
    {0x80, 0x82, [](uint8_t command) { mpu98.clock_source = command - 0x80; }},
    {0x83, 0x85, [](uint8_t command) { mpu98.metronome = command - 0x83; }},
    {0x86, 0x8F, [](uint8_t command) { set_switch(mpu98.switches1, command); }},
    {0x94, 0x95, switch_host_clock},
    {0x90, 0x9F, [](uint8_t command) { set_switch(mpu98.switches2, command); }},
    {request::first_track_ticks, request::first_track_ticks + 7, answer_request},
    {request::record_ticks, request::revision, answer_request},
    {request::tempo, request::tempo, answer_request},
    {0xB1, 0xB1, [](uint8_t) { set_relative_tempo(unit_relative_tempo); }},
    {0xB8, 0xB8, clear_track_ticks},
    {0xC2, 0xC8, set_timebase},
    {0xD0, 0xD7, nullptr, mpu_expects::first_byte | mpu_expects::message},
    {0xDF, 0xDF, nullptr, mpu_expects::first_byte | mpu_expects::exclusive},
    {parameter::tempo, parameter::graduation, nullptr, mpu_expects::parameter},
    {parameter::clocks_per_beat, parameter::clocks_per_beat, nullptr, mpu_expects::parameter},
    {parameter::beats_per_measure, parameter::host_clock_rate, nullptr, mpu_expects::parameter},
    {parameter::active_tracks, parameter::high_channels, nullptr, mpu_expects::parameter},
    {0xFF, 0xFF, reset_everything},
};

void collect(MpuMessageBuffer& buffer, uint8_t byte) {
    // Bytes beyond the 512 are dropped, but the message goes on until its end is seen.
    if (buffer.collected < buffer.bytes.size()) buffer.bytes[buffer.collected++] = byte;
}

// Puts the running status in front when the message starts with a data byte; the caller then adds
// the byte itself. After a status of 90h, a first byte of 3Ch leaves 90h 3Ch collected with a
// length of 3, so one more byte completes it. A system status has length 1 and does not disturb
// the running status.
void begin_message(MpuMessageBuffer& buffer, uint8_t byte) {
    if (midi::is_channel_status(byte)) buffer.running_status = byte;
    if (!midi::is_status(byte)) collect(buffer, buffer.running_status);
    buffer.length = mpu98_message_length(midi::is_status(byte) ? byte : buffer.running_status);
}

// Returns whether the message has ended. Of the system messages, only a true exclusive goes out.
bool continue_exclusive(MpuMessageBuffer& buffer, uint8_t byte) {
    using namespace midi::status;
    const uint8_t first = buffer.bytes[0];
    // These two are swallowed: they end once three bytes are collected and nothing is sent. Any
    // other status but an exclusive ends at its first byte, also unsent.
    if (first == song_position || first == song_select) return buffer.collected >= 3;
    if (first != exclusive) return true;
    if (byte != end_of_exclusive) return false;

    // The end byte has been collected by now unless the buffer was already full, in which case the
    // last byte held is a different one.
    mpu98_send(std::span(buffer.bytes).first(buffer.collected));
    // One that was cut short must still end, or the device would take the notes that follow for more of it.
    if (buffer.bytes[buffer.collected - 1] != end_of_exclusive) mpu98_send({&byte, 1});
    return true;
}

// Takes one byte for whichever buffer, the command port's or the conductor's, is in the middle of
// a message. Clearing expects tells the callers that it is finished.
void mpu98_assemble_message(MpuMessageBuffer& buffer, uint8_t byte) {
    const bool is_exclusive = !(buffer.expects & mpu_expects::message);
    if (buffer.expects & mpu_expects::first_byte) {
        buffer.expects &= ~mpu_expects::first_byte;
        buffer.collected = 0;
        // An exclusive brings its own first byte and has no length known beforehand, so it skips
        // this step.
        if (!is_exclusive) begin_message(buffer, byte);
    }
    collect(buffer, byte);

    if (is_exclusive) {
        if (continue_exclusive(buffer, byte)) buffer.expects = nothing;
    } else if (buffer.collected >= buffer.length) {
        mpu98_send(std::span(buffer.bytes).first(buffer.collected));
        buffer.expects = nothing;
    }
}

}  // namespace

// A data byte gives 0, so the caller has to pass the running status when a message starts without
// a status of its own.
uint8_t mpu98_message_length(uint8_t status) {
    if (midi::is_channel_status(status)) return midi::channel_message_length(status);
    return midi::is_status(status) ? 1 : 0;
}

// Returns the sequencer to its defaults but keeps the ports, the interrupt, the receive queue and
// UART mode.
void mpu98_state_reset() {
    mpu98.track_phase = MpuTrackPhase::none;
    mpu98.pending_ticks = 0;
    mpu98.position = mpu_position::idle;
    mpu98.request = 0;
    mpu98.command = mpu98.conductor = {};
    mpu98.tracks = {};

    // The power-on positions.
    mpu98.clock_source = 0;
    mpu98.metronome = 1;
    mpu98.switches1 = mpu_switch1::midi_thru | mpu_switch1::measure_end;
    mpu98.switches2 = mpu_switch2::real_time_input;
    // The timebase and the switches must be in place before the tempo is set below, since
    // mpu98_update_tempo reads both. Tempo 100 then makes 200 eighths times 5, and cpu_clock * 5 /
    // 1000 is 200 ticks a second.
    mpu98.timebase = 120 / 24;
    mpu98.channel_mask = 0xFFFF;
    set_parameter(parameter::tempo, 100);
    set_parameter(parameter::clocks_per_beat, 12);
    set_parameter(parameter::beats_per_measure, 8);
    // 240 quarters of a tick make each interval 60 ticks.
    set_parameter(parameter::host_clock_rate, 240);
    set_parameter(parameter::active_tracks, 0);
    set_parameter(parameter::counting_tracks, 0);
}

void mpu98_run_command(MpuMessageBuffer& buffer, uint8_t command) {
    // Kept for set_parameter, which needs it when the parameter byte arrives. Clearing expects
    // drops whatever an earlier command was still waiting for, even if the new one is unknown.
    buffer.command = command;
    buffer.expects = nothing;
    for (const CommandRange& range : commands) {
        if (command < range.first || command > range.last) continue;
        if (range.run) range.run(command);
        buffer.expects = range.expects;
        return;
    }
}

void mpu98_command_data(MpuMessageBuffer& buffer, uint8_t byte) {
    if (buffer.expects & (mpu_expects::message | mpu_expects::exclusive)) {
        mpu98_assemble_message(buffer, byte);
        return;
    }
    // A parameter is a single byte: after E0h, a byte of 120 sets the tempo to 120 and the buffer
    // expects nothing more.
    if (buffer.expects & mpu_expects::parameter) set_parameter(buffer.command, byte);
    buffer.expects = nothing;
}

}  // namespace ovx
