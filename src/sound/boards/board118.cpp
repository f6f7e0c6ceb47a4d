/*
 * Decides which ports the codec answers at and carries out what is written there. A selector port
 * picks an entry of the port map in cs4231, and two more ports read or change its bytes. The
 * window functions compare a port with the map on each access, so a move takes effect at once with
 * nothing to attach again. board118_config_reset fills the map and the interrupt and DMA choice
 * that the rest relies on.
 */
#include "sound/boards/board118.h"

#include "common/bytes.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"
#include "sound/boards/fmboard.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/pcm86.h"

namespace ovx {
namespace {

constexpr uint16_t selector_port = 0xC24, entry_low_port = 0xC2B, entry_high_port = 0xC2D;
// Entries can be written only with bit 5 of the selector set and bit 3 clear: 0x25 opens entry 5,
// 0x2D does not.
constexpr uint8_t selector_mode = 0x28, selector_writes = 0x20;
constexpr uint8_t board_id = 0x80;

// The two entries of the port map that can be moved.
struct Window {
    uint8_t entry, size;
};
constexpr Window codec_window{0, 8}, extra_window{5, 2};

enum CodecPort : uint8_t { lines = 0, version = 3, index = 4, indexed = 5, status = 6, data = 7 };
constexpr uint8_t codec_version = 4;
// Bits 3-5 hold 4 and bits 0-2 hold 2, which the tables in select_lines turn into IRQ 12 and
// channel 1.
constexpr uint8_t irq12_and_dma1 = 0x22;
constexpr uint8_t initialising = 0x80;  // in the index; never shown

// Negative for a port outside the window.
int offset_in(Window window, uint16_t port) {
    const uint16_t base = cs4231.port_map[window.entry];
    // The sum is an int, so a window near 0xFFFF does not wrap. With the base at 0xF40, port 0xF45
    // gives 5 and 0xF3E gives -2; callers test only the sign.
    return base != cs4231_no_port && port < base + window.size ? port - base : -1;
}

void attach_dma() {
    // The old channel is let go first, so that a change never leaves the codec on two, and a
    // choice of none leaves it on none.
    dmac_detach(DmaDevice::cs4231);
    if (cs4231.dma_channel != cs4231_no_line) dmac_attach(DmaDevice::cs4231, cs4231.dma_channel);
}

void select_lines(uint8_t value) {
    constexpr uint8_t none = cs4231_no_line;
    constexpr uint8_t irqs[] = {none, 3, 6, 10, 12, none, none, none};
    constexpr uint8_t channels[] = {none, 0, 1, 3, none, none, none, none};
    // The whole byte is kept for reading back, including choices that select no line.
    cs4231.line_select = value;
    cs4231.irq = irqs[value >> 3 & 7];
    cs4231.dma_channel = channels[value & 7];
    attach_dma();
}

// The index is stored as written, so the remainder is what keeps it within the registers.
uint8_t selected_register() { return cs4231.index % cs4231.registers.size(); }

void cs4231_out_window(int offset, uint8_t value) {
    switch (offset) {
        case lines: select_lines(value); break;
        case index: cs4231.index = value; break;
        case indexed: cs4231_write_indexed(selected_register(), value); break;
        // Any value written clears the status.
        case status: cs4231.status = 0; break;
        case data: cs4231_write_fifo(value); break;
        default: break;
    }
}

uint8_t cs4231_in_window(int offset) {
    switch (offset) {
        case lines: return cs4231.line_select;
        case version: return codec_version;
        case index: return cs4231.index & ~initialising;
        case indexed: return cs4231.registers[selected_register()];
        case status: return cs4231.status;
        default: return 0;
    }
}

void board118_out_ext_window(int offset, uint8_t value) {
    if (offset == 0) cs4231.extra_latch = value;
}

uint8_t board118_in_ext_window(int offset) {
    if (offset == 0) return cs4231.extra_latch;
    // The second port answers 0 only while the latch holds 1.
    return cs4231.extra_latch == 1 ? 0 : open_bus;
}

uint8_t selected_entry() { return cs4231.port_selector % cs4231.port_map.size(); }

void out_selector(uint16_t, uint8_t value) { cs4231.port_selector = value; }
uint8_t in_selector(uint16_t) { return cs4231.port_selector | board_id; }

void out_entry(uint16_t port, uint8_t value) {
    const bool movable = selected_entry() == codec_window.entry || selected_entry() == extra_window.entry;
    // Entries other than the two windows can be read but not moved.
    if (!movable || (cs4231.port_selector & selector_mode) != selector_writes) return;
    uint16_t& entry = cs4231.port_map[selected_entry()];
    // Each byte counts at once. Moving 0xF40 to 0x1460 low byte first puts the window at 0xF60 in
    // between.
    entry = port == entry_low_port ? make_word(value, high_byte(entry)) : make_word(low_byte(entry), value);
}

uint8_t in_entry(uint16_t port) {
    const uint16_t entry = cs4231.port_map[selected_entry()];
    return port == entry_low_port ? low_byte(entry) : high_byte(entry);
}

void out_control(uint16_t, uint8_t value) {
    cs4231.control = value;
    fmboard_extension(value & pcm86_extension_on);
}

// Only the extension bit reads back, together with the board's id, though the whole byte is
// stored.
uint8_t in_control(uint16_t) { return board_id | (cs4231.control & pcm86_extension_on); }

}  // namespace

void board118_config_reset() {
    cs4231.configured = 1;
    cs4231.port_map = {0xF40, pcm86_control_port, 0xF48, cs4231_no_port, 0x188, 0xF4A, cs4231_no_port, cs4231_no_port};
    // This also attaches the DMA channel, through attach_dma.
    select_lines(irq12_and_dma1);
}

void board118_config_bind() {
    // A state load resets the board after it has restored the DMA controller.
    attach_dma();
    sound_add_stream<cs4231_stream_callback>(cs4231, Unheard::plays_on);

    ioport_attach_out(selector_port, out_selector);
    ioport_attach_in(selector_port, in_selector);
    // Only fixed ports are attached here. The two windows can move, so board118_window_out and
    // board118_window_in find them by the map.
    for (const uint16_t port : {entry_low_port, entry_high_port}) {
        ioport_attach_out(port, out_entry);
        ioport_attach_in(port, in_entry);
    }
    ioport_attach_out(pcm86_control_port, out_control);
    ioport_attach_in(pcm86_control_port, in_control);
}

bool board118_window_out(uint16_t port, uint8_t value) {
    const int in_codec = offset_in(codec_window, port), in_extra = offset_in(extra_window, port);
    if (in_codec >= 0) {
        cs4231_out_window(in_codec, value);
    } else if (in_extra >= 0) {
        board118_out_ext_window(in_extra, value);
    }
    // True tells the caller that the port was in a window, even if the write had no effect. Should
    // the windows overlap, the codec's wins.
    return in_codec >= 0 || in_extra >= 0;
}

// Leaves value untouched when it returns false.
bool board118_window_in(uint16_t port, uint8_t& value) {
    const int in_codec = offset_in(codec_window, port), in_extra = offset_in(extra_window, port);
    if (in_codec >= 0) {
        value = cs4231_in_window(in_codec);
    } else if (in_extra >= 0) {
        value = board118_in_ext_window(in_extra);
    }
    return in_codec >= 0 || in_extra >= 0;
}

}  // namespace ovx
