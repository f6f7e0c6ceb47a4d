/*
 * Plays the PCM FIFO into the sound mix and answers its ports. Data bytes go into a ring, from
 * which the stream callback takes frames and resamples them through the Mixer of the current
 * format. Meanwhile the guest's count is worked out from the CPU clock whenever it is needed, and
 * an event is set for the moment it should reach the threshold. Ring, stream count and resampler
 * are shared with the wave thread, so the ports change them under a SoundLock or a SoundChange.
 */
#include "sound/chips/pcm86.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/bytes.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/ioport.h"
#include "sound/boards/fmboard.h"
#include "sound/chips/opn_timer.h"
#include "sound/stream.h"

namespace ovx {
namespace {

namespace port {
constexpr uint16_t volume = 0xA466;
constexpr uint16_t fifo_status = 0xA466;
constexpr uint16_t fifo_control = 0xA468;
constexpr uint16_t dac_control = 0xA46A;
constexpr uint16_t fifo_data = 0xA46C;
constexpr uint16_t reading_zero[] = {0xA462, 0xA464, fifo_data, 0xA46E};
}  // namespace port

namespace fifo {
constexpr uint8_t play = 0x80;
constexpr uint8_t irq_enable = 0x20;
constexpr uint8_t irq_flag = 0x10;
constexpr uint8_t reset = 0x08;
constexpr uint8_t rate = 0x07;
}  // namespace fifo

namespace status {
constexpr uint8_t full = 0x80;
constexpr uint8_t empty = 0x40;
constexpr uint8_t sample_clock = 0x01;
}  // namespace status

namespace dac {
constexpr uint8_t eight_bits = 0x40;
constexpr uint8_t left = 0x20;
constexpr uint8_t right = 0x10;
constexpr uint8_t stereo = left | right;
constexpr uint8_t after_reset = stereo | 0x02;
}  // namespace dac

constexpr uint8_t board_id = 0x40;
constexpr uint8_t volume_selector = 0xE0, pcm_volume = 0xA0, max_volume_level = 15;

constexpr int32_t fifo_size = 32768;
constexpr int32_t largest_frame = 4;
constexpr int32_t threshold_unit = 128;
constexpr int32_t whole = 1024;  // the resampler's one
constexpr uint32_t clock_fraction = 64;

struct FifoRate {
    // Held in eighths because the slower rates are not whole: 44010 stands for 5501.25 Hz. Every
    // lag_frames is about 14.5 ms at its own rate.
    uint32_t eighths;  // of a hertz
    int32_t lag_frames;
};
constexpr FifoRate rates[] = {{352800, 640}, {264600, 480}, {176400, 320}, {132300, 240},
                              {88200, 160},  {66150, 120},  {44010, 80},   {33075, 60}};

// Kept apart from Pcm86State, so that the memset in pcm86_reset does not lose the settings.
struct Pcm86Config {
    uint32_t rate;
    int32_t volume;
} pcm86_config;

const FifoRate& fifo_rate() { return rates[pcm86.fifo_control & fifo::rate]; }
bool is_playing() { return pcm86.fifo_control & fifo::play; }
// This wraps around, so it may only be used in unsigned differences from clock_mark.
uint32_t now() { return cpu.clock() * clock_fraction; }

void pcm86_set_rate_index(uint8_t index) {
    const uint32_t eighths = rates[index].eighths;
    // Dividing before the multiple is applied keeps the product small. At an output rate of 44100
    // Hz, a FIFO rate of 22050 Hz gives a step of 512 and an inverse step of 2048. Without an
    // output rate the step is 0, which makes the stream callback return at once.
    pcm86.sample_clocks = config.base_clock * clock_fraction / eighths * config.multiple * 8;
    pcm86.step = pcm86_config.rate ? static_cast<int32_t>(eighths * (whole / 8) / pcm86_config.rate) : 0;
    pcm86.inverse_step = static_cast<int32_t>(pcm86_config.rate * whole * 8 / eighths);
}

void update_lag_limit() { pcm86.lag_limit = fifo_rate().lag_frames << pcm86.frame_shift; }

void set_format(uint8_t value) {
    pcm86.dac_control = value;
    // 16 bits and stereo each double the frame, so the shift runs from 0 for 8 bits on one side to
    // 2 for 16 bits on both. The lag limit is in bytes and has to follow.
    pcm86.frame_shift = !(value & dac::eight_bits) + ((value & dac::stereo) == dac::stereo);
    pcm86.frame_mask = (1 << pcm86.frame_shift) - 1;
    update_lag_limit();
}

// ---- The guest's count, which only the machine's thread touches

void drain_guest_count() {
    const uint32_t periods = (now() - pcm86.clock_mark) / pcm86.sample_clocks;
    // The mark moves by whole periods only, so the rest of a period counts towards the next call.
    // It moves while playback is stopped too, as the sample clock in the status is read from it.
    pcm86.clock_mark += periods * pcm86.sample_clocks;
    if (!is_playing()) return;

    // The start of a frame stays behind.
    pcm86.guest_count -= static_cast<int32_t>(periods << pcm86.frame_shift);
    // With 6 bytes and frames of 4, two periods give -2, and -2 & 3 leaves the 2 bytes that make
    // no whole frame.
    if (pcm86.guest_count < 0) pcm86.guest_count &= pcm86.frame_mask;
}

// The mixer goes first: were it to find the guest's count already lowered, it would take itself for lagging.
void catch_up() {
    if (now() - pcm86.clock_mark < pcm86.sample_clocks) return;
    if (is_playing()) sound_sync();
    // If the render has already drained the count, the mark has moved on, and only periods not yet
    // counted are taken here.
    drain_guest_count();
}

bool is_running_low() { return pcm86.guest_count <= pcm86.irq_threshold; }

// Disarming limits this to one interrupt for each refill, since only a write to the data port arms
// it again.
void flag_irq() {
    pcm86.irq_armed = 0;
    pcm86.irq_pending = 1;
}

void pcm86_schedule_irq() {
    if (!is_playing() || is_running_low()) return;
    const uint32_t eighths = fifo_rate().eighths;
    // Working in blocks of 128 frames keeps the fraction that a whole number of clocks per frame
    // would lose. At 2457600 Hz and 44100 frames a second a block takes 7134 clocks, so 1000 bytes
    // of 16-bit stereo above the threshold, or 250 frames, give 13933 clocks times the multiple.
    // Should the event come early, interrupt_or_schedule sets another for the rest.
    const uint32_t clocks_per_128_frames = (config.base_clock * 128 * 8 + eighths - 1) / eighths;
    const uint32_t frames = (pcm86.guest_count - pcm86.irq_threshold + pcm86.frame_mask) >> pcm86.frame_shift;
    const uint32_t clocks = frames * clocks_per_128_frames / 128 * config.multiple;
    event_set(EventId::pcm86, static_cast<int32_t>(clocks), pcm86_irq_event, From::now);
}

void interrupt_or_schedule() {
    if (is_running_low()) {
        flag_irq();
        pic_raise_irq(opn_timer.irq);
    } else {
        pcm86_schedule_irq();
    }
}

// ---- The stream's count

void drop_bytes(int32_t count) {
    pcm86.stream_count -= count;
    // The position runs on freely and is reduced only when the ring is read. It may wrap at 32
    // bits, because the ring's size is a power of two.
    pcm86.read_position += count;
}

// Counts move by whole frames of any format.
void pcm86_consume() {
    drain_guest_count();
    // A negative lag means that the mixer has taken more than the guest's clock allows. The
    // guest's count is then lowered to follow, which can bring it to the threshold, so the
    // interrupt is decided here as well.
    const int32_t lag = pcm86.stream_count - pcm86.guest_count;
    if (lag < 0) {
        pcm86.guest_count = std::max(pcm86.guest_count + (lag & -largest_frame), 0);
        interrupt_or_schedule();
    } else if (lag > pcm86.lag_limit) {
        // Rounding down to multiples of 4 keeps the read position at the start of a frame: with a
        // limit of 2560, a lag of 2567 drops 4 bytes, not 7.
        drop_bytes((lag - pcm86.lag_limit) & -largest_frame);
    }
}

// Samples are signed, with the high byte first.
template <int bytes>
int32_t take_sample() {
    const auto take = [] { return pcm86.ring[pcm86.read_position++ % pcm86.ring.size()]; };
    // The high byte is taken in a statement of its own to fix the order of the two reads. An 8-bit
    // sample becomes the high byte over a zero low byte, so both widths have the same range.
    const uint8_t high = take();
    return static_cast<int16_t>(make_word(bytes == 2 ? take() : 0, high));
}

// The resampler for one format. Every output sample is a sum of FIFO samples whose weights add up to `whole`.
template <int sample_bytes, bool stereo>
class Mixer {
public:
    static void mix(std::span<MixFrame> mix) {
        const bool slower = pcm86.step < whole;
        for (MixFrame& frame : mix) {
            MixFrame sum{};
            // When the FIFO runs dry, the unfinished sum is dropped and the rest of the mix stays
            // as it was. Phase and history are cleared, so playback resumes from silence.
            if (!(slower ? interpolate(sum) : average(sum))) {
                pcm86.phase = 0;
                left() = right() = {};
                return;
            }
            if (pcm86.dac_control & dac::left) frame.left += scale(sum.left);
            if (pcm86.dac_control & dac::right) frame.right += scale(sum.right);
        }
    }

private:
    static Pcm86History& left() { return stereo ? pcm86.left : pcm86.mono; }
    static Pcm86History& right() { return stereo ? pcm86.right : pcm86.mono; }
    // The weights add a factor of 1024, which the two shifts of 20 bits in all take out again,
    // along with 10 bits of volume. A steady sample of 1000 at a factor of 960 gives 16000 * 960
    // >> 14 = 937.
    static int32_t scale(int32_t sum) { return static_cast<int32_t>(int64_t{pcm86.volume_factor} * (sum >> 6) >> 14); }

