// The uPD765 floppy disk controller, behind two interfaces of which port BEh selects one:
//
//            status  data  control  IRQ  DMA
//   1 MB     90h     92h   94h      11   2
//   640 KB   C8h     CAh   CCh      10   3
//
// A command takes its parameters, moves data one sector at a time, and leaves a result. Drives answer at once: only the
// interrupt is delayed. The record is also the parameter block of the drives' operations, for the BIOS as well.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/devices/dmac.h"
#include "machine/event.h"

namespace ovx {

inline constexpr uint8_t floppy_drives = 4;

namespace fdc_port {
inline constexpr uint16_t status_1m = 0x90;
inline constexpr uint16_t data_1m = 0x92;
inline constexpr uint16_t status_640k = 0xC8;
inline constexpr uint16_t data_640k = 0xCA;
inline constexpr uint16_t mode = 0xBE;
inline constexpr uint16_t mode_144 = 0x4BE;
}  // namespace fdc_port

// The main status register.
namespace fdc_status {
inline constexpr uint8_t busy = 0x10;
inline constexpr uint8_t executing = 0x20;
inline constexpr uint8_t to_cpu = 0x40;
inline constexpr uint8_t ready = 0x80;
}  // namespace fdc_status

// A unit's result word: ST0 in bits 0-7 (with the unit and the head in its bits 0-2), ST1 in 8-15, ST2 in 16-23.
namespace fdc_result {
inline constexpr uint32_t not_ready = 0x08;
inline constexpr uint32_t seek_end = 0x20;
inline constexpr uint32_t abnormal = 0x40;
inline constexpr uint32_t invalid = 0x80;
inline constexpr uint32_t ready_changed = 0xC0;
inline constexpr uint32_t missing_address_mark = 0x0100;
inline constexpr uint32_t not_writable = 0x0200;
inline constexpr uint32_t no_data = 0x0400;
inline constexpr uint32_t data_error = 0x2000;
inline constexpr uint32_t end_of_cylinder = 0x8000;
inline constexpr uint32_t data_field_error = 0x200000;
}  // namespace fdc_result

// Port BEh.
namespace fdc_mode {
inline constexpr uint8_t interface_1m = 0x01;
inline constexpr uint8_t high_density = 0x02;
}  // namespace fdc_mode

// The values of `FdcState::mf`.
namespace fdc_recording {
inline constexpr uint8_t fm = 0x00;
inline constexpr uint8_t mfm = 0x40;
inline constexpr uint8_t any = 0xFF;  // only the BIOS asks for this
}  // namespace fdc_recording

// 2D, 2DD and 2HD. The controller is only ever set to the last two.
enum class Density : uint8_t { double_sided, double_track, high };

enum class FdcPhase : uint32_t {
    command = 0,
    parameters = 1,
    receiving = 3,
    result = 4,
    sending = 5,
    sector_sent = 6,
};

struct SectorId {
    uint8_t c, h, r, n;  // cylinder, head, record, size code
    bool operator==(const SectorId&) const = default;
};

inline constexpr uint32_t max_sector_bytes = 0x8000;

constexpr uint32_t sector_bytes(uint8_t size_code) { return size_code < 8 ? 128U << size_code : max_sector_bytes; }

struct FdcState {
    uint8_t equipped;  // one bit for each drive
    uint8_t supports_144;
    Density density;
    uint8_t spare1;

    // The running command, in the data sheet's names.
    uint8_t unit, head;
    uint8_t mt, mf, sk;
    uint8_t eot, gpl, dtl;
    SectorId id;
    uint8_t srt, hut, hlt, nd;
    uint8_t spare2;
    uint8_t ncn;   // the cylinder to seek
    uint8_t sc;    // the sectors to format
    uint8_t fill;  // and their contents

    uint8_t status;
    uint8_t interrupt_pending;
    uint8_t latch;  // the last byte read
    uint8_t terminal_count;
    uint8_t read_id_index;  // the sector that passes the head next
    uint8_t control;
    uint8_t mode;
    uint8_t port_4be;

    std::array<uint32_t, floppy_drives> results;  // 0 while none is waiting
    std::array<uint8_t, floppy_drives> cylinders;
    std::array<uint8_t, floppy_drives> mode_144;

    FdcPhase phase;
    uint32_t parameter_index, parameters_left;
    std::array<uint32_t, 2> spare3;
    uint32_t data_index, data_left;
    uint8_t command;
    std::array<uint8_t, 31> parameters;
    std::array<uint8_t, max_sector_bytes> buffer;  // a sector, a format's ID or the result

    bool is_1m_interface() const { return mode & fdc_mode::interface_1m; }
    bool is_equipped(uint32_t drive) const { return drive < floppy_drives && (equipped >> drive & 1); }

    // Of the selected unit.
    uint8_t cylinder() const { return cylinders[unit]; }
    bool is_144() const { return mode_144[unit]; }

    // The buffer, at the size of the sector that `id` names.
    std::span<uint8_t> sector() { return std::span(buffer).first(sector_bytes(id.n)); }

    // The selected unit and head, as ST0 and ST3 report them.
    uint8_t selection() const { return static_cast<uint8_t>(unit | head << 2); }

    void set_mode(uint8_t value) {
        mode = value;
        density = value & fdc_mode::high_density ? Density::high : Density::double_track;
    }
};
static_assert(sizeof(FdcState) == 32884);
static_assert(offsetof(FdcState, status) == 0x18 && offsetof(FdcState, phase) == 0x38);
static_assert(offsetof(FdcState, buffer) == 0x74);

inline bool is_valid(const FdcState& f) {
    return f.unit < floppy_drives && f.head < 2 && f.phase <= FdcPhase::sector_sent &&
           f.parameter_index <= f.parameters.size() && f.parameters_left <= f.parameters.size() - f.parameter_index &&
           (f.phase != FdcPhase::parameters || f.parameters_left != 0) && f.data_index < f.buffer.size() &&
           f.data_left <= f.buffer.size();
}

inline FdcState fdc;

void fdc_reset();
void fdc_bind();

// Ready for a command.
void fdc_idle();

// Both enter the result phase and schedule the interrupt. The second reports the selected unit's result word.
void fdc_end_normal();
void fdc_end_with_unit_status();

void fdc_schedule_interrupt();
void fdc_interrupt_event(EventItem& item);
inline bool fdc_interrupt_pending() { return fdc.interrupt_pending; }
inline void fdc_clear_interrupt() { fdc.interrupt_pending = 0; }

// The data register, as the DMA controller reaches it.
uint8_t fdc_dma_read();
void fdc_dma_write(uint8_t value);
bool fdc_dma_control(DmaEvent event);

}  // namespace ovx
