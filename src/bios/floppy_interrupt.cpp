// The floppy controller's interrupts: every waiting result goes into the work area, and its unit is marked.
#include "bios/disk.h"
#include "bios/services.h"
#include "cpu/bus.h"
#include "machine/devices/pic.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

struct Interface {
    bool is_1m;
    uint16_t status_port, data_port;
};

constexpr Interface interface_1m = {true, fdc_port::status_1m, fdc_port::data_1m};
constexpr Interface interface_640k = {false, fdc_port::status_640k, fdc_port::data_640k};

constexpr uint8_t sense_interrupt_status = 0x08;
constexpr uint32_t result_bytes = 7;

// One result of a transfer, and a seek of each unit. Anything more is a sector on its way, not a result.
constexpr uint32_t max_results = floppy_drives + 1;

void end_slave_interrupt() {
    ioport_out8(pic_port::slave_command, pic_end_of_interrupt);
    if (pic.slave.isr == 0) ioport_out8(pic_port::master_command, pic_end_of_interrupt);
}

bool offers_result(const Interface& interface) {
    constexpr uint8_t result_phase = fdc_status::ready | fdc_status::to_cpu | fdc_status::busy;
    return (ioport_in8(interface.status_port) & result_phase) == result_phase;
}

// An idle controller has to be asked why it interrupted.
bool ask_for_result(const Interface& interface) {
    const uint8_t status = ioport_in8(interface.status_port);
    if (status == open_bus) return false;
    if (!(status & fdc_status::busy)) {
        if ((status & (fdc_status::ready | fdc_status::to_cpu)) != fdc_status::ready) return false;
        ioport_out8(interface.data_port, sense_interrupt_status);
    }
    return offers_result(interface);
}

uint32_t place_for_result(const Interface& interface, uint8_t st0) {
    const uint32_t unit = st0 & disk_device::unit;
    if (interface.is_1m) return work::floppy_results_1m + 8 * unit;
    const bool is_from_sense = st0 & (fdc_result::invalid | fdc_result::seek_end);
    return is_from_sense ? work::floppy_seek_results_640k + 2 * unit : work::floppy_result_640k;
}

// Returns whether the controller said that it has no more.
bool collect_results(const Interface& interface) {
    end_slave_interrupt();
    for (uint32_t results = 0; results <= max_results && ask_for_result(interface); ++results) {
        const uint8_t st0 = ioport_in8(interface.data_port);
        if (st0 == fdc_result::invalid) return true;

        const uint32_t place = place_for_result(interface, st0);
        guest_memory[place] = st0;
        for (uint32_t i = 1; i < result_bytes && offers_result(interface); ++i) {
            guest_memory[place + i] = ioport_in8(interface.data_port);
        }
        const auto [flags, bit] = floppy_interrupt_mark(interface.is_1m, st0 & disk_device::unit);
        flags |= bit;
    }
    return false;
}

}  // namespace

void bios_fdc_640k_interrupt() {
    if (collect_results(interface_640k) && work::floppy_pending_640k) --work::floppy_pending_640k;
}

void bios_fdc_1m_interrupt() {
    constexpr uint8_t all_units = 0x0F;
    collect_results(interface_1m);
    if (!(work::system_type & system_type::motor_timer) || work::motor_countdown == 0) return;
    if (--work::motor_countdown == 0) work::motors_stopped |= all_units;
}

}  // namespace ovx
