// The PCM unit of the PC-9801-86: a 32 KB FIFO, played at one of eight rates, that interrupts when it runs low.
//
//   A460h  -------x the OPNA's extensions
//   A466h  write  101-aaaa attenuation     read  x------- full    -x------ empty    -------x sample clock
//   A468h  x------- play    --x----- interrupt on    ---x---- interrupt flag    ----x--- reset    -----xxx rate
//   A46Ah  -x------ 8 bits  --lr---- sides; while the interrupt is on, its threshold instead
//   A46Ch  data
//
// The FIFO is counted twice. The guest's count falls with the CPU's clock, and decides status and interrupt; the
// stream's falls as samples are mixed. After every render on the machine's thread the two are brought together.
#pragma once

#include <array>
#include <cstdint>

#include "machine/event.h"

namespace ovx {

inline constexpr uint16_t pcm86_control_port = 0xA460;
inline constexpr uint8_t pcm86_extension_on = 0x01;

// The last two samples that the resampler took from one channel.
struct Pcm86History {
    int32_t current, previous;
};

struct Pcm86State {
    // The resampler, which counts in 1024ths.
    int32_t phase;
    int32_t step;  // FIFO frames for an output sample; 0 without an output
    int32_t inverse_step;
    Pcm86History mono, left, right;

    // In bytes.
    uint32_t read_position, write_position;
    int32_t stream_count, guest_count;
    int32_t lag_limit;  // how far the stream may be behind the guest
    int32_t irq_threshold;

    int32_t volume_factor, volume_level;

    // In 64ths of a CPU clock.
    uint32_t clock_mark;  // up to which the guest's count has fallen
    uint32_t sample_clocks;

    int32_t frame_mask;
    uint8_t fifo_control;
    uint8_t control;
    uint8_t dac_control;
    uint8_t padding;
    uint8_t frame_shift;
    uint8_t irq_armed;  // data has come since the last interrupt
    uint8_t irq_pending;
    uint8_t more_padding;
    std::array<uint8_t, 0x10000> ring;
};
static_assert(sizeof(Pcm86State) == 65624);

bool is_valid(const Pcm86State& s);

inline Pcm86State pcm86;

void pcm86_set_rate(uint32_t rate);
void pcm86_set_volume(uint32_t volume);

void pcm86_reset();
void pcm86_bind();

// Works out again what depends on the output rate, the volume and the CPU's clock.
void pcm86_update();

// Whether the unit holds the interrupt line that it shares with the OPN's timers.
bool pcm86_irq_pending();

void pcm86_irq_event(EventItem& item);

}  // namespace ovx
