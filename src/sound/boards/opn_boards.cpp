/*
 * Describes the boards as constant wirings, one or two to a board, and builds their reset and bind
 * functions from shared pieces. A reset turns jumpers into the timers' IRQ, the port offset, the
 * ROM and the channel layout, and the bind relies on these. A bind replays the register copies
 * into the generators, adds them to the stream and attaches port handlers instantiated for the
 * wiring. Where an OPNA starts as an OPN, the reset also registers switch_extension, which changes
 * the channel layout later.
 */
#include "sound/boards/opn_boards.h"

#include <initializer_list>

#include "sound/boards/board118.h"
#include "sound/boards/opn_ports.h"
#include "sound/boards/soundrom.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/opn.h"
#include "sound/chips/opn_timer.h"
#include "sound/chips/pcm86.h"

namespace ovx {
namespace {

constexpr uint16_t usual_ports = 0x188;
constexpr uint16_t spark_second_ports = 0x588;

// Of the 26K, the Speak board and the Spark board. Their IRQ jumpers are the timers' own.
namespace jumper26 {
// When this is clear, port_offset becomes 100h. The 26K and the boards like it subtract that and
// land at 88h, while the 86 adds it and lands at 288h.
constexpr uint8_t at_188 = 0x10;
constexpr uint8_t rom = 0x07;
}  // namespace jumper26

namespace jumper86 {
constexpr uint8_t at_188 = 0x01;
constexpr uint8_t rom_on = 0x02;
constexpr uint8_t irq_high = 0x04;
constexpr uint8_t irq_low = 0x08;
}  // namespace jumper86

using enum OpnPart;

constexpr OpnWiring chip_26k{};
constexpr OpnWiring chip_86{.second_bank = with_extension, .rhythm = with_extension, .status = OpnStatus::always_ready};
constexpr OpnWiring chip_86_adpcm{.second_bank = with_extension, .rhythm = with_extension, .status = OpnStatus::adpcm};
constexpr OpnWiring chip_118{.second_bank = with_extension, .rhythm = present, .special_mode = false};
constexpr OpnWiring chip_speak{.second_bank = present, .rhythm = present, .status = OpnStatus::adpcm};
// Having no PSG, this chip leaves the timers alone when their registers are written. As chip 1 it
// keeps its registers in copies 2 and 3, and its FM channels are 6 to 11.
constexpr OpnWiring chip_spark{.chip = 1, .first_channel = 6, .psg = nullptr, .second_bank = present};
// Chip 1 by its latches and copies, yet its channels are 0 to 2. The 86 beside it is chip 0, with
// channels from 3 on, so the two numberings must not be mixed up.
constexpr OpnWiring chip_paired_26k{.chip = 1, .joystick = false};
constexpr OpnWiring chip_paired_86{.first_channel = 3,
                                   .psg = &psgs[1],
                                   .second_bank = with_extension,
                                   .rhythm = with_extension,
                                   .status = OpnStatus::always_ready};

// ---- Reset

constexpr uint32_t channel_range(uint32_t first, uint32_t count) { return ((1U << count) - 1) << first; }

// The channels are a bit mask: channel_range(3, 3) is (8 - 1) << 3 = 38h.
void use_channels(uint32_t count, uint32_t channels, OpnOutput output) {
    fmboard.channel_count = static_cast<uint8_t>(count);
    opn_set_channels(count, channels, output);
}

// Without its extension an OPNA is an OPN: three channels in the centre, and no drums.
template <const OpnWiring& wiring>
void switch_extension(bool on) {
    fmboard.extension_on = on;
    // The count reaches to the end of the last group in use: 6 or 3 for an 86 alone, 9 or 6 when a
    // 26K has the first three channels. Only the first group changes its output here, as
    // reset_switched_chip has already made the second one stereo.
    use_channels(wiring.first_channel + (on ? 2 : 1) * opn_group_size,
                 channel_range(wiring.first_channel, opn_group_size), on ? OpnOutput::stereo : OpnOutput::mono);
    // Drums that still sound are cut now, because on an 86 the guest's key writes no longer reach
    // the rhythm part once the extension is off.
    if (!on) rhythm_write_reg(rhythm, rhythm_reg::keys, rhythm_dump_all);
}

template <const OpnWiring& wiring>
void reset_switched_chip(uint8_t timer_jumpers) {
    constexpr uint32_t second_group = wiring.first_channel + opn_group_size;
    opn_timer_reset(timer_jumpers);
    // The second group becomes stereo but is not counted yet, since the count ends where that
    // group begins. switch_extension raises the count to take it in.
    use_channels(second_group, channel_range(second_group, opn_group_size), OpnOutput::stereo);
    fmboard_set_extension_callback(switch_extension<wiring>);
}

void apply_26k_jumpers(uint8_t jumpers, const char* rom_name) {
    opn_timer_reset(jumpers & opn_jumper::irq);
    fmboard.port_offset = jumpers & jumper26::at_188 ? 0 : fmboard_port_jump;
    // Positions 0 to 3 choose the address, so 1 gives C8000h + 4000h = CC000h; 4 to 7 leave the
    // board without a ROM.
    soundrom_select(jumpers & jumper26::rom, rom_name);
}

// ---- Bind

// Replays the chips' registers, and adds their generators to the stream.
void start_chips(std::initializer_list<const OpnWiring*> chips) {
    // Added once, however many chips follow, because the one callback stands for the FM channels
    // of them all.
    sound_add_stream(nullptr, opn_stream_callback);
    for (const OpnWiring* chip : chips) {
        fmboard_restore_opn(chip->first_channel, chip->copy(0));
        // Asks whether the bank exists, not whether the extension is on: what was written while
        // the bank was in reach must be there when the extension comes on again.
        if (chip->second_bank != absent) fmboard_restore_opn(chip->first_channel + opn_group_size, chip->copy(1));
        if (chip->psg) {
            psg_restore(*chip->psg);
            sound_add_stream<psg_stream_callback>(*chip->psg);
        }
        if (chip->rhythm != absent) {
            fmboard_restore_rhythm(rhythm, chip->copy(0));
            rhythm_bind(rhythm);
        }
        if (chip->status == OpnStatus::adpcm) sound_add_stream<adpcmb_stream_callback>(adpcmb, Unheard::plays_on);
    }
}

// Of a chip's four ports. Some boards replace a few of the usual ones.
struct Readers {
    IoInHandler status, data, status2, data2;
};

template <const OpnWiring& wiring>
constexpr Readers usual_readers = {opn_in<wiring, opn_read_status>, opn_in<wiring, opn_read_data>,
                                   opn_in<wiring, opn_read_status2>, opn_in<wiring, opn_read_data2>};

template <const OpnWiring& wiring>
void attach_chip(int base, const Readers& readers = usual_readers<wiring>) {
    std::array<IoOutHandler, 4> out = {opn_out<wiring, opn_write_address>, opn_out<wiring, opn_write_data>,
                                       opn_out<wiring, opn_write_address2>, opn_out<wiring, opn_write_data2>};
    std::array<IoInHandler, 4> in = {readers.status, readers.data, readers.status2, readers.data2};
    // fmboard_attach_ports skips null handlers, so a plain OPN takes only the first two ports.
    if (wiring.second_bank == absent) {
        out[2] = out[3] = nullptr;
        in[2] = in[3] = nullptr;
    }
    fmboard_attach_ports(static_cast<uint16_t>(base), out, in);
}

template <const OpnWiring& wiring>
void bind_86() {
    start_chips({&wiring});
    pcm86_bind();
    attach_chip<wiring>(usual_ports + fmboard.port_offset);
}

// Both of its status ports show the whole status.
void attach_speak_chip() {
    Readers readers = usual_readers<chip_speak>;
    // The first bank's usual reader gives the timers' status alone, while the second bank's adds
    // the ADPCM flags.
    readers.status = readers.status2;
    attach_chip<chip_speak>(usual_ports - fmboard.port_offset, readers);
}

// The Spark board's second chip reads back what was written to it.
uint8_t spark_in_data2(uint16_t) {
    const uint32_t address = fmboard.address[chip_spark.chip];
    return address < opn_second_bank ? chip_spark.copy(0)[address] : open_bus;
}

uint8_t spark_in_data(uint16_t port) {
    const uint32_t address = fmboard.address[chip_spark.chip];
    // The other OPNAs answer 1 at this register. Registers below opn_reg::common belong to the PSG
    // and the rhythm part, neither of which is wired here, so they read as an open bus.
    if (address == opna_id_register) return 0;
    return address < opn_reg::common ? open_bus : spark_in_data2(port);
}

}  // namespace

void board26k_reset() { apply_26k_jumpers(settings.board26k_jumpers, "26"); }

void board26k_bind() {
    start_chips({&chip_26k});
    attach_chip<chip_26k>(usual_ports - fmboard.port_offset);
}

void board86_reset() {
    const uint8_t jumpers = settings.board86_jumpers;
    // The jumper bits run in the opposite order to the index: irq_high is bit 2 and counts 2,
    // irq_low is bit 3 and counts 1. Jumpers of 04h give index 2 and 08h gives 1; a plain shift
    // would swap them.
    const int irq_index = (jumpers & jumper86::irq_high ? 2 : 0) | (jumpers & jumper86::irq_low ? 1 : 0);
    reset_switched_chip<chip_86>(irq_index << opn_jumper::irq_shift | (jumpers & opn_jumper::option));
    fmboard.port_offset = jumpers & jumper86::at_188 ? 0 : fmboard_port_jump;
    if (jumpers & jumper86::rom_on) soundrom_load(soundrom_usual_address, "86");
}

void board86_bind() { bind_86<chip_86>(); }
void board86adpcm_bind() { bind_86<chip_86_adpcm>(); }

void board2686_reset() {
    // The pair has no jumper settings. Its IRQ is fixed and port_offset stays 0 from
    // fmboard_reset, so the bind can name both port bases outright.
    reset_switched_chip<chip_paired_86>(opn_jumper::irq12);
    soundrom_load(soundrom_usual_address, "86");
}

void board2686_bind() {
    start_chips({&chip_paired_26k, &chip_paired_86});
    pcm86_bind();
    attach_chip<chip_paired_26k>(usual_ports - fmboard_port_jump);
    attach_chip<chip_paired_86>(usual_ports);
}

void board118_reset() {
    reset_switched_chip<chip_118>(opn_jumper::irq12);
    soundrom_load(soundrom_usual_address, "118");
    board118_config_reset();
}

void board118_bind() {
    start_chips({&chip_118});
    board118_config_bind();
    Readers readers = usual_readers<chip_118>;
    // Keeps attach_chip from taking reads of 18Eh; writes to that port still go to the chip.
    readers.data2 = nullptr;
    attach_chip<chip_118>(usual_ports, readers);
}

void speakboard_reset() {
    apply_26k_jumpers(settings.speakboard_jumpers, "SPB");
    // All six channels count from the start, with mask 3Fh. No extension callback is registered,
    // so fmboard_extension has no effect on this board.
    use_channels(2 * opn_group_size, channel_range(0, 2 * opn_group_size), OpnOutput::stereo);
}

void speakboard_bind() {
    start_chips({&chip_speak});
    attach_speak_chip();
}

void sparkboard_reset() {
    apply_26k_jumpers(settings.speakboard_jumpers, "SPB");
    use_channels(opn_channel_count, channel_range(0, 2 * opn_group_size), OpnOutput::stereo);
}

void sparkboard_bind() {
    start_chips({&chip_speak, &chip_spark});
    attach_speak_chip();
    // One jumper moves both chips: with an offset of 100h they are at 88h and 488h.
    attach_chip<chip_spark>(
        spark_second_ports - fmboard.port_offset,
        {opn_in<chip_spark, opn_read_status>, spark_in_data, opn_in<chip_spark, opn_read_status2>, spark_in_data2});
}

}  // namespace ovx
