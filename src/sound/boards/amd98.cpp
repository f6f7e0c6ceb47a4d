/*
 * Connects the board's ports to its PSGs, drums and timer. A program latches a register number
 * through an address port, then reads or writes it through the data port. Writes to the second PSG
 * can also drop a strobe on its port B, which passes the byte on the first PSG's port B to the
 * third PSG or to the drums. The drums are sine waves computed once for the output rate, so
 * amd98_init must set the rate before amd98_bind makes them and attaches the streams.
 */
#include "sound/boards/amd98.h"

#include <cmath>
#include <numbers>

#include "machine/devices/pic.h"
#include "machine/ioport.h"
#include "sound/boards/board_timer.h"
#include "sound/chips/psg.h"
#include "sound/pcm_voices.h"

namespace ovx {
namespace {

namespace port {
constexpr uint16_t address1 = 0xD8;
constexpr uint16_t address2 = 0xD9;
constexpr uint16_t data1 = 0xDA;
constexpr uint16_t data2 = 0xDB;
constexpr uint16_t timer_count = 0xDC;
constexpr uint16_t timer_mode = 0xDE;
}  // namespace port

// The third PSG's bus, on port B of the second. It acts when the strobe falls.
namespace bus {
constexpr uint8_t strobe = 0x01;
constexpr uint8_t operation = 0xC2;
constexpr uint8_t latch_address = 0x42;
constexpr uint8_t write_data = 0x40;
}  // namespace bus

constexpr Irq timer_irq{13};
constexpr uint16_t ignored_count = 8;

// ---- Drums

constexpr size_t drum_count = 4;

// Decays and sweeps are factors for this many seconds.
constexpr double envelope_step = 256.0 / 44100;
// Compared with the envelope's level, not with the wave, which passes through zero in every cycle.
constexpr double inaudible = 128;
constexpr double full_turn = 2 * std::numbers::pi;

struct DrumSet {
    uint32_t rate = 0;
    std::array<PcmSample, drum_count> samples;
    PcmVoiceSet mixer{};
} drums;

// Gives `emit` the samples of a dying sine wave, up to where it rises through zero too quietly to matter.
// `angle_at` is called for each sample in turn, with the number of envelope steps that have passed.
template <class Angle, class Emit>
void ring_out(uint32_t rate, double amplitude, double decay, Angle angle_at, Emit emit) {
    // Starting at 0 rather than below it keeps the first sample from counting as a rise through
    // zero.
    double before = 0;
    // No drum lasts longer than a second. The bass falls from 24000 to 128 in about 92 envelope
    // steps, or 0.53 seconds, and then plays on to its next rise through zero.
    for (uint32_t i = 0; i < rate; ++i) {
        const double steps = i / (rate * envelope_step);
        const double level = amplitude * std::pow(decay, steps);
        const double wave = std::sin(angle_at(steps));
        if (level < inaudible && before < 0 && wave >= 0) return;
        before = wave;
        emit(static_cast<int16_t>(level * wave));
    }
}

template <class Angle>
PcmSample record_drum(uint32_t rate, double amplitude, double decay, Angle angle_at) {
    // The first pass only counts, so that the second can fill a sample of the exact size. Both
    // must produce the same wave: ring_out takes angle_at by value, so a function that accumulates
    // its angle starts from zero in each pass.
    size_t count = 0;
    ring_out(rate, amplitude, decay, angle_at, [&](int16_t) { ++count; });
    PcmSample sample(count);
    if (!sample.empty()) {
        ring_out(rate, amplitude, decay, angle_at,
                 [next = sample.samples().begin()](int16_t value) mutable { *next++ = value; });
    }
    return sample;
}

// The period is in samples at 44100 Hz.
PcmSample amd98_synth_damped_sine(uint32_t rate, double amplitude, double period, double decay) {
    // A step stands for 256 samples at 44100 Hz whatever the output rate, so the pitch does not
    // depend on it. The bass period of 889.05 samples is about 49.6 Hz.
    return record_drum(rate, amplitude, decay, [=](double steps) { return full_turn * 256 * steps / period; });
}

PcmSample amd98_synth_swept_sine(uint32_t rate, double amplitude, double hertz, double decay, double sweep) {
    return record_drum(rate, amplitude, decay, [=, angle = 0.0](double steps) mutable {
        // The pitch changes all the time, so the angle has to be summed sample by sample. This
        // relies on ring_out calling it exactly once for each sample, in order.
        return angle += full_turn * hertz / rate * std::pow(sweep, steps);
    });
}

void amd98_make_samples() {
    // Samples are kept from one bind to the next. A new rate takes effect because amd98_init
    // empties them first.
    if (!drums.samples[0].empty()) return;
    drums.samples = {
        amd98_synth_damped_sine(drums.rate, 24000, 889.0476190476, 0.9446717478),       // bass
        amd98_synth_swept_sine(drums.rate, 6400, 172.9411764706, 0.8665145391, 0.996),  // low tom
        amd98_synth_swept_sine(drums.rate, 9600, 213.0, 0.8665145391, 0.996),           // high tom
        amd98_synth_damped_sine(drums.rate, 12000, 255.44, 0.8538230481),               // snare
    };
}

void amd98_rhythm_trigger(uint8_t keys) {
    const SoundChange change;
    for (size_t i = 0; i < drum_count; ++i) {
        // Bit i starts drum i in the order of amd98_make_samples, so 0x09 is bass and snare. The
        // upper four bits do nothing.
        if (keys >> i & 1) drums.mixer.voices[i].start();
    }
}

// ---- PSGs

void amd98_psg_setup(PsgState& psg) {
    psg_set_channel_output(psg, 0, PsgOutput::right_only);
    psg_set_channel_output(psg, 1, PsgOutput::both);
    psg_set_channel_output(psg, 2, PsgOutput::left_only);
}

// Takes the control byte from before the strobe fell: 0x43 latches the data byte as an address,
// 0x41 writes it to the latched register. Other operations are ignored.
void run_third_psg_bus(uint8_t control) {
    const uint8_t data = psgs[0].registers[psg_reg::port_b];
    if ((control & bus::operation) == bus::latch_address) amd98.third_address = data;
    if ((control & bus::operation) != bus::write_data) return;

    if (amd98.third_address < psg_reg::port_a) psg_write_reg(psgs[2], amd98.third_address, data);
    // The third PSG's port B leads to the drums, so the byte triggers them and is not stored in
    // the chip.
    if (amd98.third_address == psg_reg::port_b) amd98_rhythm_trigger(data);
}

// Port A leads nowhere.
bool is_wired(uint8_t reg) { return reg < psg_reg::count && reg != psg_reg::port_a; }

void write_psg(size_t chip, uint8_t value) {
    const uint8_t reg = amd98.address[chip];
    if (is_wired(reg)) psg_write_reg(psgs[chip], reg, value);
}

uint8_t read_psg(size_t chip) {
    const uint8_t reg = amd98.address[chip];
    return is_wired(reg) ? psg_read_reg(psgs[chip], reg) : open_bus;
}

void amd98_out_addr1(uint16_t, uint8_t value) { amd98.address[0] = value; }
void amd98_out_addr2(uint16_t, uint8_t value) { amd98.address[1] = value; }
void amd98_out_data1(uint16_t, uint8_t value) { write_psg(0, value); }
uint8_t amd98_in_data1(uint16_t) { return read_psg(0); }
uint8_t amd98_in_data2(uint16_t) { return read_psg(1); }

void amd98_out_data2(uint16_t, uint8_t value) {
    // A reference, so that it shows the port's new value after the write, while the copy keeps the
    // old one. A write to another register leaves both equal and moves no strobe.
    const uint8_t& control = psgs[1].registers[psg_reg::port_b];
    const uint8_t before = control;
    write_psg(1, value);
    if (before & ~control & bus::strobe) run_third_psg_bus(before);
}

// ---- Timer

PitChannel& timer() { return pit[PitKind::amd98]; }

void amd98_timer_start(From from) {
    event_set(EventId::board_timer, board_timer_clocks(timer().count, ignored_count), amd98_timer_event, from);
}

void amd98_out_timer_count(uint16_t, uint8_t value) {
    if (pit_write_count(timer(), value) == 0) amd98_timer_start(From::now);
}

void amd98_out_timer_mode(uint16_t, uint8_t value) { pit_write_control(timer(), value); }

}  // namespace

void amd98_init(uint32_t rate) {
    // Comes first because it clears the rate along with the old samples.
    amd98_term();
    drums.rate = rate;
}

void amd98_term() {
    // The voices point into the samples, so both go together while the lock keeps the stream out.
    const SoundLock lock;
    drums = {};
}

void amd98_bind() {
    // The samples must exist before the voices below take views of them. Making them is slow and
    // is done before the lock is taken.
    amd98_make_samples();

    const SoundLock lock;
    for (PsgState& psg : psgs) {
        amd98_psg_setup(psg);
        psg_restore(psg);
        sound_add_stream<psg_stream_callback>(psg);
    }
    for (size_t i = 0; i < drum_count; ++i) {
        drums.mixer.voices[i] = {drums.samples[i].samples(), voice_flag::centre, voice_unity_level, {}};
    }
    sound_add_stream<sound_pcmmix_callback>(drums.mixer);

    ioport_attach_out(port::address1, amd98_out_addr1);
    ioport_attach_out(port::address2, amd98_out_addr2);
    ioport_attach_out(port::data1, amd98_out_data1);
    ioport_attach_out(port::data2, amd98_out_data2);
    ioport_attach_out(port::timer_count, amd98_out_timer_count);
    ioport_attach_out(port::timer_mode, amd98_out_timer_mode);
    ioport_attach_in(port::data1, amd98_in_data1);
    ioport_attach_in(port::data2, amd98_in_data2);
}

void amd98_timer_event(EventItem& item) {
    if (!item.fired()) return;
    // Counting from when the event was due, not from now, keeps late handling from stretching the
    // period.
    if (timer().is_periodic()) amd98_timer_start(From::last_due);
    pic_raise_irq(timer_irq);
}

}  // namespace ovx
