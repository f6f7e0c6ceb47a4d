/*
 * Moves bytes between guest memory and the devices attached to its channels. A device sets
 * `device_request` and calls dmac_check(), which compares request and mask with `running` and asks
 * the device's control procedure whether it can start; if so, the channel joins `working`.
 * dmac_transfer() then moves one byte for each working channel until the count runs out. The
 * assignment list decides which device serves a channel, and its procedures are copied into the
 * channel as tags. dmac_reset() empties that list too, so devices have to be attached after it.
 */
#include "machine/devices/dmac.h"

#include <algorithm>

#include "cpu/memory.h"
#include "machine/devices/fdc.h"
#include "machine/event.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

namespace dma_mode {
constexpr uint8_t transfer_type = 0x0C;
constexpr uint8_t verify = 0x00;
constexpr uint8_t to_memory = 0x04;
constexpr uint8_t count_down = 0x20;
}  // namespace dma_mode

constexpr uint8_t all_channels = 0x0F;
constexpr uint8_t set_mask = 0x04;  // in the single mask command
constexpr uint8_t bank_bits = 0x0F;

constexpr uint8_t channel_bit(uint32_t number) { return static_cast<uint8_t>(1 << number); }

constexpr DmaDeviceProcs procs_of(DmaDevice device) {
    using enum DmaProc;
    switch (device) {
        case DmaDevice::floppy_1m:
        case DmaDevice::floppy_640k: return {fdc_to_device, fdc_from_device, fdc_control};
        // This device has only a control procedure, so nothing passes to or from it a byte at a
        // time.
        case DmaDevice::cs4231: return {no_to_device, no_from_device, cs4231_control};
        default: return {no_to_device, no_from_device, no_control};
    }
}

void to_device(const DmaChannel& channel, uint8_t value) {
    if (channel.procs.to_device == DmaProc::fdc_to_device) fdc_dma_write(value);
}

uint8_t from_device(const DmaChannel& channel) {
    // Without a device that supplies bytes, the channel reads what an empty bus would give.
    return channel.procs.from_device == DmaProc::fdc_from_device ? fdc_dma_read() : open_bus;
}

bool control(const DmaChannel& channel, DmaEvent event) {
    switch (channel.procs.control) {
        case DmaProc::fdc_control: return fdc_dma_control(event);
        case DmaProc::cs4231_control: return cs4231_dma_proc(event);
        // A channel without a device is never ready, so it can run but does not come to work.
        default: return false;
    }
}

std::span<DmaAssignment> assignments() { return std::span(dmac.assignments).first(dmac.assignment_count); }

void dmac_load_procs(uint8_t number) {
    DmaDevice device = DmaDevice::none;
    for (const DmaAssignment& assignment : assignments()) {
        // There is no early exit, because the last match in the list is the one that counts.
        if (assignment.channel == number) device = assignment.device;
    }
    dmac.channels[number].procs = procs_of(device);
}

void dmac_load_all_procs() {
    for (uint8_t number = 0; number < dma_channels; ++number) dmac_load_procs(number);
}

// The bank register counts too, so a transfer can cross a 64 KB boundary.
void step_address(DmaChannel& channel) {
    // With the bank included, 1FFFFh is followed by 20000h, and counting down leads back again.
    channel.address = channel.mode & dma_mode::count_down ? channel.address - 1 : channel.address + 1;
}

void transfer_byte(uint8_t number) {
    DmaChannel& channel = dmac.channels[number];

    // The device hears of the terminal count first, so that it knows the byte for the last one.
    if (channel.count-- == 0) {
        dmac.terminal_count |= channel_bit(number);
        // `running` stays set, so the channel does not start again until its request is dropped or
        // it is masked, and then wanted anew.
        dmac.working &= ~channel_bit(number);
        control(channel, DmaEvent::terminal_count);
    }
    switch (channel.mode & dma_mode::transfer_type) {
        // A verify takes the byte from the device and throws it away, but address and count still
        // move.
        case dma_mode::verify: from_device(channel); break;
        case dma_mode::to_memory: mem_write8(channel.address, from_device(channel)); break;
        default: to_device(channel, mem_read8(channel.address)); break;
    }
    step_address(channel);
}

