#include "support/headless/busy_machine.h"

#include "common/bytes.h"
#include "disk/diskmedia.h"
#include "support/disk_images.h"
#include "support/peek_poke.h"

namespace ovx {
namespace {

constexpr uint32_t sectors_moved = 0x2004;  // in the guest's segment

// FNV-1a, eight bytes at a time.
std::string hash_of(std::span<const uint8_t> bytes) {
    uint64_t hash = 0xCBF29CE484222325;
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        hash = std::rotl((hash ^ load_le<uint64_t>(&bytes[i])) * 0x100000001B3, 23);
    }
    return std::to_string(hash);
}

}  // namespace

bool boot_busy_guest(TestMachine& machine) {
    diskmedia_insert_fdd(0, machine.folder().write("busy.d88", d88_image(guest_program("busy"))).c_str());
    const auto at_work = [] { return cpu.cs() == cpu.ss() && peek16(cpu.base[SS] + sectors_moved) > 4; };
    return machine.run_until(at_work, 600, true);
}

std::string machine_fingerprint() {
    // The scheduler may cut the same time into other slices, so the clock counts and the slice does not.
    const auto registers = bytes_of(cpu).first(offsetof(CpuRegisters, type));
    std::string memory =
        hash_of(guest_bytes(0, address::font)) + '.' + hash_of({cpu.extended_memory, cpu.extended_size});
    for (const uint32_t plane : address::planes) {
        memory += '.' + hash_of(guest_bytes(address::second_bank + plane, address::plane_size));
    }
    const std::span picture(reinterpret_cast<const uint8_t*>(headless.screen.data()),
                            sizeof(uint16_t) * HeadlessHost::screen_width * 400);
    return "clock " + std::to_string(cpu.clock()) + ", registers " + hash_of(registers) + ", memory " + memory +
           ", picture " + hash_of(picture);
}

}  // namespace ovx
