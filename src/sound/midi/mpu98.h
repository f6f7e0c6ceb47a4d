// The MPU-PC98II MIDI interface: a data port and, two above it, a command and status port. Jumpers choose the ports
// (C0D0h to FCD0h) and the interrupt.
//
//   status  x------- nothing to read    -x------ busy sending
//
// In UART mode every data byte goes straight out. In intelligent mode the interface is a sequencer: it counts tempo
// ticks for eight tracks and a conductor, and asks the guest for each one's next event as it falls due.
// Recording, the metronome, external clocks and the channel tables are not modelled.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "machine/config.h"
#include "machine/event.h"
#include "machine/port_device.h"

namespace ovx {

namespace mpu_status {
inline constexpr uint8_t write_busy = 0x40;
inline constexpr uint8_t nothing_to_read = 0x80;
}  // namespace mpu_status

// What the interface says to the guest.
namespace mpu_says {
inline constexpr uint8_t track_request = 0xF0;  // plus the track
inline constexpr uint8_t conductor_request = 0xF9;
inline constexpr uint8_t all_end = 0xFC;
inline constexpr uint8_t clock = 0xFD;
inline constexpr uint8_t acknowledge = 0xFE;
}  // namespace mpu_says

// What a message buffer takes its next byte for.
namespace mpu_expects {
inline constexpr uint8_t timing = 0x01;
inline constexpr uint8_t command = 0x02;
inline constexpr uint8_t parameter = 0x08;
inline constexpr uint8_t message = 0x10;
inline constexpr uint8_t exclusive = 0x20;
inline constexpr uint8_t first_byte = 0x80;  // of either
}  // namespace mpu_expects

namespace mpu_switch1 {
inline constexpr uint8_t playing = 0x01;
inline constexpr uint8_t midi_thru = 0x10;    // stored only
inline constexpr uint8_t measure_end = 0x40;  // stored only
inline constexpr uint8_t conductor = 0x80;
}  // namespace mpu_switch1

namespace mpu_switch2 {
inline constexpr uint8_t real_time_input = 0x01;  // stored only
inline constexpr uint8_t no_timebase = 0x02;
inline constexpr uint8_t clock_to_host = 0x04;
}  // namespace mpu_switch2

// Whose turn it is within a tick.
namespace mpu_position {
inline constexpr uint8_t idle = 0;
inline constexpr uint8_t conductor = 1;
inline constexpr uint8_t first_track = 2;
inline constexpr uint8_t last_track = 9;
}  // namespace mpu_position

// What the track that has asked takes its next byte for.
enum class MpuTrackPhase : uint8_t { none = 0, timing = 1, first_byte = 2, message = 4 };

// Collects a command and what follows it, for the command port or for the conductor.
struct MpuMessageBuffer {
    uint8_t expects;
    uint8_t ticks;  // until the conductor is due
    uint8_t command;
    uint8_t running_status;
    uint32_t collected;
    uint32_t length;
    std::array<uint8_t, 512> bytes;
};

struct MpuTrack {
    uint8_t ticks;  // until it is due
    uint8_t length;
    uint8_t missing;
    uint8_t running_status;
    std::array<uint8_t, 3> spare;
    std::array<uint8_t, 4> message;
};

struct Mpu98State {
    uint16_t port;
    uint8_t irq;
    uint8_t data_latch;
    uint32_t byte_clocks;
    uint32_t tempo_clocks;
    uint8_t position;
    uint8_t request;  // for the guest, once it has read the queue; 0 when there is none

    uint8_t host_clock_ticks;
    uint8_t host_clock_phase;
    std::array<uint8_t, 4> host_clock_pattern;

    uint8_t active_tracks;
    uint8_t status;
    uint8_t uart_mode;
    uint8_t switches1, switches2;
    uint8_t tempo;
    uint8_t relative_tempo;
    uint8_t effective_tempo;
    uint8_t timebase;  // in 24 ticks per quarter note
    MpuTrackPhase track_phase;
    uint8_t pending_ticks;

    // Stored only.
    uint8_t clock_source;
    uint8_t metronome;
    uint8_t clocks_per_beat;
    uint8_t beats_per_measure;
    uint8_t counting_tracks;
    uint32_t channel_mask;

    uint32_t rx_count;
    uint32_t rx_position;
    std::array<uint8_t, 128> rx;

    MpuMessageBuffer command;
    std::array<MpuTrack, 8> tracks;
    MpuMessageBuffer conductor;
};
static_assert(sizeof(MpuMessageBuffer) == 524 && sizeof(MpuTrack) == 11 && sizeof(Mpu98State) == 1312);

inline bool is_valid(const MpuMessageBuffer& b) { return b.collected <= b.bytes.size(); }
inline bool is_valid(const MpuTrack& t) { return size_t{t.length} + t.missing <= t.message.size(); }

inline bool is_valid(const Mpu98State& s) {
    constexpr uint32_t fastest_cpu = base_clock_2_5mhz * max_clock_multiple;
    return s.irq < 16 && s.byte_clocks <= fastest_cpu / 1000 && s.tempo_clocks > 0 && s.tempo_clocks <= fastest_cpu &&
           s.position <= mpu_position::last_track && s.timebase >= 2 && s.timebase <= 8 && s.rx_count <= s.rx.size() &&
           s.rx_position < s.rx.size() && is_valid(s.command) && is_valid(s.conductor) &&
           std::ranges::all_of(s.tracks, [](const MpuTrack& track) { return is_valid(track); });
}

inline Mpu98State mpu98;

// Null until the guest touches a port. With the null device, the interface is absent.
inline PortDevice* mpu98_device;

void mpu98_init();
void mpu98_term();

// Releases the device, so the sound stream's sources must have been emptied.
void mpu98_reset();
void mpu98_bind();

void mpu98_poll_input();

// Silences the device, and puts its programs and controllers back to their defaults.
void mpu98_device_reset();

void mpu98_tempo_event(EventItem& item);
void mpu98_write_wait_event(EventItem& item);

}  // namespace ovx
