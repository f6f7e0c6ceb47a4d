/*
 * Turns the first bytes of a fuzz input into a configured machine, boots it, and gives a target
 * the host's side of a run: frames, sound and state files. The input is read in one fixed order,
 * eleven bytes for the settings and then one for the host, so a byte's position decides its
 * meaning and configuration() can set the first three by place. A boot, save or load that fails
 * ends in require, which aborts the process.
 */
#include "support/headless/hostile_machine.h"

#include <random>
#include <string>

#include "common/sjis.h"
#include "disk/diskmedia.h"
#include "pccore/pccore.h"
#include "state/statefile.h"
#include "support/disk_images.h"
#include "support/headless/listener.h"
#include "support/patch_file.h"
#include "support/wav_file.h"

namespace ovx {
namespace {

using enum SoundBoardType;
constexpr SoundBoardType boards[] = {pc9801_86,  pc9801_14,       pc9801_26k, none,  pc9801_26k_86,
                                     pc9801_118, pc9801_86_adpcm, speak,      spark, amd98};
constexpr const char* model_names[] = {"VX", "VM", "EPSON"};
static_assert(std::size(boards) == HostileMachine::sound_boards && std::size(model_names) == HostileMachine::models);

// Each set bit of flips inverts one default, lowest bit first, so zero changes nothing. Nine
// options and seven DIP switches use up the sixteen bits exactly; a further entry would find only
// zeros left.
void choose_switches(EmulatorSettings& chosen, uint16_t flips) {
    for (bool* option :
         {&chosen.floppy_144, &chosen.seek_sound, &chosen.draw_at_vsync, &chosen.raster_palette, &chosen.upd72020,
          &chosen.sixteen_colours, &chosen.skipline, &chosen.mouse_rapid, &chosen.calendar_follows_host}) {
        *option ^= flips & 1;
        flips >>= 1;
    }
    for (const DipSwitch dip_switch : {dip::standard_resolution, dip::no_plasma_display, dip::basic_graphics,
                                       dip::forty_columns, dip::twenty_lines, dip::slow_gdc, dip::v30}) {
        if (flips & 1) chosen.dip_switches[dip_switch.bank] ^= dip_switch.mask;
        flips >>= 1;
    }
}

// Zeros give the defaults, but for those that would make a run slow.
EmulatorSettings choose_settings(FuzzInput& input) {
    // Repeated entries weight the choice: 1 fills seven of the sixteen places, so a random byte
    // picks it seven times in sixteen.
    constexpr uint32_t multiples[] = {1, 1, 1, 2, 2, 3, 4, 1, 1, 1, 1, 2, 2, 5, 8, max_clock_multiple};
    constexpr uint16_t rates[] = {11025, 22050, 44100, 11025, 22050, 0};
    constexpr uint8_t waits[] = {6, 0, 1, 255};

    EmulatorSettings chosen;
    chosen.power_on_test = false;
    chosen.latency_ms = 100;
    sjis_copy(chosen.model, input.pick(model_names));
    chosen.graphic_charger = static_cast<GraphicCharger>(input.byte() % HostileMachine::graphic_chargers);
    chosen.sound_board = input.pick(boards);
    chosen.clock_multiple = input.pick(multiples);
    chosen.base_clock = input.byte() & 1 ? base_clock_2mhz : base_clock_2_5mhz;
    chosen.sample_rate = input.pick(rates);
    chosen.extended_memory_mb = input.byte() % 2;
    chosen.vram_waits.graphics.display = chosen.vram_waits.grcg.display = input.pick(waits);
    chosen.lcd_mode = input.byte() % 4;
    choose_switches(chosen, input.word());
    return chosen;
}

}  // namespace

// The order must match the first three reads in choose_settings. configuration(2, 1, 3) gives 2,
// 1, 3 and nine zeros, which choose EPSON, graphic charger 1 and no sound board.
Bytes HostileMachine::configuration(size_t model, size_t graphic_charger, size_t sound_board) {
    Bytes bytes = {low_byte(model), low_byte(graphic_charger), low_byte(sound_board)};
    bytes.resize(configuration_size);
    return bytes;
}

HostileMachine::HostileMachine(FuzzInput& input) {
    static const Bytes halt = {0xFA, 0xF4};
    static const Bytes d88 = d88_image(halt, {2, 8, 1024, floppy_1250k.d88_media, floppy_1250k.fdi_type});
    static const Bytes fdi = fdi_image(halt, {2, 8, 512, floppy_640k.d88_media, floppy_640k.fdi_type});
    static const Bytes hdi = hdi_image(halt, {2, 2, 33, 256});
    static const Bytes drum = pcm_wav(22050, sine_wave(22050, 440, 32767, 300));
    static const Bytes patch = patch_file({looped_sine()});

    EmulatorSettings chosen = choose_settings(input);
    sjis_copy(chosen.hdd_image[0], folder_.write("disk.hdi", hdi).c_str());
    for (const char* name : {"2608_bd.wav", "2608_rim.wav"}) folder_.write(name, drum);
    folder_.write("sine.pat", patch);
    folder_.write("timidity.cfg", "bank 0\n0 sine\n1 sine\ndrumset 0\n36 sine\n");
    // The settings are known only once the input is read, so the machine is built here, after the
    // hard disk image and the instrument files exist.
    machine_.emplace(chosen, &folder_);

    const uint8_t host = input.byte();
    headless.rotated = host & 1;
    headless.printer_dac = host & 2;
    diskmedia_insert_fdd(0, folder_.write("a.d88", d88).c_str());
    diskmedia_insert_fdd(1, folder_.write("b.fdi", fdi).c_str());
    require(machine_->run_to_halt());
}

// Of the twelve frames, the third, sixth, ninth and twelfth also pull a block.
void HostileMachine::run_frame() {
    if (!has_frames_left()) return;
    pccore_exec_frame(true);

    // More often than the machine can fill a block, so that the listener renders too.
    if (--frames_left_ % 3 == 0) pull_block();
}

void HostileMachine::save_and_load() {
    const std::string path = folder_.path("state");
    require(statefile_save(path.c_str()) == state_result::ok);
    require(statefile_load(path.c_str()) == state_result::ok);
}

Bytes noise(uint32_t seed, size_t size) {
    // Adding 1 keeps seeds 0 and 1 apart, since this generator replaces a seed of 0 by 1.
    std::minstd_rand random(seed + 1);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = low_byte(random() >> 11);
    return bytes;
}

}  // namespace ovx
