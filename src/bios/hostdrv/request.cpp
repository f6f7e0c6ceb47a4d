/*
 * Copies a call's registers, data area and current directory structure out of guest memory into a
 * request, and writes them back through matching functions. hostdrv_read_sda has to run before
 * anything that needs a field offset, because it sets the layout pointer that the request's
 * accessors and hostdrv_write_sda follow. Success and failure are recorded in the copied
 * registers, so the guest sees them only after hostdrv_store_regs.
 */
#include "bios/hostdrv/request.h"

#include <algorithm>

#include "bios/guest_record.h"
#include "bios/hostdrv/hostdrv.h"
#include "cpu/state.h"

namespace ovx {
namespace {

constexpr SdaLayout dos3_layout = {749, 81, 0x9B, 0x11B, 0x192, 0x1A7, 0x218, 0x23A, 0x26C};
constexpr SdaLayout dos4_layout = {821, 88, 0xA7, 0x127, 0x19E, 0x1B3, 0x22B, 0x24D, 0x282};
// Checking one layout is enough, since it is the larger in both respects: 821 of 824 bytes and 88
// of 92.
static_assert(dos4_layout.size < sizeof(HostDriveRequest::sda) && dos4_layout.cds_size < sizeof(HostDriveRequest::cds));

constexpr size_t cds_path_size = 67;
constexpr size_t cds_root_offset = 79;

FarPointer register_block() { return {cpu.bp(), cpu.ss()}; }

std::span<char> cds_path(HostDriveRequest& request) {
    return {reinterpret_cast<char*>(request.cds.data()), cds_path_size};
}

}  // namespace

bool HostDriveRequest::has_wildcard() const { return std::ranges::count(last_name(), '?') > 0; }

std::span<char> HostDriveRequest::current_directory() {
    // The offset comes from guest memory, so it is capped before use: 200 becomes 67 and gives an
    // empty span instead of one past the path.
    return cds_path(*this).subspan(std::min<size_t>(load_le<uint16_t>(&cds[cds_root_offset]), cds_path_size));
}

// The saved registers are 13 words, which puts the caller's word at BP + 26, just above the flags.
uint16_t HostDriveRequest::stack_parameter() { return mem_read16_seg(cpu.ss(), cpu.bp() + sizeof(SavedRegisters)); }

void hostdrv_load_regs(HostDriveRequest& request) { request.regs = bios_read_record<SavedRegisters>(register_block()); }
void hostdrv_store_regs(const HostDriveRequest& request) { bios_write_record(register_block(), request.regs); }

void hostdrv_read_sda(HostDriveRequest& request) {
    const SdaLayout& layout = hostdrv.dos_major == 3 ? dos3_layout : dos4_layout;
    request.layout = &layout;
    mem_read_block_seg(hostdrv.sda_segment, hostdrv.sda_offset, std::span(request.sda).first(layout.size));
    const auto cds = request.get<FarPointer>(layout.cds_pointer);
    mem_read_block_seg(cds.segment, cds.offset, std::span(request.cds).first(layout.cds_size));
}

void hostdrv_write_sda(const HostDriveRequest& request) {
    const SdaLayout& layout = *request.layout;
    mem_write_block_seg(hostdrv.sda_segment, hostdrv.sda_offset, std::span(request.sda).first(layout.size));
    const auto cds = request.get<FarPointer>(layout.cds_pointer);
    mem_write_block_seg(cds.segment, cds.offset, std::span(request.cds).first(layout.cds_size));
}

bool hostdrv_begin_path_request(HostDriveRequest& request) {
    hostdrv_read_sda(request);
    if (!std::string_view(cds_path(request).data()).starts_with(network_name)) {
        hostdrv_pass_on();
        return false;
    }
    // Comes after the name test, so that a refusal hits only calls for this drive and the others
    // are still passed on.
    if (request.refuse_paths) hostdrv_fail(request, DosError::access_denied);
    return !request.refuse_paths;
}

void hostdrv_succeed(HostDriveRequest& request) {
    request.regs.flags &= ~flag::carry;
    request.regs.ax = 0;
}

void hostdrv_fail(HostDriveRequest& request, DosError error) {
    request.regs.flags |= flag::carry;
    request.regs.ax = static_cast<uint16_t>(error);
}

// Works on the live zero flag, not on the saved registers, which stay as the caller left them.
void hostdrv_pass_on() { cpu.flags &= ~flag::zero; }

}  // namespace ovx
