/*
 * Plays codec samples from a 512-byte ring into the sound mix, resampling them to the output rate.
 * A timed DMA event fills the ring in blocks, or the guest does so a byte at a time. DMA start
 * arms that event, which arms itself again while the channel has bytes to go, and the stream
 * callback takes whole frames out. The filling side works under a SoundLock or a SoundChange,
 * because it shares count and positions with the renderer.
 */
#include "sound/chips/cs4231.h"

#include <algorithm>
#include <utility>

#include "common/bytes.h"
#include "machine/config.h"
#include "machine/devices/pic.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

namespace reg_index {
constexpr uint8_t format = 8;
constexpr uint8_t interface = 9;
constexpr uint8_t pins = 10;
}  // namespace reg_index

constexpr uint8_t sample_layout = 0xF0;
constexpr uint8_t play = 0x01, single_dma = 0x04, programmed_playback = 0x40;
constexpr uint8_t irq_enable = 0x02;
constexpr uint8_t interrupted = 0x01;  // in the status

constexpr uint32_t fifo_size = std::tuple_size_v<decltype(Cs4231State::ring)>;
constexpr uint32_t largest_frame = 4;
constexpr int phase_shift = 12;
constexpr uint32_t phase_fraction = (1 << phase_shift) - 1;

// The FIFO is refilled this often; it holds more than that at any rate.
constexpr uint32_t samples_between_transfers = 16;

uint32_t output_rate;

// Bit 0 picks the crystal and bits 1-3 the divisor: 0Bh gives 264600 / 6 = 44100 Hz.
uint32_t codec_rate() {
    constexpr uint32_t crystals[] = {384000, 264600};
    constexpr uint32_t divisors[] = {48, 24, 14, 12, 7, 6, 8, 40};
    const uint8_t format = cs4231.registers[reg_index::format];
    return crystals[format & 1] / divisors[format >> 1 & 7];
}

uint32_t write_position() { return (cs4231.read_position + cs4231.count) % fifo_size; }

// Unsigned negation gives the distance up to the next multiple of four: position 6 skips 2 bytes,
// and a count of 9 becomes 7, then 4. Four bytes hold a whole number of frames in each playable
// layout, so both ends of the FIFO then lie on a frame boundary.
void cs4231_align_fifo() {
    const uint32_t skipped = -cs4231.read_position % largest_frame;
    cs4231.read_position += skipped;
    cs4231.count = (cs4231.count - std::min(skipped, cs4231.count)) / largest_frame * largest_frame;
}

void apply_interface(uint8_t value) {
    // Playback that starts again begins on a whole frame.
    if (!(value & play)) cs4231.phase = 0;
    if (cs4231.dma_channel == cs4231_no_line) return;
    dmac.channels[cs4231.dma_channel].device_request = (value & play) && (value & single_dma);
    dmac_check();
}

void schedule_transfer(From from) {
    // Without a rate the division below would be by zero.
    if (!output_rate) return;
    const uint32_t clocks = config.cpu_clock * samples_between_transfers / output_rate;
    event_set(EventId::cs4231, static_cast<int32_t>(clocks), cs4231_dma_event, from);
}

// Returns whether DMA filled the whole of the free stretch that it was offered.
bool transfer_stretch() {
    const uint32_t start = write_position();
    // A block must be contiguous: with 100 bytes held and writing at 500, room is 12, and the next
    // call gets the other 400 from the start of the ring.
    const uint32_t room = std::min(fifo_size - cs4231.count, fifo_size - start);
    const uint32_t moved = dmac_read_block(cs4231.dma_channel, std::span(cs4231.ring).subspan(start, room));
    cs4231.count += moved;
    return moved == room;
}

template <uint32_t sample_bytes>
int32_t sample_at(const Cs4231State& state, uint32_t offset) {
    const auto byte = [&](uint32_t i) { return state.ring[(state.read_position + offset + i) % fifo_size]; };
    // Unsigned bytes are centred on 128, so 0 becomes -32768 and 255 becomes 32512.
    return sample_bytes == 1 ? (byte(0) - 128) * 256 : static_cast<int16_t>(make_word(byte(1), byte(0)));
}

