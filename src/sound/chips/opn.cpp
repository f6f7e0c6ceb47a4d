/*
 * Translates register writes and key changes into the steps, levels and buses that the renderer
 * works from. A slot keeps its rates and multiple in table units, and these are combined with the
 * channel's pitch when a frequency or a setting that depends on it changes. Keys move the slots
 * from stage to stage of the envelope. The steps come from opn_tables, which must be filled for
 * the output rate before registers are written. Changes to opn_mix run under a SoundChange or a
 * SoundLock.
 */
#include "sound/chips/opn.h"

#include "sound/chips/opn_core.h"

namespace ovx {
namespace {

constexpr uint8_t rate_bits = 0x1F;

// Base 0 means no movement, so the scaled key must not be added to it. The largest index is 2 * 31
// + 31 = 93, the last entry of the table.
void load_attack_step(OpnSlot& slot) {
    slot.attack.step = slot.attack.base ? opn_tables.attack_steps[slot.attack.base + slot.scaled_key] : 0;
}

void load_falling_step(const OpnSlot& slot, OpnRate& rate) {
    rate.step = rate.base ? opn_tables.decay_steps[rate.base + slot.scaled_key] : 0;
}

// A new rate also applies to the stage that is under way.
void apply_rate(OpnSlot& slot, OpnStage stage, const OpnRate& rate) {
    if (slot.stage == stage) slot.step = rate.step;
}

void apply_sustain_rate(OpnSlot& slot) {
    load_falling_step(slot, slot.sustain);
    // The base keeps the written rate, so a later type that does not hold gets its step back.
    if (slot.holds) slot.sustain.step = 0;
    apply_rate(slot, OpnStage::sustain, slot.sustain);
}

void opn_slot_set_dt_mul(OpnSlot& slot, uint8_t value) {
    const uint8_t multiple = value & 15;
    // Counted in halves, since 0 stands for one half: 0 gives 1, 1 gives 2 and 15 gives 30.
    slot.multiple = (multiple ? 2 * multiple : 1) << opn_phase_shift;
    slot.detune = value >> 4 & 7;
}

void opn_slot_set_tl(OpnSlot& slot, uint8_t value) {
    slot.level = ~value & (opn_levels - 1);
    slot.gain_until = 0;
}

void opn_slot_set_ks_ar(OpnSlot& slot, uint8_t value) {
    // scaled_key is still the old one here; opn_update_channel, which write_slot_register calls
    // next, derives it from the new shift.
    slot.key_scale_shift = 3 - (value >> 6);
    slot.attack.base = 2 * (value & rate_bits);
    load_attack_step(slot);
    apply_rate(slot, OpnStage::attack, slot.attack);
}

void opn_slot_set_dr(OpnSlot& slot, uint8_t value) {
    slot.decay.base = 2 * (value & rate_bits);
    load_falling_step(slot, slot.decay);
    apply_rate(slot, OpnStage::decay, slot.decay);
}

void opn_slot_set_sr(OpnSlot& slot, uint8_t value) {
    slot.sustain.base = 2 * (value & rate_bits);
    apply_sustain_rate(slot);
}

void opn_slot_set_sl_rr(OpnSlot& slot, uint8_t value) {
    // 3 dB a step, but the last is 93 dB.
    const uint32_t steps = value >> 4 == 15 ? 31 : value >> 4;
    // A step is four levels of 0.75 dB, so 2Fh puts the sustain level 8 levels, or 6 dB, below the
    // peak.
    slot.sustain_level = opn_position::decay + (4 * steps << opn_position::shift);
    // Never 0, so even release rate 0 takes its step from the table.
    slot.release.base = 4 * (value & 15) + 2;
    load_falling_step(slot, slot.release);

    // Drivers write FFh to cut a note off before they load another voice.
    if (slot.stage == OpnStage::release && value == 0xFF) slot.fall_silent(OpnStage::off);
    apply_rate(slot, OpnStage::release, slot.release);
}

void opn_slot_set_ssgeg(OpnSlot& slot, uint8_t value) {
    const uint8_t type = value & 15;
    slot.holds = type == 0x0B || type == 0x0D;
    apply_sustain_rate(slot);
}

void tune_slot(OpnSlot& slot, const OpnPitch& pitch) {
    slot.phase_step = slot.multiple * (pitch.frequency + opn_tables.detune[slot.detune][pitch.key_code]);

    const uint8_t scaled_key = pitch.key_code >> slot.key_scale_shift;
    if (scaled_key == slot.scaled_key) return;
    slot.scaled_key = scaled_key;
    load_attack_step(slot);
    for (OpnRate* rate : {&slot.decay, &slot.sustain, &slot.release}) load_falling_step(slot, *rate);
}

void opn_update_channel(uint32_t number) {
    // Slot 0 follows A9h, slot 1 AAh and slot 2 A8h; slot 3 keeps the channel's own A2h.
    constexpr uint8_t special_pitch_of_slot[] = {1, 2, 0};
    OpnChannel& channel = opn_mix.channels[number];
    const bool special =
        number % opn_group_size == opn_special_channel && opn_keys.special_mode[number / opn_group_size];
    for (size_t i = 0; i < channel.slots.size(); ++i) {
        const bool own_pitch = special && i < std::size(special_pitch_of_slot);
        tune_slot(channel.slots[i], own_pitch ? channel.special_pitches[special_pitch_of_slot[i]] : channel.pitch);
    }
}

void opn_route_channel(OpnChannel& channel) {
    channel.bus = OpnBus::centre;
    if (channel.output == OpnOutput::stereo && channel.sides == opn_side::left) channel.bus = OpnBus::left;
    if (channel.output == OpnOutput::stereo && channel.sides == opn_side::right) channel.bus = OpnBus::right;

    channel.carriers = 0;
    for (size_t i = 0; i < channel.slots.size(); ++i) {
        // A slot that modulates nothing is a carrier: algorithm 4 gives 1010b, the second and
        // fourth slots.
        if (!opn_algorithms[channel.algorithm][i]) channel.carriers |= 1 << i;
    }
}

// The block and the top three bits come from the latch, so the high byte has to be written first.
// A latch of 24h and a low byte of 10h make block 4 and number 1040; 1040 >> 7 is 8, which has
// note code 2, and the key code is 4 * 4 + 2 = 18.
void set_frequency(OpnPitch& pitch, uint8_t low) {
    constexpr uint8_t note_codes[] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
    const uint32_t number = (pitch.latch & 7) << 8 | low;
    const uint32_t block = pitch.latch >> 3 & 7;
    pitch.key_code = static_cast<uint8_t>(block << 2 | note_codes[number >> 7]);
    pitch.frequency = number << (block + opn_tables.rate_shift) >> 6;
}

void write_slot_register(uint32_t number, uint8_t reg, uint8_t value) {
    // Registers number the middle two slots the other way round: 34h is slot 2 and 38h slot 1.
    constexpr uint8_t slot_at_offset[] = {0, 2, 1, 3};
    const uint8_t index = slot_at_offset[reg >> 2 & 3];
    OpnChannel& channel = opn_mix.channels[number];
    OpnSlot& slot = channel.slots[index];

    switch (reg & 0xF0) {
        case opn_reg::total_level: opn_slot_set_tl(slot, value); return;
        case opn_reg::decay: opn_slot_set_dr(slot, value); return;
        case opn_reg::level_release:
            opn_slot_set_sl_rr(slot, value);
            // The slot cannot reach its channel, so its sounding bit is cleared here once it has
            // been cut off.
            if (slot.stage == OpnStage::off) channel.sounding &= ~(1 << index);
            return;
        case opn_reg::detune_multiple: opn_slot_set_dt_mul(slot, value); break;
        case opn_reg::scale_attack: opn_slot_set_ks_ar(slot, value); break;
        case opn_reg::sustain: opn_slot_set_sr(slot, value); break;
        case opn_reg::envelope_type: opn_slot_set_ssgeg(slot, value); break;
        default: return;
    }
    opn_update_channel(number);
}

void write_channel_register(uint32_t group, uint8_t reg, uint8_t value) {
    const uint32_t index = reg & 3;
    OpnChannel& channel = opn_mix.channels[group + index];
    // index is 0 to 2 here, because opn_write_reg turns 3 away.
    OpnPitch& special_pitch = opn_mix.channels[group + opn_special_channel].special_pitches[index];

    switch (reg - index) {
        case opn_reg::block: channel.pitch.latch = value; break;
        case opn_reg::special_block: special_pitch.latch = value; break;
        case opn_reg::frequency:
            set_frequency(channel.pitch, value);
            opn_update_channel(group + index);
            break;
        case opn_reg::special_frequency:
            set_frequency(special_pitch, value);
            opn_update_channel(group + opn_special_channel);
            break;
        case opn_reg::algorithm:
            channel.algorithm = value & 7;
            // Feedback 7 shifts by 1 and feedback 1 by 7; the remainder turns 8 into 0, which
            // means none.
            channel.feedback_shift = (8 - (value >> 3 & 7)) % 8;
            opn_route_channel(channel);
            break;
        case opn_reg::sides:
            channel.sides = value & opn_side::both;
            opn_route_channel(channel);
            break;
        default: break;
    }
}

}  // namespace

void opn_reset() {
    const SoundLock lock;
    opn_keys = {};
    opn_mix = {};
    opn_mix.channels_rendered = opn_group_size;
    for (uint32_t group = 0; group < opn_channel_count; group += opn_group_size) {
        for (uint8_t reg = opn_reg::detune_multiple; reg < opn_reg::end; ++reg) opn_write_reg(group, reg, 0xFF);
    }
}

void opn_set_channels(uint32_t count, uint32_t channels, OpnOutput output) {
    const SoundChange change;
    opn_mix.channels_rendered = count;
    for (uint32_t i = 0; i < opn_channel_count; ++i) {
        if (!(channels >> i & 1)) continue;
        opn_mix.channels[i].output = output;
        opn_route_channel(opn_mix.channels[i]);
    }
}

void opn_set_special_mode(uint32_t channel, uint8_t mode) { opn_keys.special_mode[channel / opn_group_size] = mode; }

void opn_write_reg(uint32_t group, uint8_t reg, uint8_t value) {
    const uint32_t index = reg & 3;
    if (index == opn_group_size) return;

    const SoundChange change;
    if (reg < opn_reg::frequency) {
        write_slot_register(group + index, reg, value);
    } else {
        write_channel_register(group, reg, value);
    }
}

void opn_keyon(uint32_t channel, uint8_t value) {
    const SoundChange change;
    OpnChannel& keyed = opn_mix.channels[channel];
    const uint8_t keys = value >> 4;
    opn_keys.keys[channel] = value;

    for (size_t i = 0; i < keyed.slots.size(); ++i) {
        OpnSlot& slot = keyed.slots[i];
        const bool down = keys >> i & 1;
        // The stages above release are those of a key held down, so a repeated key-on does not
        // restart the note, and a key-off leaves a silent or releasing slot alone.
        if (down == (slot.stage > OpnStage::release)) continue;

        if (down) {
            if (i == 0) keyed.feedback_memory = 0;
            keyed.sounding |= 1 << i;
            slot.phase = 0;
            slot.enter(OpnStage::attack, 0, opn_position::decay, slot.attack.step);
        } else {
            // An attack that is cut short falls from the level it has reached.
            const uint32_t from = slot.stage == OpnStage::attack
                                      ? opn_position::decay + (slot.attenuation() << opn_position::shift)
                                      : slot.position;
            // During the attack the position runs along the curve, not down the levels, so a curve
            // value of 20 becomes position (128 + 20) << 16.
            slot.enter(OpnStage::release, from, opn_position::silent, slot.release.step);
        }
    }
}

}  // namespace ovx
