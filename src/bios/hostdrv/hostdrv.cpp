/*
 * Joins the driver in the guest to the functions of the host drive. The open command copies the
 * driver's block into hostdrv, and until then calls are answered as not ours. For a call, the
 * registers are loaded into a request, the low byte of AX picks a handler from a table, and the
 * registers are stored back. Closing puts hostdrv back to its first state, open files included.
 */
#include "bios/hostdrv/hostdrv.h"

#include "bios/guest_record.h"
#include "bios/hostdrv/redirector.h"
#include "common/bytes.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/devices/sysport.h"
#include "machine/peripherals.h"
#include "machine/settings.h"

namespace ovx {
namespace {

// Where the guest's driver leaves a far pointer to its block.
constexpr uint32_t driver_block_pointer = 0x0600;

// Packed because the far pointer follows three single bytes and so starts at the odd offset 3.
struct [[gnu::packed]] DriverBlock {
    uint8_t drive, dos_major, driver_byte;
    FarPointer sda;
};

DriverBlock hostdrv_read_driver_block() {
    FarPointer pointer;
    mem_read_block_linear(driver_block_pointer, bytes_of(pointer));
    return bios_read_record<DriverBlock>(pointer);
}

using RedirectorFunction = void (*)(HostDriveRequest&);

// The index is the low byte of AX. An empty place means that the call is not ours, and an entry
// above 0x2E needs a larger array or this does not compile.
constexpr auto functions = [] {
    std::array<RedirectorFunction, 0x2F> table{};
    table[0x00] = hostdrv_install_check;
    table[0x05] = hostdrv_chdir;
    table[0x06] = hostdrv_close;
    table[0x07] = hostdrv_commit;
    table[0x08] = hostdrv_read;
    table[0x09] = hostdrv_write;
    table[0x0A] = hostdrv_lock;
    table[0x0B] = hostdrv_unlock;
    table[0x0E] = hostdrv_set_attributes;
    table[0x0F] = hostdrv_get_attributes;
    table[0x11] = hostdrv_rename;
    table[0x13] = hostdrv_delete;
    table[0x16] = hostdrv_open;
    table[0x17] = hostdrv_create;
    table[0x1B] = hostdrv_find_first;
    table[0x1C] = hostdrv_find_next;
    table[0x1E] = hostdrv_redirection;
    table[0x21] = hostdrv_seek_from_end;
    table[0x2D] = hostdrv_ext_attributes;
    table[0x2E] = hostdrv_extended_open;
    return table;
}();

}  // namespace

void hostdrv_init() { hostdrv = {{}, recarray_create<HostDriveOpenFile>(16), {}}; }

void hostdrv_term() {
    recarray_destroy(hostdrv.folder_cache);
    recarray_destroy(hostdrv.open_files);
}

void hostdrv_reset() {
    hostdrv_term();
    hostdrv_init();
}

void hostdrv_cmd_open() {
    // A second open without a close between them is refused and leaves the running connection
    // untouched.
    if (!settings.hostdrv_root[0] || hostdrv.open) return sysport_set_reply("ng");

    const DriverBlock block = hostdrv_read_driver_block();
    hostdrv.open = 1;
    hostdrv.drive = block.drive;
    hostdrv.dos_major = block.dos_major;
    hostdrv.driver_byte = block.driver_byte;
    hostdrv.sda_offset = block.sda.offset;
    hostdrv.sda_segment = block.sda.segment;
    sysport_set_reply("ok");
}

void hostdrv_cmd_close() {
    if (hostdrv.open) hostdrv_reset();
}

// The zero flag tells the driver whether the call was ours; if not, it goes on to the next redirector.
void hostdrv_cmd_intr() {
    HostDriveRequest request{};
    // The driver passes this in the carry flag, so it must be read before the next line clears the
    // flag for the answer.
    request.refuse_paths = !(cpu.flags & flag::carry);
    cpu.flags &= ~(flag::carry | flag::zero);
    if (!hostdrv.open) return;

    hostdrv_load_regs(request);
    const uint8_t number = low_byte(request.regs.ax);
    if (number >= functions.size() || !functions[number]) return;

    // Raised before the handler runs, so that a handler which calls hostdrv_pass_on can still
    // change the answer.
    cpu.flags |= flag::zero;
    functions[number](request);
    hostdrv_store_regs(request);
}

}  // namespace ovx
