/*
 * Turns the guest's port writes and reads into the state of two display controllers. Command and
 * parameter bytes wait in a queue per controller. When the queue is worked through, a command
 * selects a byte range of `GdcParameters`, and the parameters after it fill that range and raise
 * redraw flags on the layer that the controller feeds. On the slave, figure commands and completed
 * data writes go on to the drawing code. Writing a command works through the queue at once, while
 * parameters may sit there until the next command, status read or flush.
 */
#include "machine/devices/gdc_chip.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/devices/gdc_draw.h"
#include "machine/event.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

namespace command {
constexpr uint8_t stop2 = 0x05;
constexpr uint8_t stop = 0x0C;
constexpr uint8_t start = 0x0D;
constexpr uint8_t sync_off = 0x0E;
constexpr uint8_t sync_on = 0x0F;
constexpr uint8_t zoom = 0x46;
constexpr uint8_t pitch = 0x47;
constexpr uint8_t csrw = 0x49;
constexpr uint8_t mask = 0x4A;
constexpr uint8_t csrform = 0x4B;
constexpr uint8_t figs = 0x4C;
constexpr uint8_t gchrd = 0x68;
constexpr uint8_t start2 = 0x6B;
constexpr uint8_t figd = 0x6C;
constexpr uint8_t pram = 0x70;  // plus the first byte to write
constexpr uint8_t lprd = 0xC0;
constexpr uint8_t csrr = 0xE0;

// WDAT, RDAT and their DMA forms.
constexpr bool moves_data(uint8_t value) { return (value & 0x60) == 0x20; }
// Takes 0x20-0x23, 0x28-0x2B, 0x30-0x33 and 0x38-0x3B. Bit 2 marks a DMA form and bit 7 a read,
// and neither may start a write from the parameter port.
constexpr bool is_wdat(uint8_t value) { return (value & 0xE4) == 0x20; }

// By `GdcTransfer`.
constexpr uint8_t data_bytes(uint8_t value) {
    return std::array<uint8_t, 4>{2, 0, 1, 1}[static_cast<size_t>(gdc_transfer_of(value))];
}
}  // namespace command

// Set above the value byte, so that one queue keeps commands and parameters apart and in their
// order of arrival.
constexpr uint16_t fifo_command = 0x100;

// Where in `GdcParameters` a command's bytes go or come from.
struct GdcCommandInfo {
    uint8_t position, writes, reads;
};

// Indexed by the command byte. An entry left at zero makes the command take and give nothing, so
// parameters after it are dropped. CSRW fills two fields as one range, so `cursor_high` has to
// follow `cursor` directly.
constexpr auto command_table = [] {
    using P = GdcParameters;
    std::array<GdcCommandInfo, 256> table{};
    table[command::sync_off] = table[command::sync_on] = {offsetof(P, sync), sizeof(P::sync), 0};
    table[command::zoom] = {offsetof(P, zoom), sizeof(P::zoom), 0};
    table[command::pitch] = {offsetof(P, pitch), sizeof(P::pitch), 0};
    table[command::csrw] = {offsetof(P, cursor), sizeof(P::cursor) + sizeof(P::cursor_high), 0};
    table[command::mask] = {offsetof(P, mask), sizeof(P::mask), 0};
    table[command::csrform] = {offsetof(P, cursor_form), sizeof(P::cursor_form), 0};
    table[command::figs] = {offsetof(P, figure), sizeof(P::figure), 0};
    table[command::lprd] = {offsetof(P, light_pen), 0, sizeof(P::light_pen)};
    table[command::csrr] = {offsetof(P, cursor_readback), 0, sizeof(P::cursor_readback)};
    // Each PRAM command starts at its own byte and may write up to the end: 0x73 starts at the
    // fourth byte and takes three fewer than 0x70.
    for (size_t n = 0; n < sizeof(P::pram); ++n) {
        table[command::pram + n] = {low_byte(offsetof(P, pram) + n), low_byte(sizeof(P::pram) - n), 0};
    }
    for (size_t value = 0; value < table.size(); ++value) {
        if (command::moves_data(value)) table[value] = {offsetof(P, data), command::data_bytes(value), 0};
    }
    return table;
}();

