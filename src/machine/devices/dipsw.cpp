/*
 * Gives the guest access to the DIP switches and beep volume kept in `settings`. Bits 8-11 of the
 * port choose a bank or a group of displaced switches. A write must have odd parity, and then
 * change() merges its bits and notes whether the configuration differs. A read puts the same bits
 * back in place and completes the parity, so a byte that was read is accepted when written back.
 */
#include "machine/devices/dipsw.h"

#include "cpu/status_flags.h"
#include "machine/dip_switches.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"
#include "machine/settings.h"

namespace ovx {
namespace {

// Each bank's port gives up one bit for parity. Those of banks 2 and 3 that are displaced have ports of their own.
enum SwitchPort : uint8_t { bank1 = 0x4, bank2 = 0x5, bank3 = 0x6, switch_2_5_and_volume = 0x7, switch_3_8 = 0xE };

constexpr uint8_t bank1_bits = 0xFC, bank2_bits = 0xEF, bank3_bits = 0x7F;
constexpr uint8_t bank1_parity = 0x01, bank2_parity = 0x10, bank3_parity = 0x80, displaced_parity = 0x80;
constexpr uint8_t volume_bits = 0x03;

// Port 841Eh gives 4, which is bank 1, and 8E1Eh gives 0Eh.
SwitchPort switch_port_at(uint16_t port) { return static_cast<SwitchPort>(port >> 8 & 0x0F); }

// The CPU's parity flag is set for an even number of set bits, so its absence means odd: 07h
// passes, 03h does not.
bool has_odd_parity(uint8_t value) { return !(CpuFlagTable[value] & flag::parity); }
// The parity bit must be clear in `value`. Bank 1 with 44h has two bits set, so it reads as 45h.
uint8_t with_parity(uint8_t value, uint8_t parity_bit) { return has_odd_parity(value) ? value : value | parity_bit; }

void change(uint8_t& setting, uint8_t bits, uint32_t value) {
    // Bits outside the mask keep their old setting, which also keeps the parity bit out. With 03h
    // stored, writing 45h to bank 1 gives 03h | 44h = 47h.
    const auto result = static_cast<uint8_t>((setting & ~bits) | (value & bits));
    if (result != setting) settings_changed |= changed::configuration;
    setting = result;
}

}  // namespace

void dipsw_out(uint16_t port, uint8_t value) {
    // A byte with even parity is ignored as a whole.
    if (!has_odd_parity(value)) return;
    DipSwitches& banks = settings.dip_switches;
    switch (switch_port_at(port)) {
        case bank1: change(banks[0], bank1_bits, value); break;
        case bank2: change(banks[1], bank2_bits, value); break;
        case bank3: change(banks[2], bank3_bits, value); break;
        case switch_2_5_and_volume:
            change(banks[1], dip::init_memory_switches.mask, value >> 1);
            // The volume sits in bits 2-3, so 08h sets it to 2. It is passed to the beeper at once
            // and does not wait for a reset.
            change(settings.beep_volume, volume_bits, value >> 2);
            beep_set_volume(settings.beep_volume);
            break;
        case switch_3_8: change(banks[2], dip::v30.mask, value << 3); break;
    }
}

uint8_t dipsw_in(uint16_t port) {
    const DipSwitches& banks = settings.dip_switches;
    switch (switch_port_at(port)) {
        case bank1: return with_parity(banks[0] & bank1_bits, bank1_parity);
        case bank2: return with_parity(banks[1] & bank2_bits, bank2_parity);
        case bank3: return with_parity(banks[2] & bank3_bits, bank3_parity);
        case switch_2_5_and_volume:
            return with_parity((banks[1] & dip::init_memory_switches.mask) << 1 | (settings.beep_volume & volume_bits)
                                                                                      << 2,
                               displaced_parity);
        case switch_3_8: return with_parity((banks[2] & dip::v30.mask) >> 3, displaced_parity);
    }
    // dipsw_owns_port() lets any value of bits 8-11 through, so those without switches end up
    // here; writes to them change nothing.
    return open_bus;
}

}  // namespace ovx