template <uint32_t sample_bytes, uint32_t channels>
void render(Cs4231State& state, std::span<MixFrame> mix) {
    constexpr uint32_t frame_bytes = sample_bytes * channels;
    const uint32_t frames = state.count / frame_bytes;

    for (MixFrame& frame : mix) {
        const uint32_t index = state.phase >> phase_shift;
        if (index >= frames) break;
        const auto interpolate = [&](uint32_t offset) {
            const int32_t from = sample_at<sample_bytes>(state, index * frame_bytes + offset);
            const int32_t to = sample_at<sample_bytes>(state, std::min(index + 1, frames - 1) * frame_bytes + offset);
            return from + ((to - from) * static_cast<int32_t>(state.phase & phase_fraction) >> phase_shift);
        };
        const int32_t left = interpolate(0);
        frame.left += left;
        frame.right += channels == 2 ? interpolate(sample_bytes) : left;
        state.phase += state.step;
    }

    // The phase can step past the last frame: with 3 frames and a step of 2.0 it ends at 4, yet
    // only 3 frames may leave the count.
    const uint32_t used = std::min(frames, state.phase >> phase_shift) * frame_bytes;
    state.read_position += used;
    state.count -= used;
    state.phase &= phase_fraction;
}

void cs4231_render_none(Cs4231State&, std::span<MixFrame>) {}

// By the format and stereo bits.
constexpr auto renderers = [] {
    std::array<void (*)(Cs4231State&, std::span<MixFrame>), 16> table{};
    table.fill(cs4231_render_none);
    table[0x0] = render<1, 1>;
    table[0x1] = render<1, 2>;
    table[0xC] = render<2, 1>;
    table[0xD] = render<2, 2>;
    return table;
}();

}  // namespace

bool is_valid(const Cs4231State& s) {
    // read_position is not tested because its uses reduce it modulo a divisor of 2^32, so it may
    // run on and wrap.
    return s.capacity == fifo_size && s.count <= fifo_size && s.phase <= phase_fraction && s.step < 8 << phase_shift &&
           (s.irq < 16 || s.irq == cs4231_no_line) && (s.dma_channel < dma_channels || s.dma_channel == cs4231_no_line);
}

void cs4231_set_rate(uint32_t rate) { output_rate = rate; }

void cs4231_reset() {
    const SoundLock lock;
    cs4231 = {};
    cs4231.capacity = fifo_size;
    // Zero would name a real line, so the absent ones need their own value.
    cs4231.irq = cs4231.dma_channel = cs4231_no_line;
    cs4231.port_map.fill(cs4231_no_port);
    cs4231_update();
}

void cs4231_update() {
    const SoundLock lock;
    cs4231.step = output_rate ? (codec_rate() << phase_shift) / output_rate : 0;
}

void cs4231_write_indexed(uint8_t reg, uint8_t value) {
    const SoundChange change;
    // The exclusive or leaves the bits that differ, so writing the same value again neither
    // realigns the FIFO nor resets the phase.
    const uint8_t changed = std::exchange(cs4231.registers[reg], value) ^ value;
    if (reg == reg_index::format) {
        if (changed & sample_layout) cs4231_align_fifo();
        cs4231_update();
    } else if (reg == reg_index::interface && changed & (play | single_dma)) {
        apply_interface(value);
    }
}

void cs4231_write_fifo(uint8_t value) {
    if (!(cs4231.registers[reg_index::interface] & programmed_playback)) return;
    const SoundLock lock;
    if (cs4231.count == fifo_size) sound_sync();
    // Syncing may have rendered frames and so freed room; a byte that still finds the ring full is
    // dropped.
    if (cs4231.count == fifo_size) return;
    cs4231.ring[write_position()] = value;
    ++cs4231.count;
}

// The codec is never "ready", since it takes its bytes in blocks and wants none between instructions.
bool cs4231_dma_proc(DmaEvent event) {
    switch (event) {
        case DmaEvent::start: schedule_transfer(From::now); break;
        case DmaEvent::stop: event_remove(EventId::cs4231); break;
        case DmaEvent::terminal_count:
            if (!(cs4231.registers[reg_index::pins] & irq_enable) || cs4231.irq == cs4231_no_line) break;
            cs4231.status = interrupted;
            pic_raise_irq(static_cast<Irq>(cs4231.irq));
            break;
    }
    return false;
}

void cs4231_dma_event(EventItem& item) {
    if (!item.fired() || cs4231.dma_channel == cs4231_no_line) return;
    const SoundChange change;

    // The free space is in two stretches where it passes the end of the ring.
    while (cs4231.count < fifo_size && transfer_stretch()) {
    }
    // With nothing left to transfer the event lapses until DMA starts again.
    if (dmac.channels[cs4231.dma_channel].count) schedule_transfer(From::last_due);
}

void cs4231_stream_callback(Cs4231State& state, std::span<MixFrame> mix) {
    if (!(state.registers[reg_index::interface] & play) || !state.step) return;
    renderers[state.registers[reg_index::format] >> 4](state, mix);
}

}  // namespace ovx
