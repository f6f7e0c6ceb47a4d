/*
 * Calls the emulator's host drive without a running DOS. The constructor lays the structures that
 * DOS would keep into guest memory, and set_path(), open() and write() fill in what a call needs.
 * call() copies `regs` into the guest, has command() run a small guest program there, and copies
 * the block back, so values in `regs` carry over from one call to the next.
 */
#include "support/headless/dos_redirector.h"

#include "common/bytes.h"

namespace ovx {
namespace {

constexpr std::string_view network_root = R"(\\HOSTDRV)";
constexpr uint16_t register_block = 0x8000;

}  // namespace

DosRedirector::DosRedirector(TestMachine& machine, uint8_t dos_major)
    : at(dos_major == 3 ? Offsets{0x92, 0x112, 0x192, 0x1A7, 0x218, 0x23A, 0x26C}
                        : Offsets{0x9E, 0x11E, 0x19E, 0x1B3, 0x22B, 0x24D, 0x282}),
      machine_(machine) {
    mem_write_block_linear(0x600, Bytes{0x10, 0x06, 0, 0});
    // The last two bytes are the segment word 2000h, for the data area at 20000h. The four bytes
    // at 600h point to this block.
    mem_write_block_linear(0x610, Bytes{drive, dos_major, 0, 0, 0, 0x00, sda >> 12});
    mem_write16(sda + 0x0E, transfer >> 4);
    mem_write16(sda + at.cds_pointer + 2, cds >> 4);
    // The root has 9 characters, so the directory proper starts at offset 9 of the text.
    mem_write16(cds + 79, network_root.size());
    set_current_directory("\\");
}

std::string DosRedirector::command(std::string_view text, bool carry) {
    Bytes code = guest_program("sysport_command");
    code.insert(code.end(), text.begin(), text.end());
    machine_.load(code);
    cpu.cx() = static_cast<uint16_t>(text.size());
    cpu.bp() = register_block;
    // load() clears the flags, so this has to follow it. Interrupts stay disabled, without which
    // run_to_halt() would not see the end.
    cpu.flags = carry ? flag::carry : 0;
    machine_.run_to_halt();

    std::string reply;
    while (const uint8_t byte = ioport_in8(0x7EF)) reply += static_cast<char>(byte);
    return reply;
}

void DosRedirector::set_path(std::string_view path, std::string_view fcb) {
    put_text(sda + at.name1, std::string(network_root).append(path));
    mem_write_block_linear(sda + at.fcb, to_bytes(fcb));
}

void DosRedirector::set_current_directory(std::string_view path) {
    put_text(cds, std::string(network_root).append(path));
}

int DosRedirector::call(uint8_t function, bool carry) {
    regs.ax = make_word(function, 0x11);
    mem_write_block_seg(TestMachine::code_segment, register_block, bytes_of(regs));
    command("intr_hostdrv", carry);
    mem_read_block_seg(TestMachine::code_segment, register_block, bytes_of(regs));
    // The CPU's zero flag, as the guest program leaves it, tells whether the drive took the call.
    // The carry in the returned block tells whether it failed, with the error in AX.
    if (!(cpu.flags & flag::zero)) return passed_on;
    return regs.flags & flag::carry ? regs.ax : 0;
}

int DosRedirector::open(std::string_view path, uint16_t mode, uint8_t function) {
    set_path(path);
    mem_write16(sft, 1);
    mem_write16(sft + 2, mode);
    return call(function);
}

int DosRedirector::write(std::string_view text) {
    put_text(transfer, text);
    regs.cx = static_cast<uint16_t>(text.size());
    return call(0x09);
}

void DosRedirector::put_text(uint32_t address, std::string_view text) {
    mem_write_block_linear(address, to_bytes(text));
    mem_write8(address + static_cast<uint32_t>(text.size()), 0);
}

std::string DosRedirector::text_at(uint32_t address, size_t length) {
    return {reinterpret_cast<const char*>(&guest_memory[address]), length};
}

}  // namespace ovx
