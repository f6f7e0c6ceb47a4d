/*
 * Decodes the guest's accesses to a chip's four ports. An address write latches bank and register
 * in fmboard, and the data write that follows goes by this latch to the PSG, rhythm, timers, keys,
 * FM or ADPCM-B. FM and rhythm writes are also kept in the register copies, from which the restore
 * functions rebuild the generators. The wiring passed to each function decides which parts exist,
 * and some of them answer only while the extension is on.
 */
#include "sound/boards/opn_ports.h"

#include "machine/devices/keystat.h"
#include "machine/host.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/opn.h"
#include "sound/chips/opn_timer.h"

namespace ovx {
namespace {

constexpr uint8_t second_bank_keys = 4;   // the key register numbers its channels 0-2 and 4-6
constexpr uint8_t maskable_flags = 0x1C;  // without ADPCM memory

// The joystick's lines are active low. Two more buttons, made by the keys, are A and B with rapid fire.
namespace pad {
constexpr uint8_t buttons = joypad::button_a | joypad::button_b;
constexpr uint8_t all_buttons = 0xF0;
constexpr uint8_t lines = 0x3F;
constexpr uint8_t second_stick = 0x40;  // selected through the PSG's port B
}  // namespace pad

bool is_reachable(OpnPart part) {
    return part == OpnPart::present || (part == OpnPart::with_extension && fmboard.extension_on);
}

uint8_t fmboard_read_joystick(const PsgState& psg) {
    // Flipped at each read of the joystick, so a button that rapid fire applies to reads as
    // released every second time although it is held.
    fmboard.rapid_fire ^= pad::all_buttons;
    const bool second = psg.registers[psg_reg::port_b] & pad::second_stick;

    uint8_t value = second ? 0xFF : hostinput_read_joystick() | (fmboard.rapid_fire & pad::buttons);
    if (settings.key_mode == (second ? KeyMode::joystick2 : KeyMode::joystick1)) value &= keystat_get_joypad();
    if (settings.joystick_rapid) value |= fmboard.rapid_fire;
    // The lines are active low, so AND means "either": A reads as pressed when it or its twin two
    // bits higher is low. The ~buttons term leaves the other lines untouched.
    value &= value >> 2 | ~pad::buttons;

    // Inverting both bits swaps A and B only while exactly one is pressed. With both pressed it
    // would release them, and with neither it would press them.
    const bool buttons_differ =
        (value & pad::buttons) == joypad::button_a || (value & pad::buttons) == joypad::button_b;
    if (settings.joystick_swap && buttons_differ) value ^= pad::buttons;
    return (value & pad::lines) | opn_timer.irq_jumpers;
}

void write_keys(const OpnWiring& wiring, uint8_t value) {
    // With first_channel 0, code 5 is channel 0 + 3 + 5 - 4 = 4. Code 3 and those from 7 up name
    // no channel and are dropped.
    const uint8_t code = value & 15;
    if (code < opn_group_size) {
        opn_keyon(wiring.first_channel + code, value);
    } else if (wiring.second_bank != OpnPart::absent && code >= second_bank_keys &&
               code < second_bank_keys + opn_group_size) {
        opn_keyon(wiring.first_channel + opn_group_size + code - second_bank_keys, value);
    }
}

void write_timers(const OpnWiring& wiring, uint8_t reg, uint8_t value) {
    // A null PSG also marks a chip whose timers are not wired. The special mode belongs to the FM
    // channels, so it has a test of its own.
    if (wiring.psg) opn_timer_write(reg, value);
    if (reg == opn_timer_reg::control && wiring.special_mode) {
        opn_set_special_mode(wiring.first_channel + opn_special_channel, value & opn_special_modes);
    }
}

}  // namespace

void opn_write_address(const OpnWiring& wiring, uint8_t value) { fmboard.address[wiring.chip] = value; }

void opn_write_address2(const OpnWiring& wiring, uint8_t value) {
    // While the bank is out of reach, the address latched before stays in force.
    if (is_reachable(wiring.second_bank)) fmboard.address[wiring.chip] = opn_second_bank + value;
}

void opn_write_data(const OpnWiring& wiring, uint8_t value) {
    // Latched ahead of the bank test, so opn_read_data can return the value even when the write
    // goes no further.
    fmboard.last_data[wiring.chip] = value;
    if (fmboard.address[wiring.chip] >= opn_second_bank) return;

    const auto reg = static_cast<uint8_t>(fmboard.address[wiring.chip]);
    if (reg < psg_reg::count && wiring.psg) {
        // Port A is where the joystick is read, so writes to it are dropped. PSG writes return
        // before the copy is made, because psg_restore works from the PSG's own state.
        if (reg != psg_reg::port_a) psg_write_reg(*wiring.psg, reg, value);
        return;
    }

    wiring.copy(0)[reg] = value;
    // The ranges are tested upward. The key register also lies below detune_multiple, so it must
    // be picked out before the timers' range.
    if (reg < opn_reg::common) {
        if (is_reachable(wiring.rhythm)) rhythm_write_reg(rhythm, reg, value);
    } else if (reg == opn_reg::key) {
        write_keys(wiring, value);
    } else if (reg < opn_reg::detune_multiple) {
        write_timers(wiring, reg, value);
    } else if (reg < opn_reg::end) {
        opn_write_reg(wiring.first_channel, reg, value);
    }
}

void opn_write_data2(const OpnWiring& wiring, uint8_t value) {
    if (!is_reachable(wiring.second_bank)) return;
    fmboard.last_data[wiring.chip] = value;
    if (fmboard.address[wiring.chip] < opn_second_bank) return;

    const auto reg = static_cast<uint8_t>(fmboard.address[wiring.chip]);
    wiring.copy(1)[reg] = value;
    if (reg >= opn_reg::detune_multiple) {
        opn_write_reg(wiring.first_channel + opn_group_size, reg, value);
    } else if (wiring.status == OpnStatus::adpcm) {
        adpcmb_write_reg(adpcmb, reg, value);
    } else if (wiring.psg && reg == adpcmb_reg::flag_control && !(value & adpcmb_clear_flags)) {
        // Without ADPCM memory just the mask is kept, for the ready flag in opn_read_status2.
        // Writing 08h gives ~08h = F7h, and a write with the clear bit set leaves the mask alone.
        fmboard.status_mask = ~(value & maskable_flags);
    }
}

uint8_t opn_read_status(const OpnWiring&) { return opn_timer.status; }

uint8_t opn_read_status2(const OpnWiring& wiring) {
    if (!is_reachable(wiring.second_bank)) return open_bus;
    const uint8_t timers = opn_timer.status & opn_timer_flags;
    if (wiring.status == OpnStatus::adpcm) return timers | adpcmb_read_status(adpcmb);
    if (wiring.status == OpnStatus::always_ready) return timers | (fmboard.status_mask & adpcmb_status::ready);
    return timers;
}

// Expects a wiring with a PSG, whose pointer is used untested. A chip without one needs a data
// reader of its own, as the Spark board's second chip has.
uint8_t opn_read_data(const OpnWiring& wiring) {
    const uint32_t address = fmboard.address[wiring.chip];
    if (address == psg_reg::port_a) return wiring.joystick ? fmboard_read_joystick(*wiring.psg) : open_bus;
    if (address < psg_reg::count) return psg_read_reg(*wiring.psg, static_cast<uint8_t>(address));
    if (address == opna_id_register && wiring.second_bank != OpnPart::absent) return opna_id;
    return fmboard.last_data[wiring.chip];
}

uint8_t opn_read_data2(const OpnWiring& wiring) {
    if (!is_reachable(wiring.second_bank)) return open_bus;
    // Unsigned on purpose of the comparisons below: a first-bank address wraps, 08h - 100h being
    // FFFFFF08h, and so matches neither register.
    const uint32_t reg = fmboard.address[wiring.chip] - opn_second_bank;
    if (reg == adpcmb_reg::data && wiring.status == OpnStatus::adpcm) return adpcmb_read_data(adpcmb);
    if (reg == adpcmb_reg::data || reg == adpcmb_reg::pcm_data) return wiring.copy(1)[reg];
    return fmboard.last_data[wiring.chip];
}

void fmboard_restore_opn(uint32_t group, const OpnRegisterCopy& copy) {
    for (uint8_t reg = opn_reg::detune_multiple; reg < opn_reg::frequency; ++reg) opn_write_reg(group, reg, copy[reg]);

    // Downward, so that every block is latched before its frequency takes it.
    for (uint8_t reg = opn_reg::sides + 3; reg >= opn_reg::frequency; --reg) opn_write_reg(group, reg, copy[reg]);
    for (uint32_t channel = group; channel < group + opn_group_size; ++channel) {
        // Keys come last, once the registers that shape the sound are in place. They are taken
        // from opn_keys, as the copy of the key register holds only the last write, which was for
        // a single channel.
        opn_keyon(channel, opn_keys.keys[channel]);
    }
}

void fmboard_restore_rhythm(RhythmState& state, const OpnRegisterCopy& copy) {
    // The drum keys are not replayed, so a state load strikes no drum.
    rhythm_write_reg(state, rhythm_reg::total_level, copy[rhythm_reg::total_level]);
    for (uint8_t reg = rhythm_reg::first_drum; reg < rhythm_reg::first_drum + rhythm_drum_count; ++reg) {
        rhythm_write_reg(state, reg, copy[reg]);
    }
}

}  // namespace ovx