    static void add(MixFrame& sum, int32_t Pcm86History::*sample, int32_t weight) {
        sum.left += left().*sample * weight;
        sum.right += right().*sample * weight;
    }

    static bool take_frame() {
        constexpr int32_t frame_bytes = stereo ? 2 * sample_bytes : sample_bytes;
        // An incomplete frame stays in the FIFO until its remaining bytes arrive.
        if (pcm86.stream_count < frame_bytes) return false;
        pcm86.stream_count -= frame_bytes;
        left() = {take_sample<sample_bytes>(), left().current};
        if (stereo) right() = {take_sample<sample_bytes>(), right().current};
        return true;
    }

    // The phase is the weight of the previous frame. At a step of 512 the outputs alternate
    // between the current frame alone and an even blend of the last two. As the step is below
    // `whole`, one new frame is enough for each output.
    static bool interpolate(MixFrame& sum) {
        if (pcm86.phase < 0) {
            pcm86.phase += whole;
            if (!take_frame()) return false;
        }
        add(sum, &Pcm86History::previous, pcm86.phase);
        add(sum, &Pcm86History::current, whole - pcm86.phase);
        pcm86.phase -= pcm86.step;
        return true;
    }

    // A phase below zero is the share of the last frame that the previous output left over. With
    // an inverse step of 400, the first output weighs three frames 400, 400 and 224 and ends at
    // -176; the next starts with 176 of that third frame, then adds 400, 400 and 48.
    static bool average(MixFrame& sum) {
        add(sum, &Pcm86History::current, -pcm86.phase);
        pcm86.phase += whole;
        do {
            if (!take_frame()) return false;
            add(sum, &Pcm86History::current, std::min(pcm86.phase, pcm86.inverse_step));
            pcm86.phase -= pcm86.inverse_step;
        } while (pcm86.phase > 0);
        return true;
    }
};

constexpr auto pcm86_mix_16_mono = Mixer<2, false>::mix;
constexpr auto pcm86_mix_16_stereo = Mixer<2, true>::mix;
constexpr auto pcm86_mix_8_mono = Mixer<1, false>::mix;
constexpr auto pcm86_mix_8_stereo = Mixer<1, true>::mix;

void pcm86_stream_callback(void*, std::span<MixFrame> mix) {
    if (!is_playing() || !pcm86.step) return;

    const bool eight_bits = pcm86.dac_control & dac::eight_bits;
    const uint8_t sides = pcm86.dac_control & dac::stereo;
    // With both sides off no frame is taken, and the stream falls behind until pcm86_consume drops
    // the excess.
    if (sides == dac::stereo) {
        (eight_bits ? pcm86_mix_8_stereo : pcm86_mix_16_stereo)(mix);
    } else if (sides) {
        (eight_bits ? pcm86_mix_8_mono : pcm86_mix_16_mono)(mix);
    }

    // What the wave thread mixes is accounted for by the next render on the machine's.
    if (sound_on_machine_thread()) pcm86_consume();
}

// ---- Ports

void pcm86_out_control(uint16_t, uint8_t value) {
    pcm86.control = value;
    fmboard_extension(value & pcm86_extension_on);
}

void pcm86_out_volume(uint16_t, uint8_t value) {
    if ((value & volume_selector) != pcm_volume) return;
    const SoundChange change;
    // The port gives attenuation, so its low four bits are inverted: 0xA3 sets level 12, and 0xAF
    // is silent.
    pcm86.volume_level = ~value & max_volume_level;
    pcm86.volume_factor = pcm86_config.volume * pcm86.volume_level;
}

void pcm86_out_fifo_control(uint16_t, uint8_t value) {
    const SoundChange change;
    // Reset, play and the interrupt flag act on a change of their bit, so writing the same value
    // again does not empty the FIFO twice.
    const uint8_t changed = std::exchange(pcm86.fifo_control, value) ^ value;
    const uint8_t raised = changed & value;

    if (raised & fifo::reset) {
        pcm86.read_position = pcm86.write_position = 0;
        pcm86.stream_count = pcm86.guest_count = 0;
    }
    // Counting starts from this moment, so the time before it takes nothing from the new data.
    if (raised & (fifo::reset | fifo::play)) pcm86.clock_mark = now();
    // The pending interrupt is cleared as the bit falls, so the guest has to have written it as 1
    // before.
    if (changed & ~value & fifo::irq_flag) pcm86.irq_pending = 0;
    if (changed & fifo::rate) {
        update_lag_limit();
        pcm86_set_rate_index(value & fifo::rate);
    }
    pcm86_schedule_irq();
}

void pcm86_out_dac_control(uint16_t, uint8_t value) {
    const SoundChange change;
    if (pcm86.fifo_control & fifo::irq_enable) {
        // A value of 0 means 128 bytes. 255 would mean all 32768, and is held to 32764 so that a
        // full FIFO still lies above the threshold.
        pcm86.irq_threshold = std::min((value + 1) * threshold_unit, fifo_size - largest_frame);
    } else {
        set_format(value);
    }
    pcm86_schedule_irq();
}

void pcm86_out_fifo_data(uint16_t, uint8_t value) {
    // Past a full FIFO the guest's count stays put, though the byte is still stored for the
    // stream.
    pcm86.guest_count = std::min(pcm86.guest_count + 1, fifo_size);
    pcm86.irq_armed = 1;

    const SoundLock lock;
    pcm86.ring[pcm86.write_position] = value;
    pcm86.write_position = (pcm86.write_position + 1) % pcm86.ring.size();
    // The stream may hold the lag on top of a full FIFO, at most 32768 + 2560 bytes. That is well
    // below the ring's 65536, so a write never reaches unread data. At the limit the oldest 4
    // bytes make room.
    if (++pcm86.stream_count >= fifo_size + pcm86.lag_limit) drop_bytes(largest_frame);
}

uint8_t pcm86_in_control(uint16_t) { return board_id | (pcm86.control & pcm86_extension_on); }
uint8_t pcm86_in_dac_control(uint16_t) { return pcm86.dac_control; }
uint8_t pcm86_in_zero(uint16_t) { return 0; }

uint8_t pcm86_in_fifo_status(uint16_t) {
    catch_up();
    const bool second_half = 2 * (now() - pcm86.clock_mark) >= pcm86.sample_clocks;
    const uint8_t fill = pcm86.guest_count >= fifo_size ? status::full : pcm86.guest_count == 0 ? status::empty : 0;
    return fill | (second_half ? status::sample_clock : 0);
}

uint8_t pcm86_in_fifo_control(uint16_t) {
    // The flag shows the pending state, not the bit last written, and asking for it can itself set
    // the interrupt pending.
    return (pcm86.fifo_control & ~fifo::irq_flag) | (pcm86_irq_pending() ? fifo::irq_flag : 0);
}

}  // namespace

bool is_valid(const Pcm86State& s) {
    const auto in = [](int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; };
    const auto is_sample = [&](const Pcm86History& h) {
        return in(h.current, INT16_MIN, INT16_MAX) && in(h.previous, INT16_MIN, INT16_MAX);
    };
    const int32_t most_lag = rates[0].lag_frames * largest_frame;
    // The inverse step has to be at least 1 while there is a step, or the loop in average would
    // never end. The sample clocks must not be 0 either, as the guest's count divides by them.
    return in(s.phase, -whole, whole) && in(s.step, 0, 4 * whole) && in(s.inverse_step, s.step != 0, 16 * whole) &&
           is_sample(s.mono) && is_sample(s.left) && is_sample(s.right) && s.write_position < s.ring.size() &&
           in(s.stream_count, 0, fifo_size + most_lag) && in(s.guest_count, 0, fifo_size) &&
           in(s.lag_limit, 0, most_lag) && in(s.irq_threshold, 0, fifo_size) &&
           in(s.volume_level, 0, max_volume_level) && in(s.volume_factor, 0, UINT8_MAX * max_volume_level) &&
           in(s.sample_clocks, clock_fraction, INT32_MAX) && s.frame_shift <= 2 &&
           s.frame_mask == (1 << s.frame_shift) - 1;
}

// This only stores the rate; the steps follow at the next pcm86_update or change of FIFO rate.
void pcm86_set_rate(uint32_t rate) { pcm86_config.rate = rate; }

void pcm86_set_volume(uint32_t volume) {
    pcm86_config.volume = static_cast<int32_t>(volume);
    pcm86_update();
}

void pcm86_reset() {
    const SoundLock lock;
    std::memset(&pcm86, 0, sizeof pcm86);
    pcm86.irq_threshold = threshold_unit;
    set_format(dac::after_reset);
    // The memset leaves sample_clocks at 0, which drain_guest_count divides by, so this call has
    // to follow. It takes the lock a second time, so SoundLock has to allow nesting.
    pcm86_update();
}

void pcm86_update() {
    const SoundLock lock;
    pcm86.volume_factor = pcm86_config.volume * pcm86.volume_level;
    pcm86_set_rate_index(pcm86.fifo_control & fifo::rate);
}

void pcm86_bind() {
    sound_add_stream(&pcm86, pcm86_stream_callback, Unheard::plays_on);

    ioport_attach_out(pcm86_control_port, pcm86_out_control);
    ioport_attach_out(port::volume, pcm86_out_volume);
    ioport_attach_out(port::fifo_control, pcm86_out_fifo_control);
    ioport_attach_out(port::dac_control, pcm86_out_dac_control);
    ioport_attach_out(port::fifo_data, pcm86_out_fifo_data);

    ioport_attach_in(pcm86_control_port, pcm86_in_control);
    ioport_attach_in(port::fifo_status, pcm86_in_fifo_status);
    ioport_attach_in(port::fifo_control, pcm86_in_fifo_control);
    ioport_attach_in(port::dac_control, pcm86_in_dac_control);
    for (const uint16_t number : port::reading_zero) ioport_attach_in(number, pcm86_in_zero);
}

// This is more than a query: with the interrupt enabled it brings the count up to date and may set
// the pending flag. It does not raise the line, which is left to the caller.
bool pcm86_irq_pending() {
    if (pcm86.irq_pending || !(pcm86.fifo_control & fifo::irq_enable)) return pcm86.irq_pending;
    catch_up();
    if (pcm86.irq_armed && is_running_low()) flag_irq();
    return pcm86.irq_pending;
}

void pcm86_irq_event(EventItem& item) {
    if (!item.fired() || !pcm86.irq_armed) return;
    catch_up();
    interrupt_or_schedule();
}

}  // namespace ovx
