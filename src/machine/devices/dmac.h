// The i8237 DMA controller (ports 01h-1Fh) and its bank registers (21h-29h).
//
//   mode  --x----- count addresses down    ----xx-- transfer type    ------xx channel
//
// A device does not own a channel: it is attached to one, and lends it three procedures. A working channel moves one
// byte after every instruction. Auto-initialisation and memory-to-memory transfers are not modelled.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "cpu/bus.h"

namespace ovx {

namespace dma_port {
inline constexpr uint16_t channels = 0x01;
inline constexpr uint16_t command = 0x11;
inline constexpr uint16_t master_clear = 0x1B;
inline constexpr uint16_t banks = 0x21;
inline constexpr uint16_t bank_mode = 0x29;
}  // namespace dma_port

enum class DmaDevice : uint8_t { none = 0, floppy_1m = 1, floppy_640k = 2, cs4231 = 5 };

// What a control procedure is told. To `start` it answers whether the device is ready to transfer.
enum class DmaEvent : uint8_t { start, terminal_count, stop };

// The record names procedures by their tags, so it is saved as it stands.
enum class DmaProc : uint32_t {
    no_to_device = four_cc("dodm"),
    no_from_device = four_cc("didm"),
    no_control = four_cc("dedm"),
    fdc_to_device = four_cc("difd"),
    fdc_from_device = four_cc("dofd"),
    fdc_control = four_cc("defd"),
    cs4231_control = four_cc("decs"),
};

struct DmaDeviceProcs {
    DmaProc to_device, from_device, control;
    bool operator==(const DmaDeviceProcs&) const = default;
};

// The same, with every tag that names no procedure of its kind replaced by that of a channel without a device.
constexpr DmaDeviceProcs dmac_known_procs(DmaDeviceProcs procs) {
    using enum DmaProc;
    if (procs.to_device != fdc_to_device) procs.to_device = no_to_device;
    if (procs.from_device != fdc_from_device) procs.from_device = no_from_device;
    if (procs.control != fdc_control && procs.control != cs4231_control) procs.control = no_control;
    return procs;
}

struct DmaChannel {
    uint32_t address;  // with the bank in bits 16-23
    uint16_t count;    // one less than the bytes left
    uint16_t base_address;
    uint16_t base_count;
    uint8_t bank_mode;
    uint8_t spare1;
    DmaDeviceProcs procs;
    uint8_t mode;
    uint8_t request;
    uint8_t device_request;  // the device sets or clears it, and then calls dmac_check
    uint8_t spare2;
};
static_assert(sizeof(DmaChannel) == 28);

inline constexpr uint8_t dma_channels = 4;

struct DmaAssignment {
    DmaDevice device;
    uint8_t channel;
};

struct DmaController {
    std::array<DmaChannel, dma_channels> channels;
    uint32_t high_byte_next;

    // One bit for each channel.
    uint8_t running;  // unmasked and requested
    uint8_t working;  // running, and its device was ready
    uint8_t mask;
    uint8_t terminal_count;

    uint32_t assignment_count;
    std::array<DmaAssignment, 8> assignments;
};
static_assert(sizeof(DmaController) == 140);

inline bool is_valid(const DmaController& d) {
    if (d.high_byte_next > 1 || d.working >> dma_channels || d.assignment_count > d.assignments.size()) return false;
    for (const DmaAssignment& assignment : d.assignments) {
        if (assignment.channel >= dma_channels) return false;
    }
    for (const DmaChannel& channel : d.channels) {
        if (channel.procs != dmac_known_procs(channel.procs)) return false;
    }
    return true;
}

inline DmaController dmac;

void dmac_reset();
void dmac_bind();

// A device has one channel at most. Of several devices on a channel, the last attached is served.
void dmac_attach(DmaDevice device, uint8_t channel);
void dmac_detach(DmaDevice device);

// Starts and stops the channels whose mask or request has changed.
void dmac_check();

// For a device that takes its bytes in blocks. Returns how many it got.
uint32_t dmac_read_block(uint8_t channel_number, std::span<uint8_t> buffer);

}  // namespace ovx
