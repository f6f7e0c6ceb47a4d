// The floppy commands of INT 1Bh. Each is carried out at once, through the controller's record; the controller then
// interrupts as if it had run the command, and the guest waits for that in the ROM.
#include <algorithm>
#include <span>

#include "bios/disk.h"
#include "bios/guest_record.h"
#include "bios/rom_image.h"
#include "bios/services.h"
#include "disk/drive_noise.h"
#include "disk/fdd.h"
#include "machine/devices/pic.h"

namespace ovx {
namespace {

// In AH.
namespace option {
constexpr uint8_t seek_first = 0x10;
constexpr uint8_t mfm = 0x40;
constexpr uint8_t multi_track = 0x80;
// Shares its bit with multi_track, as ask_144 does with mfm, so the command has to be checked
// before these are tested.
constexpr uint8_t new_sense = 0x80;
constexpr uint8_t ask_144 = 0x40;        // with `new_sense`
constexpr uint8_t set_cylinders = 0x80;  // with DiskCommand::set_mode
}  // namespace option

// In AL.
namespace device {
constexpr uint8_t other_head = 0x04;
constexpr uint8_t interface_640k = 0x40;
constexpr uint8_t fixed_mode = 0x80;  // the work area's mode byte does not apply
}  // namespace device

namespace sense_bit {
constexpr uint8_t double_sided = 0x01;
// The same bit as takes_144: in a sense result it can come from the medium's mode or from the
// drive's abilities.
constexpr uint8_t cylinders80 = 0x04;
constexpr uint8_t takes_144 = 0x04;
constexpr uint8_t dual_density = 0x08;
}  // namespace sense_bit

// How the controller is to end the command.
enum class Ending : uint8_t { silent, normal, seek_end, no_data, end_of_cylinder, not_ready, not_writable };

// What a command hands back: the status goes to the caller of bios_fdd_command, the ending decides
// whether and how the controller interrupts, and bytes_moved goes to the seek sound. An outcome
// with only a status is silent, so the guest does not wait.
struct Outcome {
    uint8_t status;
    Ending ending = Ending::silent;
    uint32_t bytes_moved = 0;
};

struct Request {
    uint8_t mode;
    bool is_144;
    bool double_step;

