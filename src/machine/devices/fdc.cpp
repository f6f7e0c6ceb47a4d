#include "machine/devices/fdc.h"

#include <algorithm>
#include <utility>

#include "common/bytes.h"
#include "machine/devices/pic.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"
#include "machine/settings.h"

namespace ovx {
namespace {

constexpr uint8_t built_in_drives = 0x03;
constexpr uint8_t dma_channel_1m = 2, dma_channel_640k = 3;
constexpr int32_t interrupt_delay_clocks = 512;
constexpr uint8_t dma_mode = 0x10;  // in the control register

namespace command_bit {
constexpr uint8_t code = 0x1F;
constexpr uint8_t skip = 0x20;
constexpr uint8_t multi_track = 0x80;
}  // namespace command_bit

namespace st3 {
constexpr uint8_t two_sided = 0x08;
constexpr uint8_t track_0 = 0x10;
constexpr uint8_t ready = 0x20;
constexpr uint8_t write_protected = 0x40;
constexpr uint8_t fault = 0x80;
}  // namespace st3

// ---- Phases

void request_dma(bool on) {
    dmac.channels[fdc.is_1m_interface() ? dma_channel_1m : dma_channel_640k].device_request = on;
    dmac_check();
}

// The BIOS uses the buffer and its count behind the controller's back, so the index is never trusted to stay inside.
uint8_t& next_data_byte() {
    if (fdc.data_left > 0) --fdc.data_left;
    return fdc.buffer[std::exchange(fdc.data_index, (fdc.data_index + 1) % max_sector_bytes)];
}

void enter_data_phase(FdcPhase phase, uint32_t bytes, uint8_t status) {
    fdc.phase = phase;
    fdc.data_index = 0;
    fdc.data_left = bytes;
    fdc.status = status;
}

void start_execution(FdcPhase phase, uint32_t bytes) {
    uint8_t status = fdc_status::busy | fdc_status::executing;
    // Without DMA mode the data goes through the data register alone: a request would let a channel left unmasked by
    // an earlier transfer take the bytes and write them over memory.
    const bool dma = fdc.control & dma_mode;
    if (!dma) status |= fdc_status::ready | (phase == FdcPhase::sending ? fdc_status::to_cpu : 0);
    enter_data_phase(phase, bytes, status);
    request_dma(dma);
}

void give_result(std::initializer_list<uint8_t> bytes) {
    std::ranges::copy(bytes, fdc.buffer.begin());
    enter_data_phase(FdcPhase::result, static_cast<uint32_t>(bytes.size()),
                     fdc_status::ready | fdc_status::to_cpu | fdc_status::busy);
}

void set_result(uint32_t bits) { fdc.results[fdc.unit] = fdc.selection() | bits; }

void fail(uint32_t reason) {
    set_result(fdc_result::abnormal | reason);
    fdc_end_with_unit_status();
}

// Ends the command when the drive cannot do it.
bool fdc_check_drive(bool writing) {
    if (!fdd_has_image(fdc.unit)) {
        fail(fdc_result::not_ready);
        return false;
    }
    if (writing && fdd_is_protected(fdc.unit)) {
        fail(fdc_result::not_writable);
        return false;
    }
    return true;
}

// ---- Commands. Those that move data are called again, in their data phase, after each sector.

void select_unit() {
    fdc.unit = fdc.parameters[0] & 3;
    fdc.head = fdc.parameters[0] >> 2 & 1;
}

void take_transfer_parameters() {
    const auto& p = fdc.parameters;
    select_unit();
    fdc.id = {p[1], p[2], p[3], p[4]};
    fdc.eot = p[5];
    fdc.gpl = p[6];
    fdc.dtl = p[7];
    set_result(0);
}

// Only the terminal count ends a transfer normally. Without it, the command runs into the end of the track, or with
// the multi-track bit, of the cylinder: from the last record of the first side it goes on with the first of the second.
bool advance_record() {
    if (fdc.id.r++ != fdc.eot) return true;
    if (fdc.mt && fdc.head == 0) {
        fdc.head = 1;
        fdc.id.h ^= 1;
        fdc.id.r = 1;
        return true;
    }
    fail(fdc_result::end_of_cylinder);
    return false;
}

void send_sector() {
    set_result(0);
    if (!fdc_check_drive(false)) return;
    if (fdd_read_sector() != 0) return fail(fdc_result::no_data);
    start_execution(FdcPhase::sending, fdc.data_left);
}

// The chip checks the CRC once the whole sector has passed, and stops at a bad one with that sector's ID.
bool stop_at_data_error() {
    if (!fdd_data_error()) return false;
    fail(fdc_result::data_error | fdc_result::data_field_error);
    return true;
}

void fdc_cmd_read_data() {
    if (fdc.phase == FdcPhase::parameters) {
        take_transfer_parameters();
        send_sector();
    } else if (fdc.phase != FdcPhase::sector_sent) {
        fdc_idle();
    } else if (!stop_at_data_error() && advance_record()) {
        send_sector();
    }
}

// After a whole sector, the result names the one that would have come next.
void end_read_at_terminal_count() {
    if (fdc.data_left == 0) {
        if (stop_at_data_error()) return;
        ++fdc.id.r;
        if (fdc.mt && fdd_check_id() != 0) {
            fdc.id.c += fdc.head;
            fdc.id.h = fdc.head ^ 1;
            fdc.id.r = 1;
        }
    }
    fdc_end_normal();
}

void fdc_write_sector() {
    if (!fdc_check_drive(true)) return;
    if (fdd_write_sector() != 0) return fail(fdc_result::no_data);
    if (fdc.terminal_count) return fdc_end_normal();
    if (!advance_record()) return;
    start_execution(FdcPhase::receiving, sector_bytes(fdc.id.n));
    fdc.status |= fdc_status::ready;
}

void fdc_cmd_write_data() {
    if (fdc.phase == FdcPhase::parameters) {
        take_transfer_parameters();
        if (fdc_check_drive(true)) start_execution(FdcPhase::receiving, sector_bytes(fdc.id.n));
    } else if (fdc.phase == FdcPhase::receiving) {
        fdc_write_sector();
    } else {
        fdc_idle();
    }
}

void await_sector_id() {
    if (!fdd_format_busy()) return fdc_end_normal();
    start_execution(FdcPhase::receiving, sizeof(SectorId));
}

void begin_format() {
    select_unit();
    fdc.id.n = fdc.parameters[1];
    fdc.sc = fdc.parameters[2];
    fdc.gpl = fdc.parameters[3];
    fdc.fill = fdc.parameters[4];
    if (!fdc_check_drive(true)) return;
    if (fdd_format_begin() != 0) return fail(fdc_result::not_writable);
    await_sector_id();
}

void format_sector() {
    int failed = fdd_format_sector(load_le<SectorId>(fdc.buffer.data()));
    if (!failed && fdc.terminal_count && fdd_format_busy()) failed = fdd_format_end();
    if (failed) return fail(fdc_result::not_writable);
    await_sector_id();
}

void fdc_cmd_format_track() {
    if (fdc.phase == FdcPhase::parameters) {
        begin_format();
    } else if (fdc.phase == FdcPhase::receiving) {
        format_sector();
    } else {
        fdc_idle();
    }
}

// A drive without a disk is not ready, which a program tells apart from a disk that it cannot read.
void fdc_cmd_read_id() {
    select_unit();
    if (!fdc_check_drive(false)) return;
    if (fdd_read_id() != 0) return fail(fdc_result::missing_address_mark);
    fdc_end_normal();
}

void fdc_cmd_specify() {
    fdc.srt = fdc.parameters[0] >> 4;
    fdc.hut = fdc.parameters[0] & 0x0F;
    fdc.hlt = fdc.parameters[1] >> 1;
    fdc.nd = fdc.parameters[1] & 1;
    set_result(0);
    fdc_idle();
}

void fdc_cmd_sense_drive() {
    select_unit();
    set_result(0);
    uint8_t lines = st3::fault;
    if (fdc.is_equipped(fdc.unit)) {
        lines = st3::two_sided;
        set_bits(lines, st3::track_0, fdc.cylinder() == 0);
        set_bits(lines, st3::ready, fdd_has_image(fdc.unit));
        set_bits(lines, st3::write_protected, fdd_is_protected(fdc.unit));
    }
    give_result({static_cast<uint8_t>(fdc.selection() | lines)});
}

// The result waits for SENSE INTERRUPT STATUS.
void move_head(uint8_t cylinder, uint32_t result_when_empty) {
    select_unit();
    fdc.ncn = cylinder;
    if (!fdc.is_equipped(fdc.unit)) {
        set_result(fdc_result::seek_end | fdc_result::abnormal | fdc_result::not_ready);
    } else if (!fdd_has_image(fdc.unit)) {
        set_result(fdc_result::seek_end | result_when_empty);
    } else {
        set_result(fdc_result::seek_end);
        fdd_seek();
    }
    fdc_schedule_interrupt();
    fdc_idle();
}

void fdc_cmd_recalibrate() { move_head(0, fdc_result::not_ready); }
void fdc_cmd_seek() { move_head(fdc.parameters[1], fdc_result::abnormal | fdc_result::not_ready); }
void fdc_cmd_invalid() { give_result({fdc_result::invalid}); }

// The selected unit comes first. `floppy_drives` when no result is waiting.
uint8_t unit_to_report() {
    if (fdc.results[fdc.unit] != 0) return fdc.unit;
    uint8_t unit = 0;
    while (unit < floppy_drives && fdc.results[unit] == 0) ++unit;
    return unit;
}

void fdc_cmd_sense_interrupt() {
    const uint8_t unit = unit_to_report();
    if (fdc_interrupt_pending() && unit < floppy_drives) {
        give_result({low_byte(std::exchange(fdc.results[unit], 0)), fdc.cylinders[unit]});
    } else {
        fdc_cmd_invalid();
    }
    if (unit_to_report() == floppy_drives) fdc_clear_interrupt();
}

using FdcParamCount = uint8_t;

struct FdcCommand {
    FdcParamCount parameters = 0;
    void (*run)() = fdc_cmd_invalid;
};

// Deleted-data marks are not modelled, and READ A TRACK finds its sectors by their IDs.
constexpr auto commands = [] {
    std::array<FdcCommand, command_bit::code + 1> table;
    table[0x02] = table[0x06] = table[0x0C] = {8, fdc_cmd_read_data};
    table[0x05] = table[0x09] = {8, fdc_cmd_write_data};
    table[0x03] = {2, fdc_cmd_specify};
    table[0x04] = {1, fdc_cmd_sense_drive};
    table[0x07] = {1, fdc_cmd_recalibrate};
    table[0x08] = {0, fdc_cmd_sense_interrupt};
    table[0x0A] = {1, fdc_cmd_read_id};
    table[0x0D] = {5, fdc_cmd_format_track};
    table[0x0F] = {2, fdc_cmd_seek};
    table[0x11] = table[0x19] = table[0x1D] = {8, fdc_cmd_invalid};  // the scans
    return table;
}();

const FdcCommand& current_command() { return commands[fdc.command & command_bit::code]; }

void run_command() {
    fdc.status &= ~fdc_status::ready;
    current_command().run();
}

// ---- The data register

void take_command(uint8_t value) {
    fdc.command = value;
    fdc.mt = (value & command_bit::multi_track) != 0;
    fdc.mf = value & fdc_recording::mfm;
    fdc.sk = (value & command_bit::skip) != 0;

    // One left over from an abandoned transfer would cut this command's data short.
    fdc.terminal_count = 0;

    fdc.parameter_index = 0;
    fdc.parameters_left = current_command().parameters;
    if (fdc.parameters_left == 0) return run_command();
    fdc.phase = FdcPhase::parameters;
    fdc.status = fdc_status::ready | fdc_status::busy;
}

void take_parameter(uint8_t value) {
    fdc.parameters[fdc.parameter_index++] = value;
    if (--fdc.parameters_left == 0) run_command();
}

void take_data(uint8_t value) {
    next_data_byte() = value;

    // The chip completes a sector with zeros. What the buffer last held must not reach the disk.
    while (fdc.terminal_count && fdc.data_left > 0) next_data_byte() = 0;
    if (fdc.data_left == 0) run_command();
}

void give_data() {
    if (fdc.data_left > 0) fdc.latch = next_data_byte();
    if (fdc.terminal_count) {
        end_read_at_terminal_count();
    } else if (fdc.data_left == 0) {
        fdc.phase = FdcPhase::sector_sent;
        fdc.status &= ~fdc_status::executing;
        run_command();
    }
}

// ---- Ports

// Address bit 4 tells the interfaces apart, and the idle one leaves the bus alone.
bool is_1m_port(uint16_t port) { return port & 0x10; }
bool is_active(uint16_t port) { return is_1m_port(port) == fdc.is_1m_interface(); }
uint8_t handshake() { return fdc.status & (fdc_status::ready | fdc_status::to_cpu); }

uint8_t fdc_in_status(uint16_t port) { return is_active(port) ? fdc.status : open_bus; }

void fdc_out_data(uint16_t port, uint8_t value) {
    if (is_active(port) && handshake() == fdc_status::ready) fdc_dma_write(value);
}

uint8_t fdc_in_data(uint16_t port) {
    if (!is_active(port)) return open_bus;
    return handshake() == (fdc_status::ready | fdc_status::to_cpu) ? fdc_dma_read() : fdc.latch;
}

void fdc_out_control(uint16_t port, uint8_t value) {
    if (!is_active(port)) return;
    if ((fdc.control ^ value) & dma_mode) {
        fdc_idle();
        request_dma(false);
    }
    fdc.control = value;
}

uint8_t fdc_in_control(uint16_t port) {
    constexpr uint8_t board_1m = 0x40, board_640k = 0x70;
    if (!is_active(port)) return open_bus;
    return is_1m_port(port) ? board_1m : board_640k;
}

void fdc_out_mode(uint16_t, uint8_t value) { fdc.set_mode(value); }

uint8_t fdc_in_mode(uint16_t) {
    constexpr uint8_t switchable = 0x08;
    return switchable | (fdc.mode & (fdc_mode::interface_1m | fdc_mode::high_density));
}

//   port 4BEh  -xx----- drive    ---x---- change its mode    -------x 1.44 MB
namespace port_4be {
constexpr uint8_t is_144 = 0x01;
constexpr uint8_t change_mode = 0x10;
constexpr uint8_t read_as_set = 0xF0;
}  // namespace port_4be

uint8_t& addressed_144_mode() { return fdc.mode_144[fdc.port_4be >> 5 & 3]; }

void fdc_out_4be(uint16_t, uint8_t value) {
    fdc.port_4be = value;
    if (value & port_4be::change_mode) addressed_144_mode() = value & port_4be::is_144;
}

uint8_t fdc_in_4be(uint16_t) { return port_4be::read_as_set | addressed_144_mode(); }

}  // namespace

void fdc_reset() {
    fdc = {};
    fdc.equipped = built_in_drives;
    fdc.supports_144 = settings.floppy_144;
    fdc.set_mode(fdc_mode::interface_1m | fdc_mode::high_density);
    fdc.control = dma_mode;  // as the start-up code leaves it, for programs that never set it themselves
    fdc_idle();
    dmac_attach(DmaDevice::floppy_1m, dma_channel_1m);
    dmac_attach(DmaDevice::floppy_640k, dma_channel_640k);
}

void fdc_bind() {
    for (const uint8_t base : {fdc_port::status_1m, fdc_port::status_640k}) {
        ioport_attach_out_all(base, 0xF9, {nullptr, fdc_out_data, fdc_out_control, nullptr});
        ioport_attach_in_all(base, 0xF9, {fdc_in_status, fdc_in_data, fdc_in_control, nullptr});
    }
    ioport_attach_out_sys(fdc_port::mode, port_mask::exact, {fdc_out_mode});
    ioport_attach_in_sys(fdc_port::mode, port_mask::exact, {fdc_in_mode});
    if (fdc.supports_144) {
        ioport_attach_out(fdc_port::mode_144, fdc_out_4be);
        ioport_attach_in(fdc_port::mode_144, fdc_in_4be);
    }
}

void fdc_idle() {
    fdc.phase = FdcPhase::command;
    fdc.status = fdc_status::ready;
}

void fdc_end_normal() {
    set_result(0);
    fdc_end_with_unit_status();
}

void fdc_end_with_unit_status() {
    const uint32_t word = std::exchange(fdc.results[fdc.unit], 0);
    give_result({low_byte(word), high_byte(word), low_byte(word >> 16), fdc.id.c, fdc.id.h, fdc.id.r, fdc.id.n});
    fdc.terminal_count = 0;
    request_dma(false);
    fdc_schedule_interrupt();
}

void fdc_schedule_interrupt() {
    event_set(EventId::fdc_interrupt, interrupt_delay_clocks, fdc_interrupt_event, From::now);
}

void fdc_interrupt_event(EventItem& item) {
    if (!item.fired()) return;
    fdc.interrupt_pending = 1;
    pic_raise_irq(fdc.is_1m_interface() ? Irq::floppy_1m : Irq::floppy_640k);
}

uint8_t fdc_dma_read() {
    if (fdc.phase == FdcPhase::sending) {
        give_data();
    } else if (fdc.phase == FdcPhase::result) {
        fdc.latch = next_data_byte();
        if (fdc.data_left == 0) fdc_idle();
    }
    return fdc.latch;
}

void fdc_dma_write(uint8_t value) {
    switch (fdc.phase) {
        case FdcPhase::parameters: take_parameter(value); break;
        case FdcPhase::receiving: take_data(value); break;
        default: take_command(value); break;
    }
}

bool fdc_dma_control(DmaEvent event) {
    if (event == DmaEvent::terminal_count) fdc.terminal_count = 1;
    return event == DmaEvent::start;
}

}  // namespace ovx