// For each controller and parameter byte, the layer flags that a new value raises.
constexpr auto GdcParamDirty = [] {
    using P = GdcParameters;
    using Flags = std::array<uint8_t, sizeof(P)>;
    // `end` is exclusive, and bits are ORed in, so overlapping ranges add up. The ranges run from
    // field to field: reordering `GdcParameters` changes which bytes they cover.
    const auto raise = [](Flags& flags, size_t first, size_t end, uint8_t bits) {
        for (size_t i = first; i < end; ++i) flags[i] |= bits;
    };
    Flags master{}, slave{};
    raise(master, offsetof(P, sync) + 1, offsetof(P, zoom), layer_flag::settings_changed);
    raise(master, offsetof(P, cursor_form), offsetof(P, pram), layer_flag::settings_changed);
    raise(master, offsetof(P, cursor_form), offsetof(P, light_pen), layer_flag::rebuild_all);
    raise(master, offsetof(P, cursor), offsetof(P, mask), layer_flag::settings_changed);

    raise(slave, offsetof(P, sync) + 1, offsetof(P, zoom), layer_flag::settings_changed);
    // SYNC bytes from the seventh on thus get both flags, new settings and a rebuild.
    raise(slave, offsetof(P, sync) + 6, offsetof(P, cursor_form) + 1, layer_flag::rebuild_all);
    raise(slave, offsetof(P, pram), offsetof(P, light_pen), layer_flag::rebuild_all);
    return std::array{master, slave};
}();

uint8_t& layer_flags(Gdc which) { return which == Gdc::master ? display.text_flags : display.graphics_flags; }

void act_on_command(Gdc which, uint8_t value) {
    GdcChip& chip = gdc[which];
    switch (value) {
        case command::stop:
        case command::stop2:
        case command::sync_off:
            layer_flags(which) &= ~layer_flag::shown;
            screen_redraw_request |= redraw::all_lines;
            break;
        case command::start:
        case command::start2:
        case command::sync_on:
            layer_flags(which) |= layer_flag::shown | layer_flag::rebuild_all;
            screen_redraw_request |= redraw::all_lines;
            break;
        case command::gchrd:
            if (which == Gdc::slave) gdc_draw_gchrd();
            break;
        case command::figd:
            if (which == Gdc::slave) gdc_draw_figd();
            break;
        case command::csrr:
            // The address goes out low byte first, then the two bits above it: a cursor of 0x1234
            // with a high part of 5 reads as 0x34, 0x12, 0x01.
            chip.cursor_readback = {low_byte(chip.cursor), high_byte(chip.cursor), low_byte(chip.cursor_high & 3)};
            break;
        default:
            // Outlives the command, since FIGD and GCHRD later draw with the mode in its low bits.
            if (command::moves_data(value)) chip.data_mode = value;
    }
}

void take_command(Gdc which, uint8_t value) {
    GdcChip& chip = gdc[which];
    const GdcCommandInfo info = command_table[value];
    // The new counts replace those of the command before, so parameters still owed to that one are
    // given up.
    chip.command = value;
    chip.position = info.position;
    chip.writes_left = info.writes;
    chip.reads_left = info.reads;
    // Makes `gdc_write_parameter` pass the slave's bytes on at once, so that a WDAT acts with its
    // last byte and not only at the next command or status read.
    chip.awaits_data = command::moves_data(value) && info.writes != 0;
    act_on_command(which, value);
}

void take_parameter(Gdc which, uint8_t value) {
    GdcChip& chip = gdc[which];
    // Bytes beyond what the command takes are ignored, which keeps `position` inside its range.
    if (chip.writes_left == 0) return;

    const uint8_t position = chip.position++;
    // Only a byte that differs raises flags, so writing the same settings again costs no redraw.
    if (std::exchange(bytes_of(chip)[position], value) != value) {
        layer_flags(which) |= GdcParamDirty[static_cast<size_t>(which)][position];
    }
    // The decrement has to stay first in the condition: it must happen for every byte, whichever
    // controller and command it belongs to.
    if (--chip.writes_left == 0 && which == Gdc::slave && command::is_wdat(chip.command)) {
        gdc_write_data();
        chip.awaits_data = 0;
    }
}

void enqueue(GdcChip& chip, uint16_t entry) {
    // `fifo_count` is both the fill level and the next free index. An entry that finds the queue
    // full is dropped.
    if (chip.fifo_count < chip.fifo.size()) chip.fifo[chip.fifo_count++] = entry;
}

// Instructions, as words.
namespace opcode {
constexpr uint16_t jump_to_next = 0x00EB;
constexpr uint16_t out_5f_al = 0x5FE6;  // the customary short delay
constexpr uint16_t test_al_vsync = 0x20A8;
constexpr uint16_t and_al_vsync = 0x2024;
constexpr uint8_t jz = 0x74;
constexpr uint8_t jnz = 0x75;
}  // namespace opcode