    // For each unit, whether its medium has two sides (bits 0-3) and 80 cylinders (bits 4-7).
    uint8_t& drive_modes() const {
        return mode & fdc_mode::interface_1m ? work::floppy_modes_1m : work::floppy_modes_640k;
    }
    bool is_double_sided() const { return drive_modes() >> fdc.unit & 0x01; }
    // Unit 2, for example, has its sides in bit 2 and its cylinders in bit 6.
    bool has_80_cylinders() const { return drive_modes() >> fdc.unit & 0x10; }
};

constexpr Outcome failed_seek = {disk_status::seek_failed, Ending::seek_end};

uint8_t asked_recording() { return cpu.ah() & option::mfm ? fdc_recording::mfm : fdc_recording::fm; }

bool asks_for_seek() { return cpu.ah() & option::seek_first; }

// True also when no seek was asked for, so callers can treat false as a failed seek.
bool seek_if_asked(const Request& request) {
    return !asks_for_seek() || bios_fdd_seek(cpu.cl(), request.double_step) == 0;
}

// CL, DH, DL and CH become C, H, R and N. The H of the ID is all of DH, while the head that is
// selected comes from run_command.
void bios_fdd_save_chrn() { fdc.id = {cpu.cl(), cpu.dh(), cpu.dl(), cpu.ch()}; }

// The tables are the guest's to replace.
FloppyParameters bios_fdd_param_lookup(uint8_t mode, bool is_144, bool for_format) {
    const WorkPointer pointers = mode & fdc_mode::high_density ? work::drive_pointers_2hd : work::drive_pointers_2dd;
    const uint16_t segment = is_144 ? BiosRomImage::segment : pointers.get().segment;
    const uint16_t offset = is_144 ? BiosRomImage::offset_of(BiosRomImage::drive_pointers_144) : pointers.get().offset;

    // Two steps lead to the entry: a list of offsets, one word for each unit, and then the table
    // at that offset in the same segment.
    const auto table_offset = bios_read_record<uint16_t>(segment, offset + 2 * fdc.unit);
    const auto table = bios_read_record<FloppyParameterTable>(segment, table_offset);
    // The row is the size code, with codes above 3 using the last row. Size code 2 for an MFM
    // format gives row 2, column 1; the same for an FM transfer gives column 2.
    return table[std::min<size_t>(fdc.id.n, table.size() - 1)][(cpu.ah() & option::mfm ? 0 : 2) + for_format];
}

// ---- Runs of sectors

// Moves on to the next sector, and returns the status with which the run stops there, or 0.
uint8_t step_sector(uint8_t last_sector, bool stops_at_track_end) {
    // R moves on even after the last sector. Only equality counts as the end of the track, so a
    // run that starts beyond last_sector does not meet it here.
    if (fdc.id.r++ != last_sector) return disk_status::ok;

    // With 8 sectors to a track, sector 8 of head 0 is followed by sector 1 of head 1. After head
    // 1 the track has ended, multi-track or not.
    if ((cpu.ah() & option::multi_track) && fdc.head == 0) {
        fdc.head = fdc.id.h = fdc.id.r = 1;
        // The cylinder is passed as it stands, without doubling, since only the side is to change.
        return bios_fdd_seek(fdc.cylinders[fdc.unit], false) ? disk_status::seek_failed : disk_status::ok;
    }
    if (!stops_at_track_end) return disk_status::ok;
    // Leaves the ID at sector 1 of the next cylinder.
    ++fdc.id.c;
    fdc.id.r = 1;
    return disk_status::end_of_cylinder;
}

// Each handles one sector, of which the guest has `part` at `linear`. They return 0, or 1 on failure.
int verify_sector(uint32_t, std::span<uint8_t>) { return fdd_read_sector(); }

int read_sector(uint32_t linear, std::span<uint8_t> part) {
    // The part is a view of the controller's buffer, which the read fills, so the copy to the
    // guest has to come second. On failure the guest's memory is left alone.
    if (fdd_read_sector()) return 1;
    mem_write_block_linear(linear, part);
    return 0;
}

// As on the controller, a sector that the guest gives only in part is filled up with zeros.
int write_sector(uint32_t linear, std::span<uint8_t> part) {
    // The zeros must go in before the guest's bytes, because both use the controller's buffer.
    // With 200 bytes left for a 512-byte sector, the last 312 stay zero.
    std::ranges::fill(fdc.sector(), 0);
    mem_read_block_linear(linear, part);
    return fdd_write_sector();
}

// Goes through BX bytes from the sector in `fdc.id`.
Outcome run_sectors(decltype(read_sector)* handle, uint8_t last_sector, Ending failure) {
    const uint32_t buffer = address::linear(cpu.es(), cpu.bp()), total = cpu.bx();
    uint32_t done = 0;
    while (done < total) {
        // The last part may be short: 1500 bytes in sectors of 512 go as 512, 512 and 476.
        const auto part = std::span(fdc.buffer).first(std::min(total - done, sector_bytes(fdc.id.n)));
        if (handle(buffer + done, part)) return {fdd_media_status, failure, done};
        done += static_cast<uint32_t>(part.size());

        // Only a read stops at the end of the track. A verify or write goes on to the next R, and
        // the sector call then decides.
        const uint8_t stop = step_sector(last_sector, handle == read_sector);
        // Reaching the end of the track, or failing to seek the other side, matters only while
        // bytes are still wanted. A read that ends exactly on the last sector succeeds.
        if (stop != disk_status::ok && done < total) return {stop, failure, done};
    }
    return {disk_status::ok, Ending::normal, done};
}

// Whatever stopped the run, be it the medium or a failed seek to the second side, the guest is
// told no_data.
Outcome verify(uint8_t last_sector) {
    Outcome outcome = run_sectors(verify_sector, last_sector, Ending::no_data);
    if (outcome.ending != Ending::normal) outcome.status = disk_status::no_data;
    return outcome;
}

Outcome read(uint8_t last_sector) {
    Outcome outcome = run_sectors(read_sector, last_sector, Ending::no_data);
    if (outcome.ending != Ending::normal) {
        // A diagnostic read takes whatever the track has.
        if (disk_command() == DiskCommand::read_diagnostic) outcome.status = disk_status::ok;
        return outcome;
    }
    // A run can move all its bytes and still have met a CRC error, so the medium's status replaces
    // the run's. The ending stays normal.
    outcome.status = fdd_media_status;
    if (outcome.status == floppy_status::data_crc_error) {
        bios_fdd_unstable_read();
    } else {
        bios_fdd_unstable_reset();
    }
    return outcome;
}

Outcome write(uint8_t last_sector) {
    // Checked before the run, so that a protected disk is refused with no sector written.
    if (fdd_is_protected(fdc.unit)) return {disk_status::not_writable, Ending::not_writable};
    return run_sectors(write_sector, last_sector, Ending::end_of_cylinder);
}

// The order matters: the lookup takes its row from fdc.id.n, which bios_fdd_save_chrn has just set
// from CH. Parameters that are all zero mean that the format is not supported, and the command
// ends silently with bad_address.
Outcome transfer(const Request& request, Outcome (*run)(uint8_t last_sector)) {
    if (!seek_if_asked(request)) return failed_seek;
    bios_fdd_save_chrn();
    const FloppyParameters parameters = bios_fdd_param_lookup(request.mode, request.is_144, false);
    return parameters.exist() ? run(parameters.sectors) : Outcome{disk_status::bad_address};
}

// ---- The other commands

Outcome seek(const Request& request) {
    if (!seek_if_asked(request)) return failed_seek;
    // Without the seek bit, the command does nothing and succeeds, and no interrupt follows.
    return {disk_status::ok, asks_for_seek() ? Ending::seek_end : Ending::silent};
}

bool is_new_sense() {
    return disk_command() == DiskCommand::sense && (cpu.ah() & option::new_sense) &&
           !(cpu.al() & device::interface_640k);
}

// What the new form of SENSE adds about the drive itself.
uint8_t drive_abilities() {
    // The bit is set only if the guest asked and the controller has 1.44 MB support.
    const bool tells_144 = (cpu.ah() & option::ask_144) && fdc.supports_144;
    return sense_bit::dual_density | (tells_144 ? sense_bit::takes_144 : 0);
}

Outcome sense(const Request& request) {
    uint8_t status = fdd_is_protected(fdc.unit) ? disk_status::write_protected : disk_status::ok;
    // A failed check of the medium replaces the write-protect status; the bits below are added in
    // either case.
    if (fdd_check_media()) status = disk_status::no_data;

    const bool is_fixed = cpu.al() & device::fixed_mode;
    // A device type with a fixed mode is reported as double-sided whatever the work area says, and
    // its 80-cylinder bit is not taken from there.
    if (is_fixed || request.is_double_sided()) status |= sense_bit::double_sided;
    if (!is_fixed && request.has_80_cylinders()) status |= sense_bit::cylinders80;
    if (is_new_sense()) status |= drive_abilities();
    return {status};
}

Outcome read_id(const Request& request) {
    fdc.mf = asked_recording();
    if (!seek_if_asked(request)) return failed_seek;
    // If a seek was asked for, the guest still gets the interrupt for its end; otherwise it does
    // not wait.
    if (fdd_read_id()) return {fdd_media_status, asks_for_seek() ? Ending::seek_end : Ending::silent};

    // The registers get the layout that bios_fdd_save_chrn reads, so the guest can pass them on to
    // a transfer unchanged.
    cpu.cx() = make_word(fdc.id.c, fdc.id.n);
    cpu.dx() = make_word(fdc.id.r, fdc.id.h);
    return {disk_status::ok, Ending::normal};
}

Outcome format(const Request& request) {
    // A track that was never formatted cannot be sought, but the head gets there all the same.
    seek_if_asked(request);
    if (fdd_is_protected(fdc.unit)) return {disk_status::not_writable};

    fdc.mf = asked_recording();
    fdc.fill = cpu.dl();
    // Has to precede the lookup, which picks its row by this size code.
    fdc.id.n = cpu.ch();
    const FloppyParameters parameters = bios_fdd_param_lookup(request.mode, request.is_144, true);
    if (!parameters.exist()) return {disk_status::bad_address};
    fdc.sc = parameters.sectors;

    if (fdd_format_begin()) return {fdd_media_status};
    // ES:BP points to one ID for each sector, in the order in which they are laid down. The loop
    // also ends as soon as the controller is no longer formatting.
    for (uint32_t i = 0; i < parameters.sectors && fdd_format_busy(); ++i) {
        const auto id = bios_read_record<SectorId>(cpu.es(), cpu.bp() + i * uint32_t{sizeof(SectorId)});
        if (fdd_format_sector(id)) return {fdd_media_status};
    }
    return {disk_status::ok};
}

Outcome set_mode(const Request& request) {
    const uint32_t shift = cpu.ah() & option::set_cylinders ? 4 : 0;
    uint8_t& modes = request.drive_modes();
    modes = low_byte((modes & ~(0x0FU << shift)) | (cpu.ah() & 0x0FU) << shift);
    return {disk_status::ok};
}

Outcome run_with_disk(Request request) {
    // A medium without 80 cylinders in a drive whose mode byte applies is double-stepped: a seek
    // to cylinder 20 then takes the head to 40.
    if (!(cpu.al() & device::fixed_mode) && !request.has_80_cylinders()) request.double_step = true;

    switch (disk_command()) {
        case DiskCommand::seek: return seek(request);
        case DiskCommand::verify: return transfer(request, verify);
        case DiskCommand::read_diagnostic:
        case DiskCommand::read: return transfer(request, read);
        case DiskCommand::sense: return sense(request);
        case DiskCommand::write: return transfer(request, write);
        // The result of the seek is ignored, so recalibrating succeeds whenever there is a disk.
        case DiskCommand::recalibrate: bios_fdd_seek(0, false); return {disk_status::ok};
        case DiskCommand::read_id: return read_id(request);
        case DiskCommand::format: return format(request);
        case DiskCommand::set_mode: return set_mode(request);
        default: return {disk_status::not_ready};
    }
}

Outcome run_without_disk() {
    const bool tells_abilities = is_new_sense() && (cpu.ah() & option::ask_144);
    return {low_byte(disk_status::not_ready | (tells_abilities ? drive_abilities() : 0)), Ending::not_ready};
}

Outcome run_command(const Request& request) {
    const uint8_t unit = cpu.al() & disk_device::unit;
    if (bios_fdd_select(unit, request.mode, request.is_144)) return {disk_status::equipment_check};
    // Only successive READ ID commands keep their place in the track. Another command, or a change
    // of unit or head below, starts again from the first index.
    if (disk_command() != DiskCommand::read_id) fdc.read_id_index = 0;
    // Handled before the interrupt mask is looked at, so it works while the line is masked.
    if (disk_command() == DiskCommand::initialise) {
        bios_set_fdd_mode_bits(request.mode, false);
        return {disk_status::ok};
    }

    // The interface interrupts on its own line, whatever the medium; a 2DD disk in the 1 MB drive uses the 1 MB one.
    const Irq irq = request.mode & fdc_mode::interface_1m ? Irq::floppy_1m : Irq::floppy_640k;
    // With the line masked, the interrupt that ends the guest's wait could not arrive, so the
    // command is refused here.
    if (pic.slave.imr & irq_bit(irq)) return {disk_status::equipment_check};

    // AL can turn the head in DH round: DH = 1 with AL = 0x94 selects head 0.
    const uint8_t head = (cpu.dh() & 1) ^ ((cpu.al() & device::other_head) != 0);
    if (fdc.unit != unit || fdc.head != head) fdc.read_id_index = 0;
    fdc.unit = unit;
    fdc.head = head;
    return fdd_has_image(unit) ? run_with_disk(request) : run_without_disk();
}

// ---- Completion

bool ends_with_interrupt(DiskCommand command) {
    using enum DiskCommand;
    // Being listed is not enough, as the ending must not be silent either. A format with a disk in
    // the drive always ends silently, and interrupts only when there is none.
    constexpr DiskCommand commands[] = {seek, verify, read_diagnostic, write, read, read_id, format};
    return std::ranges::find(commands, command) != std::end(commands);
}

void end_abnormally(uint32_t reason) {
    fdc.results[fdc.unit] |= fdc_result::abnormal | reason;
    fdc_end_with_unit_status();
}

// Lets the controller interrupt, and sends the guest to the ROM's stub that waits for it.
void bios_fdd_start_transfer(Ending ending) {
    if (ending == Ending::silent || !ends_with_interrupt(disk_command())) return;

    // The unit's result starts afresh here; the cases below add their reasons to it.
    fdc.results[fdc.unit] = fdc.selection();
    switch (ending) {
        case Ending::seek_end:
            fdc.results[fdc.unit] |= fdc_result::seek_end;
            fdc_schedule_interrupt();
            fdc_idle();
            break;
        case Ending::no_data: end_abnormally(fdc_result::no_data); break;
        case Ending::end_of_cylinder: end_abnormally(fdc_result::end_of_cylinder); break;
        case Ending::not_ready: end_abnormally(fdc_result::not_ready); break;
        case Ending::not_writable: end_abnormally(fdc_result::not_writable); break;
        default: fdc_end_normal(); break;
    }
    const auto [flags, bit] = floppy_interrupt_mark(fdc.is_1m_interface(), fdc.unit);
    // A mark left by an earlier interrupt would end the new wait at once.
    flags &= ~bit;
    // The trap has a linear address, so the base of CS is taken off to get the IP that reaches it.
    cpu.ip = static_cast<uint16_t>(BiosRomImage::disk_wait_trap - cpu.base[CS]);
}

}  // namespace

// A refusal changes nothing. The caller has to have selected the right interface already, since
// this function does not switch it.
int bios_fdd_select(uint32_t unit, uint8_t mode, bool is_144) {
    if (unit >= floppy_drives || (is_144 && !fdc.supports_144) || ((mode ^ fdc.mode) & fdc_mode::interface_1m)) {
        return 1;
    }
    fdc.set_mode(mode);
    fdc.mode_144[unit] = is_144;
    return 0;
}

int bios_fdd_seek(uint8_t cylinder, bool double_step) {
    constexpr int beyond_last_cylinder = 84;
    // The limit is applied before the value is cut to a byte: cylinder 40 gives 80, and 200 gives
    // 84, where 400 cut to a byte would give 144.
    fdc.ncn = double_step ? low_byte(std::min(2 * cylinder, beyond_last_cylinder)) : cylinder;
    return fdd_seek();
}

void bios_set_fdd_mode_bits(uint8_t mode, bool clear) {
    const uint32_t shift = mode & fdc_mode::interface_1m ? equipment::floppy_1m_shift : equipment::floppy_640k_shift;
    // Without clear, only the four bits of this interface are replaced. Drives 0 and 1 on the 640
    // KB interface enter as 0x3000.
    const uint32_t kept = clear ? equipment::hard_disks : ~(0x0FU << shift);
    work::disk_equipment.set((work::disk_equipment.get() & kept) | (fdc.equipped & 0x0FU) << shift);
}

uint8_t bios_fdd_command(uint8_t mode, bool is_144, bool double_step) {
    // Kept from before the command, so that the seek sound is asked for only if the target
    // cylinder changed.
    const uint8_t old_cylinder = fdc.ncn;
    fdc.mf = fdc_recording::any;
    const Outcome outcome = run_command({mode, is_144, double_step});
    bios_fdd_start_transfer(outcome.ending);
    if (fdc.ncn != old_cylinder) fddsound_seek(fdc.unit, fdc.ncn, outcome.bytes_moved);
    return outcome.status;
}

// Runs each time the guest reaches the trap. Once the interrupt routine has set the unit's mark,
// the mark is cleared and the guest goes on.
void bios_disk_wait() {
    constexpr int32_t poll_clocks = 1000;
    const auto [flags, bit] = floppy_interrupt_mark(fdc.is_1m_interface(), fdc.unit);
    if (fddsound.seek_wait) {
        bios_wait_at_trap();
    } else if (flags & bit) {
        flags &= ~bit;
    } else {
        // Nothing has come yet: some time is used up and IP is set back by one, so that the guest
        // meets the trap again and interrupts can be taken in between.
        cpu.remaining_clocks -= poll_clocks;
        --cpu.ip;
    }
}

}  // namespace ovx
