/*
 * Answers DOS file calls for the drive that hostdrv serves, using files on the host. An opening
 * call resolves the path, and open_file then puts the host file in a slot of hostdrv.open_files
 * and the slot's index in the guest's SFT at ES:DI. Later calls read that SFT, pass the call on if
 * it belongs to another drive, and otherwise write the changed entry back with their answer.
 * Position and size live in the SFT, so each transfer first seeks the host file to the guest's
 * position.
 */
#include <algorithm>

#include "bios/guest_record.h"
#include "bios/hostdrv/hostdrv.h"
#include "bios/hostdrv/redirector.h"
#include "cpu/state.h"

namespace ovx {
namespace {

namespace open_mode {
constexpr uint16_t access = 0x0007;
constexpr uint16_t write_only = 0x0001;
constexpr uint16_t read_write = 0x0002;
constexpr uint16_t sharing = 0x00F0;
constexpr uint16_t extended = 0x007F;  // what an extended open takes over
constexpr uint16_t by_fcb = 0x8000;
}  // namespace open_mode

namespace device_info {
constexpr uint16_t drive = 0x003F;
constexpr uint16_t not_written = 0x0040;
constexpr uint16_t remote = 0x8000;
}  // namespace device_info

namespace open_action {
constexpr uint16_t if_present = 0x03;
constexpr uint16_t open = 0x01;
constexpr uint16_t replace = 0x02;
constexpr uint16_t create_if_absent = 0x10;
}  // namespace open_action

// What an extended open reports in CX.
enum class Opened : uint16_t { existing = 1, created = 2, replaced = 3 };

// An entry of DOS's system file table.
struct [[gnu::packed]] Sft {
    uint16_t handle_count;
    uint16_t open_mode;
    uint8_t attributes;
    uint16_t device_info;
    uint32_t device_pointer;
    // For a file of this drive, the index of its slot in hostdrv.open_files.
    uint16_t file_index;  // a local file has its first cluster here
    uint16_t time, date;
    uint32_t size, position;
    std::array<uint8_t, 7> place_on_disk;
    FcbName name;
};
// Without packing, device_info at offset 5 would be moved to an even one, and every later field
// would miss its place in DOS's table.
static_assert(sizeof(Sft) == 43);

// The most that passes through the stack buffer at once; a call may ask for up to 65535 bytes.
constexpr size_t transfer_piece = 1024;

FarPointer sft_address(const HostDriveRequest& request) { return {request.regs.di, request.regs.es}; }
Sft read_sft(const HostDriveRequest& request) { return bios_read_record<Sft>(sft_address(request)); }

void succeed_with(HostDriveRequest& request, const Sft& sft) {
    bios_write_record(sft_address(request), sft);
    hostdrv_succeed(request);
}

// The file that the call is about; nothing when it is another drive's, and the call has been passed on.
std::optional<Sft> begin_file_request(HostDriveRequest& request) {
    hostdrv_read_sda(request);
    const Sft sft = read_sft(request);
    // The low six bits hold the drive number that hostdrv_init_sft_device put there. On a mismatch
    // the caller must return without answering.
    if ((sft.device_info & device_info::drive) == hostdrv.drive) return sft;
    hostdrv_pass_on();
    return std::nullopt;
}

// ---- Opening

uint32_t access_for(uint16_t mode) {
    switch (mode & open_mode::access) {
        case open_mode::write_only: return file_access::write;
        case open_mode::read_write: return file_access::read | file_access::write;
        // Access values other than 1 and 2 end up here and give reading only.
        default: return file_access::read;
    }
}

// Reuses a free slot before growing the array, and returns null once max_hostdrv_files slots are
// all in use.
HostDriveOpenFile* hostdrv_alloc_file() {
    auto& files = hostdrv.open_files;
    if (auto* free = recarray_find(files, [](const HostDriveOpenFile& file) { return file.is_free(); })) return free;
    return recarray_count(files) < max_hostdrv_files ? &recarray_append(files) : nullptr;
}

void hostdrv_fill_sft(Sft& sft, const HostDriveDirEntry& entry, const FcbName& name) {
    sft.attributes = entry.dos_attributes();
    sft.time = entry.dos_time();
    sft.date = entry.dos_date();
    sft.size = entry.size;
    sft.name = name;
}

// Reads open_mode to tell an FCB open from a handle open, so the caller must have settled the mode
// before.
void hostdrv_init_sft_device(Sft& sft) {
    if (sft.open_mode & open_mode::by_fcb) {
        sft.open_mode |= open_mode::sharing;
        cpu.flags |= flag::carry;  // asks the driver to make the program the entry's owner
    } else {
        sft.open_mode &= ~open_mode::sharing;
    }
    sft.device_info = hostdrv.drive | device_info::not_written | device_info::remote;
    sft.device_pointer = 0;
    sft.position = 0;
    sft.place_on_disk.fill(0xFF);
}

enum class Contents : uint8_t { kept, emptied };

// Answers the call, and returns whether the file is open.
bool open_file(HostDriveRequest& request, Sft sft, HostDriveDirEntry entry, uint32_t access, Contents contents) {
    const auto fail = [&](DosError error) {
        hostdrv_fail(request, error);
        return false;
    };
    const bool writing = access & file_access::write, emptying = contents == Contents::emptied;
    // Permission is checked before anything is opened, since hostfile_create would already have
    // emptied the host's file.
    if ((writing || emptying) && !hostdrv_may_write()) return fail(DosError::access_denied);
    // The slot is filled only after the host file is open, so a failure in between leaves nothing
    // to undo.
    HostDriveOpenFile* slot = hostdrv_alloc_file();
    if (!slot) return fail(DosError::path_not_found);

    const auto open = emptying ? hostfile_create : writing ? hostfile_open : hostfile_open_read;
    ScopedFile file(open(entry.host_name.data()));
    if (!file.is_open()) return fail(emptying ? DosError::access_denied : DosError::path_not_found);
    // The entry was looked up before the file was emptied, and its old size would otherwise reach
    // the SFT.
    if (emptying) entry.size = 0;
    *slot = {std::move(file), access, entry.host_name};

    sft.file_index = static_cast<uint16_t>(recarray_index_of(hostdrv.open_files, slot));
    hostdrv_fill_sft(sft, entry, request.last_name());
    hostdrv_init_sft_device(sft);
    succeed_with(request, sft);
    hostdrv_write_sda(request);
    return true;
}

// The file that an opening call names; nothing when the call is already answered.
std::optional<HostDriveDirEntry> begin_open_request(HostDriveRequest& request, decltype(hostdrv_resolve_file) resolve) {
    if (!hostdrv_begin_path_request(request)) return std::nullopt;
    // A wildcard names no single file, so it is not even looked up. It fails with the same error
    // as a missing name or a folder.
    const auto entry = request.has_wildcard() ? std::nullopt : resolve(request.first_name());
    if (entry && !entry->is_folder()) return entry;
    hostdrv_fail(request, DosError::path_not_found);
    return std::nullopt;
}

// ---- Reading and writing

// Calls `move(file, guest place, buffer)` piece by piece, from the file's position on.
template <class Move>
bool transfer(const HostDriveRequest& request, const Sft& sft, Move move) {
    const HostDriveOpenFile* open = recarray_get(hostdrv.open_files, sft.file_index);
    // The sum is made in 64 bits so that it can't wrap, and kept below seek_failed so that no
    // valid position looks like a failed seek.
    if (!open || !open->file.is_open() || uint64_t{sft.position} + request.regs.cx >= seek_failed) return false;
    if (hostfile_seek(open->file, sft.position) != sft.position) return false;

    auto place = request.get<FarPointer>(sda_field::transfer_address);
    std::array<uint8_t, transfer_piece> buffer;
    size_t left = request.regs.cx;
    // Runs once even for a count of 0, because write_piece needs that empty piece to set the end
    // of the file.
    do {
        const auto piece = std::span(buffer).first(std::min(left, buffer.size()));
        if (!move(open->file, place, piece)) return false;
        // The offset has 16 bits and wraps within the segment: 0xFF00 plus 1024 continues at
        // 0x0300.
        place.offset += piece.size();
        left -= piece.size();
    } while (left);
    return true;
}

bool read_piece(HostFileHandle file, FarPointer place, std::span<uint8_t> piece) {
    // A short read fails before the piece reaches the guest's memory; earlier pieces have already
    // been stored.
    if (!hostfile_read_all(file, piece)) return false;
    mem_write_block_seg(place.segment, place.offset, piece);
    return true;
}

// Writing nothing ends the file at its position, in DOS as on the host.
bool write_piece(HostFileHandle file, FarPointer place, std::span<uint8_t> piece) {
    mem_read_block_seg(place.segment, place.offset, piece);
    if (hostfile_write(file, piece) != piece.size()) return false;
    // For an empty piece, the write counts as done only if the file's size now equals its
    // position.
    return !piece.empty() || hostfile_get_size(file) == hostfile_seek(file, 0, Seek::from_current);
}

}  // namespace

void hostdrv_open(HostDriveRequest& request) {
    const auto entry = begin_open_request(request, hostdrv_resolve_dir);
    if (!entry) return;
    const Sft sft = read_sft(request);
    open_file(request, sft, *entry, access_for(sft.open_mode), Contents::kept);
}

void hostdrv_create(HostDriveRequest& request) {
    const auto entry = begin_open_request(request, hostdrv_resolve_file);
    // A created file gets both reading and writing on the host side, whatever mode the SFT holds.
    if (entry) open_file(request, read_sft(request), *entry, access_for(open_mode::read_write), Contents::emptied);
}

void hostdrv_extended_open(HostDriveRequest& request) {
    const auto entry = begin_open_request(request, hostdrv_resolve_file);
    if (!entry) return;

    const auto action = request.get<uint16_t>(sda_field::extended_action);
    Opened result = Opened::existing;
    // The resolver can return an entry for a file that doesn't exist yet. An action of 0x01 opens
    // only a present file, 0x11 also creates an absent one, and 0x12 replaces or creates. If the
    // low two bits are 0, a present file is refused.
    if (!entry->exists) {
        if (!(action & open_action::create_if_absent)) return hostdrv_fail(request, DosError::path_not_found);
        result = Opened::created;
    } else if ((action & open_action::if_present) == open_action::replace) {
        result = Opened::replaced;
    } else if ((action & open_action::if_present) != open_action::open) {
        return hostdrv_fail(request, DosError::access_denied);
    }

    Sft sft = read_sft(request);
    // The mode comes from the SDA instead of the SFT. The mask also drops the FCB bit, so the
    // entry is set up as a handle's.
    sft.open_mode = request.get<uint8_t>(sda_field::extended_mode) & open_mode::extended;
    // A new file counts as emptied too, since that is what makes open_file call hostfile_create.
    const Contents contents = result == Opened::existing ? Contents::kept : Contents::emptied;
    if (open_file(request, sft, *entry, access_for(sft.open_mode), contents)) {
        // CX tells what was done, and is changed only if the open succeeded.
        request.regs.cx = static_cast<uint16_t>(result);
    }
}

void hostdrv_close(HostDriveRequest& request) {
    auto sft = begin_file_request(request);
    if (!sft) return;
    // The test keeps a count of 0 from wrapping to 65535, which would hold the host file open.
    if (sft->handle_count > 0) --sft->handle_count;
    HostDriveOpenFile* open = recarray_get(hostdrv.open_files, sft->file_index);
    // Other handles may still share the entry, so the file goes only with the last one. The slot
    // is cleared in place, not removed, because other SFTs refer to their slots by index.
    if (open && sft->handle_count == 0) *open = {};
    succeed_with(request, *sft);
}

void hostdrv_commit(HostDriveRequest& request) {
    if (begin_file_request(request)) hostdrv_succeed(request);
}

void hostdrv_read(HostDriveRequest& request) {
    auto sft = begin_file_request(request);
    if (!sft) return;
    // Write-only is access value 1 and read-write is 2, so bit 0 tells them apart.
    if (sft->open_mode & open_mode::write_only) return hostdrv_fail(request, DosError::access_denied);

    // The request is cut to what is left: size 100, position 90 and CX = 50 read 10 bytes. At or
    // past the end CX becomes 0, and the call succeeds without a transfer.
    const uint32_t left = sft->position < sft->size ? sft->size - sft->position : 0;
    if (request.regs.cx > left) request.regs.cx = static_cast<uint16_t>(left);
    if (request.regs.cx && !transfer(request, *sft, read_piece)) return hostdrv_fail(request, DosError::read_fault);
    sft->position += request.regs.cx;
    succeed_with(request, *sft);
}

void hostdrv_write(HostDriveRequest& request) {
    auto sft = begin_file_request(request);
    if (!sft) return;
    if (!hostdrv_may_write() || !(sft->open_mode & (open_mode::write_only | open_mode::read_write))) {
        return hostdrv_fail(request, DosError::access_denied);
    }
    // Called for a count of 0 as well, unlike in hostdrv_read. On failure the guest's SFT keeps
    // its old position and size.
    if (!transfer(request, *sft, write_piece)) return hostdrv_fail(request, DosError::write_fault);

    sft->position += request.regs.cx;
    // Writing nothing makes the position the new size, whether that shortens or lengthens the
    // file; other writes can only make it grow.
    if (request.regs.cx == 0 || sft->position > sft->size) sft->size = sft->position;
    succeed_with(request, *sft);
}

void hostdrv_seek_from_end(HostDriveRequest& request) {
    auto sft = begin_file_request(request);
    if (!sft) return;
    // CX:DX is an unsigned distance back from the end. With size 1000, a distance of 100 gives
    // position 900, returned in DX:AX; a distance beyond the start gives 0.
    const uint32_t distance = uint32_t{request.regs.cx} << 16 | request.regs.dx;
    sft->position = distance < sft->size ? sft->size - distance : 0;
    succeed_with(request, *sft);
    request.regs.ax = static_cast<uint16_t>(sft->position);
    request.regs.dx = static_cast<uint16_t>(sft->position >> 16);
}

// The host has neither locks nor extended attributes: these calls are claimed, and answered with their own registers.
void hostdrv_lock(HostDriveRequest& request) { begin_file_request(request); }
void hostdrv_unlock(HostDriveRequest& request) { begin_file_request(request); }
void hostdrv_ext_attributes(HostDriveRequest& request) { begin_file_request(request); }

}  // namespace ovx