// Returns whether the CPU has to look at the working mask again.
bool check_channel(uint8_t number) {
    const DmaChannel& channel = dmac.channels[number];
    const uint8_t bit = channel_bit(number);
    const bool wanted = channel.device_request && !(dmac.mask & bit);
    // Only a change counts; a channel that is already running is not started a second time.
    if (wanted == ((dmac.running & bit) != 0)) return false;

    dmac.running ^= bit;
    if (!wanted) {
        dmac.working &= ~bit;
        control(channel, DmaEvent::stop);
        return true;
    }
    // If the device is not ready, `running` is set without `working`. It is asked again only after
    // the channel has stopped and is wanted once more.
    if (!control(channel, DmaEvent::start)) return false;
    dmac.terminal_count &= ~bit;
    dmac.working |= bit;
    return true;
}

// ---- Ports

uint8_t number_at(uint16_t port) { return port >> 2 & 3; }
DmaChannel& channel_named_in(uint8_t command) { return dmac.channels[command % dma_channels]; }

// The 16-bit registers pass a byte at a time, and all share one flip-flop. Returns the position of this byte.
uint32_t next_byte_shift() {
    // From 0 the flip-flop goes to 1 and the low byte passes, then back to 0 for the high byte.
    // Each call flips it, so there must be exactly one per port access.
    dmac.high_byte_next ^= 1;
    return dmac.high_byte_next ? 0 : 8;
}

template <class Word>
void write_half(Word& current, uint16_t& base, uint8_t value) {
    const uint32_t shift = next_byte_shift();
    // The mask spares the bank as well. Writing 78h and then 56h to address 21234h gives 21278h
    // and then 25678h.
    const uint32_t kept = ~(0xFFU << shift);
    current = static_cast<Word>((current & kept) | uint32_t{value} << shift);
    base = static_cast<uint16_t>((base & kept) | uint32_t{value} << shift);
}

void dmac_out_address(uint16_t port, uint8_t value) {
    // A channel has two neighbouring ports, address and count: 05h >> 2 & 3 and 07h >> 2 & 3 both
    // give channel 1.
    DmaChannel& channel = dmac.channels[number_at(port)];
    write_half(channel.address, channel.base_address, value);
}

void dmac_out_count(uint16_t port, uint8_t value) {
    DmaChannel& channel = dmac.channels[number_at(port)];
    write_half(channel.count, channel.base_count, value);
    dmac.terminal_count &= ~channel_bit(number_at(port));
}

// Reads use the same flip-flop as writes, and return the current values, which move with the
// transfer, not the base.
uint8_t dmac_in_address(uint16_t port) { return low_byte(dmac.channels[number_at(port)].address >> next_byte_shift()); }
uint8_t dmac_in_count(uint16_t port) { return low_byte(dmac.channels[number_at(port)].count >> next_byte_shift()); }
uint8_t dmac_in_status(uint16_t) { return dmac.terminal_count; }

void dmac_out_request(uint16_t, uint8_t value) { channel_named_in(value).request = value; }
void dmac_out_mode(uint16_t, uint8_t value) { channel_named_in(value).mode = value; }
void dmac_out_bank_mode(uint16_t, uint8_t value) { channel_named_in(value).bank_mode = value; }
void dmac_out_clear_flipflop(uint16_t, uint8_t) { dmac.high_byte_next = 0; }
void dmac_out_master_clear(uint16_t, uint8_t) { dmac.mask = all_channels; }

void dmac_out_single_mask(uint16_t, uint8_t value) {
    // The low two bits name the channel and bit 2 gives the new state: 06h masks channel 2, 02h
    // unmasks it.
    set_bits(dmac.mask, channel_bit(value % dma_channels), value & set_mask);
    dmac_check();
}

void dmac_out_all_mask(uint16_t, uint8_t value) {
    dmac.mask = value;
    dmac_check();
}