// Whether the IN that is running starts a loop that does nothing but wait for the vertical sync to change.
bool guest_awaits_vsync_change() {
    // `in_address` lies just behind a two-byte IN, which is where the loop has to jump back to.
    const uint32_t loop_start = cpu.in_address - 2;
    constexpr uint32_t longest_loop = 128;

    // Both instructions that may be skipped are two bytes long, hence the step. The bound is the
    // reach of a short jump, 128 bytes back from its own end.
    for (uint32_t at = cpu.in_address; at + 4 - loop_start <= longest_loop; at += 2) {
        const uint16_t instruction = mem_read16(at);
        if (instruction == opcode::jump_to_next || instruction == opcode::out_5f_al) continue;
        if (instruction != opcode::test_al_vsync && instruction != opcode::and_al_vsync) return false;
        // The jump must close the loop exactly and wait on the state that holds now. With the IN
        // at 0x100 and the test at 0x102, the jump ends at 0x106 and its displacement is 0xFA
        // (-6). While the sync is off, the word sought is therefore 0xFA74, a JZ.
        return mem_read16(at + 2) == make_word(gdc.vsync ? opcode::jnz : opcode::jz, low_byte(loop_start - (at + 4)));
    }
    return false;
}

uint8_t beam_status() {
    const int32_t clocks = event_remaining(EventId::frame);
    const bool hblank = clocks >= 0 && clocks % gdc.timing.line_clocks < gdc.timing.line_display_clocks;
    // `vsync` holds the status bit itself, not a truth value, so it is merged as it is.
    return gdc.vsync | (hblank ? gdc_status::hblank : 0);
}

uint8_t fifo_status(const GdcChip& chip) {
    return (chip.reads_left ? gdc_status::data_ready : 0) |
           (chip.fifo_count == chip.fifo.size() ? gdc_status::fifo_full : 0) |
           (chip.fifo_count == 0 ? gdc_status::fifo_empty : 0);
}

}  // namespace

void gdc_process_fifo(Gdc which) {
    GdcChip& chip = gdc[which];
    // The count is reset as the span is taken; the entries stay in the array and are handled in
    // order.
    for (const uint16_t entry : std::span(chip.fifo).first(std::exchange(chip.fifo_count, 0))) {
        if (entry & fifo_command) {
            take_command(which, low_byte(entry));
        } else {
            take_parameter(which, low_byte(entry));
        }
    }
}

// Queued entries still take effect; then the command in progress is cut off, and parameters are
// ignored until the next one.
void gdc_flush(Gdc which) {
    gdc_process_fifo(which);
    gdc[which].writes_left = 0;
    gdc[which].reads_left = 0;
}

// Keeps the figure type. The defaults mean 8 dots to a character line (D = 8) and a data write of
// one word (DC = 0).
void gdc_clear_draw_params(GdcChip& chip) {
    chip.figure = {.type = chip.figure.type, .dc = 0, .d = 8, .d2 = 8, .d1 = 0xFFFF, .dm = 0xFFFF};
}

void gdc_write_parameter(Gdc which, uint8_t value) {
    enqueue(gdc[which], value);
    if (which == Gdc::slave && gdc.slave.awaits_data) gdc_process_fifo(which);
}

void gdc_write_command(Gdc which, uint8_t value) {
    enqueue(gdc[which], fifo_command | value);
    gdc_process_fifo(which);
}

uint8_t gdc_read_status(Gdc which) {
    // Composed before the queue is worked through, so this read reports the fill level that the
    // guest left behind.
    uint8_t status = gdc_status::light_pen | beam_status() | fifo_status(gdc[which]);
    if (which == Gdc::slave) status |= gdc.drawing;
    if (!(status & gdc_status::fifo_empty)) gdc_process_fifo(which);

    // Nothing that such a loop sees can change before the next event, so the rest of the slice is passed over.
    constexpr int32_t clocks_worth_skipping = 5;
    if (cpu.in_address && cpu.remaining_clocks >= clocks_worth_skipping && guest_awaits_vsync_change()) {
        cpu.remaining_clocks = -1;
    }

    // The change is due, though its event has not run yet.
    if (cpu.elapsed_clocks() > event_queue[EventId::frame].clock) status ^= gdc_status::vsync;
    return status;
}

uint8_t gdc_read_data(Gdc which) {
    GdcChip& chip = gdc[which];
    // The count is current without a look at the queue, as commands are carried out when they are
    // written.
    if (chip.reads_left == 0) return open_bus;
    --chip.reads_left;
    return bytes_of(chip)[chip.position++];
}

}  // namespace ovx
