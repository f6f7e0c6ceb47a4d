/*
 * Works out a running counter from the CPU clock whenever it is read. The count is the stored
 * ticks plus the whole ticks since the mark, and artic_update moves both forward together. The
 * tick length comes from config.cpu_clock, so config must be built first.
 */
#include "machine/devices/artic.h"

#include "common/bytes.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

constexpr uint32_t ticks_per_second = 307200;
constexpr uint32_t count_mask = 0xFFFFFF;
constexpr int32_t wait_clocks = 20;

uint32_t half_clocks_per_tick() { return 2 * config.cpu_clock / ticks_per_second; }

uint32_t ticks_since_mark() {
    // The signed cast makes a mark ahead of the clock count as no ticks, not as a huge number.
    const auto half_clocks = static_cast<int32_t>(2 * cpu.clock() - artic.mark);
    return half_clocks > 0 ? static_cast<uint32_t>(half_clocks) / half_clocks_per_tick() : 0;
}

uint8_t artic_in8(uint16_t port) {
    const uint16_t word = artic_in16(port);
    return port & 1 ? high_byte(word) : low_byte(word);
}

void artic_out_wait(uint16_t, uint8_t) { cpu.remaining_clocks -= wait_clocks; }

}  // namespace

void artic_reset() { artic = {}; }

void artic_bind() {
    for (uint16_t port = artic_port::first; port <= artic_port::last; ++port) ioport_attach_in(port, artic_in8);
    ioport_attach_out(artic_port::last, artic_out_wait);
}

uint32_t artic_get_count() { return (artic.ticks + ticks_since_mark()) & count_mask; }

// The word at 5Ch is the count's low end, that at 5Eh its high end.
uint16_t artic_in16(uint16_t port) { return static_cast<uint16_t>(artic_get_count() >> (port & 2 ? 8 : 0)); }

void artic_update() {
    const uint32_t ticks = ticks_since_mark();
    // Only whole ticks move the mark, so the remainder is kept: at 13 half clocks a tick, 30
    // elapsed give 2 ticks, move the mark by 26 and leave 4.
    artic.mark += ticks * half_clocks_per_tick();
    artic.ticks += ticks;
}

}  // namespace ovx
