// The RS-232C BIOS: INT 19h, and the receive interrupt that fills the ring buffer which the guest lends it.
#include <array>

#include "bios/guest_record.h"
#include "bios/services.h"
#include "bios/work_area.h"
#include "cpu/bus.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "machine/devices/ppi.h"
#include "machine/devices/rs232c.h"

namespace ovx {
namespace {

// The order is the numbering of AH, 0 to 6, and `bios_int19` compares against it: the first two
// set up a buffer, the others need one that is set up.
enum class Function : uint8_t { initialise, initialise_with_flow_control, count, send, receive, command, status };

namespace result {
constexpr uint8_t ok = 0, not_initialised = 1, overflow = 2;
}

namespace state {
constexpr uint8_t xoff_sent = 0x08;
constexpr uint8_t flow_control = 0x10;
constexpr uint8_t overflow = 0x20;
constexpr uint8_t full = 0x40;
constexpr uint8_t initialised = 0x80;
}  // namespace state

constexpr uint8_t shift_out = 0x0E, shift_in = 0x0F, xon = 0x11, xoff = 0x13, del = 0x7F;

// What stands before the ring. An entry of the ring is the line status and then the byte.
struct SerialBuffer {
    static constexpr uint8_t byte_arrived = 0x80;  // in `events`
    static constexpr uint8_t byte_lost = 0x20;     // in `command`

    uint8_t events;
    uint8_t reserved;
    uint8_t state;
    uint8_t command;
    uint8_t send_timeout, receive_timeout;
    // Counts of entries, not bytes. The gap between the two keeps XOFF and XON from alternating
    // with each byte around a single limit.
    uint16_t xon_count, xoff_count;
    uint16_t start, end;
    uint16_t count;
    // Equal offsets mean either an empty or a full ring; `state::full` tells which.
    uint16_t write, read;