// The bank registers are wired in the order 1, 2, 3, 0.
void dmac_out_bank(uint16_t port, uint8_t value) {
    // Port 21h gives (10h + 1) % 4 = 1, and 27h gives (13h + 1) % 4 = 0.
    DmaChannel& channel = dmac.channels[((port >> 1) + 1) % dma_channels];
    channel.address = (channel.address & 0xFFFF) | (value & bank_bits) << 16;
}

}  // namespace

void dmac_reset() {
    dmac = {};
    dmac.mask = all_channels;
    // The cleared tags name no procedure and would fail is_valid(), so each channel gets those of
    // no device.
    dmac_load_all_procs();
}

void dmac_bind() {
    ioport_attach_out_sys(dma_port::channels, port_mask::every_second, {dmac_out_address, dmac_out_count});
    ioport_attach_in_sys(dma_port::channels, port_mask::every_second, {dmac_in_address, dmac_in_count});
    // The place in the list gives the port, from 11h in steps of two; 11h itself and 1Dh have no
    // handler.
    ioport_attach_out_sys(dma_port::command, port_mask::every_second,
                          {nullptr, dmac_out_request, dmac_out_single_mask, dmac_out_mode, dmac_out_clear_flipflop,
                           dmac_out_master_clear, nullptr, dmac_out_all_mask});
    ioport_attach_in_sys(dma_port::command, port_mask::exact, {dmac_in_status});
    // The mask leaves out bits 1 and 2, so one handler takes 21h, 23h, 25h and 27h and finds the
    // channel from the port.
    ioport_attach_out_sys(dma_port::banks, 0xF9, {dmac_out_bank});
    ioport_attach_out_sys(dma_port::bank_mode, port_mask::exact, {dmac_out_bank_mode});
}

void dmac_attach(DmaDevice device, uint8_t channel) {
    // Detaching first keeps a device from being listed twice. If the channel does not exist, the
    // device simply ends up detached.
    dmac_detach(device);
    if (channel >= dma_channels || dmac.assignment_count == dmac.assignments.size()) return;
    dmac.assignments[dmac.assignment_count++] = {device, channel};
    dmac_load_procs(channel);
}

void dmac_detach(DmaDevice device) {
    const std::span<DmaAssignment> list = assignments();
    const auto found = std::ranges::find(list, device, &DmaAssignment::device);
    if (found == list.end()) return;

    // The channel has to be copied before the shift, which moves another entry into this place.
    const uint8_t channel = found->channel;
    // The order of the rest is kept, so the device attached to the channel before this one is
    // served again.
    std::shift_left(found, list.end(), 1);
    --dmac.assignment_count;
    dmac_load_procs(channel);
}

void dmac_check() {
    bool changed = false;
    // `|=` does not stop at the first change, so the remaining channels are checked as well.
    for (uint8_t number = 0; number < dma_channels; ++number) changed |= check_channel(number);
    // Ending the slice makes the CPU notice a new working mask without delay.
    if (changed) event_end_slice();
}

bool dmac_is_working() { return dmac.working != 0; }

void dmac_transfer() {
    // Lower channels go first. The mask is read afresh at each step, since transfer_byte() clears
    // a channel's bit at its terminal count.
    for (uint8_t number = 0; dmac.working >> number; ++number) {
        if (dmac.working & channel_bit(number)) transfer_byte(number);
    }
}

uint32_t dmac_read_block(uint8_t channel_number, std::span<uint8_t> buffer) {
    DmaChannel& channel = dmac.channels[channel_number % dma_channels];
    const auto length = static_cast<uint16_t>(std::min<size_t>(channel.count, buffer.size()));
    // With nothing to move, the device is not told of a terminal count.
    if (length == 0) return 0;

    for (uint8_t& byte : buffer.first(length)) {
        byte = mem_read8(channel.address);
        // The block follows the mode's direction and crosses banks just as single bytes do.
        step_address(channel);
    }
    channel.count -= length;
    if (channel.count == 0) control(channel, DmaEvent::terminal_count);
    return length;
}

}  // namespace ovx
