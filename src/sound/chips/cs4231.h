// The playback side of the CS4231 codec on the PC-9801-118: a FIFO that DMA or the guest fills.
//
//   register 8   fff----- format    ---x---- stereo    ----ddd- divisor    -------x crystal
//   register 9   -x------ programmed playback    -----x-- single DMA channel    -------x play
//   register 10  ------x- interrupt at the terminal count
//
// Unsigned 8-bit and big-endian 16-bit samples play; the other formats are silent. The mixer is not modelled.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/devices/dmac.h"
#include "machine/event.h"
#include "sound/stream.h"

namespace ovx {

inline constexpr uint8_t cs4231_no_line = 0xFF;  // for the IRQ and the DMA channel
inline constexpr uint16_t cs4231_no_port = 0xFFFF;

// The board's own configuration is kept here too.
struct Cs4231State {
    uint32_t capacity, count, read_position;  // of the FIFO
    uint32_t phase, step;                     // in frames, with 12 bits of fraction
    uint8_t configured;
    uint8_t port_selector;
    uint8_t irq, dma_channel;
    std::array<uint16_t, 8> port_map;
    uint8_t line_select;
    uint8_t index;
    uint8_t status;
    uint8_t unused;
    uint8_t control;  // port A460h
    uint8_t extra_latch;
    std::array<uint8_t, 32> registers;
    std::array<uint8_t, 512> ring;
    std::array<uint8_t, 2> padding;
};
static_assert(sizeof(Cs4231State) == 592);

bool is_valid(const Cs4231State& s);

inline Cs4231State cs4231;

void cs4231_set_rate(uint32_t rate);
void cs4231_reset();

// Works out again what depends on the output rate.
void cs4231_update();

void cs4231_write_indexed(uint8_t reg, uint8_t value);
void cs4231_write_fifo(uint8_t value);

// Its DMA control procedure, cs4231_dma_proc, is in machine/peripherals.h.
void cs4231_dma_event(EventItem& item);

void cs4231_stream_callback(Cs4231State& state, std::span<MixFrame> mix);

}  // namespace ovx