    // In a ring from 0114h to 011Ch, 0118h is followed by 011Ah, and that by 0114h again, as `end`
    // is already outside.
    uint16_t after(uint16_t entry) const { return entry + 2 >= end ? start : static_cast<uint16_t>(entry + 2); }
};
// The guest holds the record in this layout, and `initialise` puts the ring right behind it.
static_assert(sizeof(SerialBuffer) == 20);

SerialBuffer load_buffer() { return bios_read_record<SerialBuffer>(work::serial_buffer.get()); }

void store_buffer(const SerialBuffer& buffer) { bios_write_record(work::serial_buffer.get(), buffer); }

// ---- Receiving

// Seven-bit lines carry kana between SO and SI. Returns false for those two, which are not data.
bool apply_shift(uint8_t& data) {
    constexpr uint8_t enabled = 0x80, shifted = 0x10;
    if (!(work::serial_shift & enabled)) return true;
    if (data == shift_out || data == shift_in) {
        set_bits(work::serial_shift, shifted, data == shift_out);
        return false;
    }
    // Control codes stay as they are in either shift state. After SO, 31h becomes B1h; after SI,
    // B1h becomes 31h.
    if (data >= ' ') set_bits(data, 0x80, work::serial_shift & shifted);
    return true;
}

// Works only with both the bit in the work area and the memory switch on. The mask ignores bit 7,
// so 7Fh and FFh both become 0.
uint8_t without_delete(uint8_t data) {
    constexpr uint8_t filter_enabled = 0x01, delete_is_null = 0x80;
    const bool filters = (work::serial_options & filter_enabled) && (memory_switch(3) & delete_is_null);
    return filters && (data & del) == del ? 0 : data;
}

// Needs a free entry, which `receive` makes sure of by testing `state::full`.
void put_entry(SerialBuffer& buffer, uint16_t entry) {
    mem_write16_seg(work::serial_buffer.get().segment, buffer.write, entry);
    buffer.write = buffer.after(buffer.write);
    ++buffer.count;
    if (buffer.write == buffer.read) buffer.state |= state::full;

    // XOFF goes out once; `xoff_sent` holds back further ones until `take_entry` has sent XON.
    const bool may_stop_sender = (buffer.state & (state::flow_control | state::xoff_sent)) == state::flow_control;
    if (may_stop_sender && buffer.count >= buffer.xoff_count) {
        ioport_out8(rs232c_port::data, xoff);
        buffer.state |= state::xoff_sent;
    }
}

// Needs a count above 0, which `run_on_buffer` tests; from 0 the count would wrap to 65535.
uint16_t take_entry(SerialBuffer& buffer) {
    const uint16_t entry = mem_read16_seg(work::serial_buffer.get().segment, buffer.read);
    buffer.read = buffer.after(buffer.read);
    --buffer.count;
    buffer.state &= ~(state::full | state::overflow);

    if ((buffer.state & state::xoff_sent) && buffer.count < buffer.xon_count) {
        ioport_out8(rs232c_port::data, xon);
        buffer.state &= ~state::xoff_sent;
    }
    return entry;
}

void receive(uint8_t data, uint8_t status) {
    SerialBuffer buffer = load_buffer();
    if (buffer.state & state::full) {
        buffer.command |= SerialBuffer::byte_lost;
    } else if (apply_shift(data)) {
        put_entry(buffer, make_word(status, without_delete(data)));
    } else {
        // SO and SI changed only the shift state in the work area, so there is nothing to store
        // and no arrival to flag.
        return;
    }
    buffer.events |= SerialBuffer::byte_arrived;
    store_buffer(buffer);
}

// ---- Calls

// Codes 0-7 are 75 to 9600 baud.
void set_baud_rate(uint8_t code) {
    constexpr uint8_t codes = 8, baud_1200 = 4, counter2_square_wave = 0xB6;
    const uint32_t divisor_75 = work::machine_flags & machine_flag::family_8mhz ? 1664 : 2048;
    // Each code halves the divisor and so doubles the rate: code 7 gives 2048 >> 7 = 16, or 1664
    // >> 7 = 13 in the 8 MHz family. Codes above 7 count as 4.
    const uint32_t divisor = divisor_75 >> (code < codes ? code : baud_1200);
    ioport_out8(pit_port::control, counter2_square_wave);
    ioport_out8(pit_port::count2, low_byte(divisor));
    ioport_out8(pit_port::count2, high_byte(divisor));
}

// The request has two gates, port C of the PPI and the mask of the PIC. A set bit in the mask
// blocks, hence the inverted flag.
void enable_receive_interrupt(bool on) {
    set_bits(ppi.port_c, port_c::receive_interrupt, on);
    set_bits(pic.master.imr, irq_bit(Irq::serial), !on);
}

void initialise(bool flow_control) {
    constexpr uint8_t default_send_timeout = 0x04, default_receive_timeout = 0x40;
    set_baud_rate(cpu.al());

    SerialBuffer buffer{};
    buffer.state = flow_control ? state::flow_control : 0;
    buffer.command = cpu.cl();
    buffer.send_timeout = cpu.bh() ? cpu.bh() : default_send_timeout;
    buffer.receive_timeout = cpu.bl() ? cpu.bl() : default_receive_timeout;
    buffer.xon_count = cpu.dx() / 8;
    // With DX = 256 the ring holds 128 entries; XOFF is due at 96 of them, and XON once fewer than
    // 32 are left.
    buffer.xoff_count = buffer.xon_count + cpu.dx() / 4;
    buffer.start = buffer.write = buffer.read = static_cast<uint16_t>(cpu.di() + sizeof buffer);
    buffer.end = buffer.start + cpu.dx();

    ppi.port_c &= ~port_c::serial_interrupts;
    // After a command with the reset bit the record stays uninitialised, and functions 2 to 6
    // answer `not_initialised`.
    if (!(buffer.command & i8251_command::internal_reset)) {
        buffer.state |= state::initialised;
        if (buffer.command & i8251_command::receive) enable_receive_interrupt(true);
    }
    work::serial_buffer.set(cpu.es(), cpu.di());
    store_buffer(buffer);
}

void send_command(SerialBuffer& buffer, uint8_t command) {
    ioport_out8(rs232c_port::control, command);
    if (command & i8251_command::internal_reset) buffer.state &= ~state::initialised;
    enable_receive_interrupt((command & (i8251_command::internal_reset | i8251_command::receive)) ==
                             i8251_command::receive);
    buffer.command = command;
}

uint8_t run_on_buffer(Function function) {
    if (work::serial_buffer.get().segment == 0 && work::serial_buffer.get().offset == 0) return result::not_initialised;
    SerialBuffer buffer = load_buffer();
    if (!(buffer.state & state::initialised)) return result::not_initialised;

    switch (function) {
        case Function::count: cpu.cx() = buffer.count; break;
        case Function::send: ioport_out8(rs232c_port::data, cpu.al()); break;
        case Function::receive:
            // CH gets the byte and CL its line status. With an empty ring CX stays as it was.
            if (buffer.count) cpu.cx() = take_entry(buffer);
            break;
        case Function::command: send_command(buffer, cpu.al()); break;
        default:
            cpu.ch() = ioport_in8(rs232c_port::control);
            cpu.cl() = ioport_in8(ppi_port::b);
            break;
    }
    const bool overflowed = buffer.state & state::overflow;
    buffer.state &= ~state::overflow;
    store_buffer(buffer);
    return overflowed ? result::overflow : result::ok;
}

}  // namespace

void bios_rs232c_interrupt() {
    constexpr uint8_t from_port_b = 0x03;
    const uint8_t data = ioport_in8(rs232c_port::data);
    // The two low bits come from port B instead: status 07h with port B at E1h makes 05h.
    const uint8_t status = ioport_in8(rs232c_port::control) & ~from_port_b;
    receive(data, status | (ioport_in8(ppi_port::b) & from_port_b));
    // Until it is told of the end, the PIC holds back further interrupts of this level and those
    // below it.
    ioport_out8(pic_port::master_command, pic_end_of_interrupt);
}

void bios_int19() {
    const auto function = static_cast<Function>(cpu.ah());
    uint8_t status = result::ok;
    if (function <= Function::initialise_with_flow_control) {
        initialise(function == Function::initialise_with_flow_control);
    } else if (function <= Function::status) {
        status = run_on_buffer(function);
    }
    cpu.ah() = status;
}

}  // namespace ovx
