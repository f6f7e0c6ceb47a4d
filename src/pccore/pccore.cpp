/*
 * Builds, resets and shuts down the whole machine by calling the other modules in a fixed order.
 * pccore_init prepares what lasts for the program's run, and pccore_reset then makes a machine
 * from the settings: memory first, then `config`, the chips, the ports and the BIOS. The helpers
 * above the public functions are the steps that a full reset and pccore_reset_hardware share. The
 * memory switches travel both ways, from the settings into guest memory at reset and back in
 * pccore_save_memswitch.
 */
#include "pccore/pccore.h"

#include <cstring>
#include <utility>

#include "bios/crt.h"
#include "bios/hostdrv/hostdrv.h"
#include "bios/rom_image.h"
#include "cpu/cpu.h"
#include "cpu/memory.h"
#include "disk/diskmedia.h"
#include "disk/drive_noise.h"
#include "disk/sxsi.h"
#include "machine/config.h"
#include "machine/devices/calendar.h"
#include "machine/devices/cgwin.h"
#include "machine/devices/gdc_draw.h"
#include "machine/devices/printer.h"
#include "machine/devices/rombank.h"
#include "machine/devices/rs232c.h"
#include "machine/devices/vram.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/ioport.h"
#include "machine/settings.h"
#include "pccore/devices.h"
#include "pccore/sound_setup.h"
#include "screen/font.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "sound/beeper.h"
#include "sound/boards/fmboard.h"
#include "sound/chips/rhythm.h"
#include "sound/midi/mpu98.h"
#include "sound/stream.h"

namespace ovx {
namespace {

constexpr uint8_t third_sasi_device = 2;  // behind the two hard disks of the settings

// Of the character generator, only the first 32 KB are cleared; the glyphs stay.
void clear_guest_memory() {
    using namespace address;
    // One run from address 0 to 32 KB into the font, so whatever is laid out below the font is
    // cleared with it.
    std::memset(&guest_memory[0], 0, font + 0x8000);
    for (const uint32_t plane : planes) std::memset(&guest_memory[second_bank + plane], 0, plane_size);
}

void load_memory_switches() {
    for (uint32_t i = 0; i < settings.memory_switches.size(); ++i) {
        // Switches are numbered from 1 and the settings from 0, so entry 0 goes to switch 1.
        guest_memory[address::memory_switch(i + 1)] = settings.memory_switches[i];
    }
}

void reset_processor() {
    event_clear();
    cpu_reset();
    // Megabytes to bytes: 4 becomes 4 << 20, or 4,194,304. The widening comes before the shift, so
    // that a narrow setting does not limit the result.
    mem_set_extended_size(uint32_t{config.extended_memory_mb} << 20);
    cpu.type = config.is_set(dip::v30) ? cpu_type::v30 : cpu_type::i80286;
    if (config.is_epson()) cpu.machine_word = 0xFFFF;
}

void reset_streams_and_drives() {
    sound_update_clock();
    beep_update_clock();
    sound_reset();
    fddsound_bind();
    fdd_reset();
}

void reset_boards() {
    ioport_reset_devices();
    mpu98_reset_list();
    fmboard_reset(config.sound_board);
}

}  // namespace

// This leaves no port table behind, since only pccore_bind_hardware makes one; pccore_reset has to
// run before the first frame.
void pccore_init() {
    mem_clear_all();
    palette_build_lcd_levels();
    palette_init_lcd();
    palette_init();
    screen_init_geometry();
    sxsi_init();
    font_make_block_glyphs();
    font_load(settings.font_file.data(), true);
    screen_init_textram();
    cgwin_init();
    screen_build_expand_tables();
    gdc_build_arc_table();
    fdd_init();
    diskmedia_init();
    rombank_init();
    pccore_sound_setup();
    rs232c_init();
    mpu98_init();
    ioport_init_classes();
    hostdrv_init();
}

void pccore_term() {
    hostdrv_term();
    pccore_sound_term();
    for (uint32_t drive = 0; drive < floppy_drives; ++drive) fdd_eject(drive);
    ioport_destroy();
    mpu98_term();
    rs232c_term();
    printer_reset();
    sxsi_reset_all();
    mem_free_extended();
}

void pccore_reset_hardware() {
    reset_processor();
    reset_streams_and_drives();
    reset_boards();
}

void pccore_bind_hardware() {
    mem_set_rom_area_map(config.is_epson() ? RomAreaMap::epson : RomAreaMap::nec);
    // Every bind below writes into this table, so it has to come first.
    ioport_create();
    ioport_bind_devices();
    mpu98_bind_list();
    fmboard_bind();
}

void pccore_reset() {
    hostsound_mute(Mute::busy);
    // The sound sources are set up for one sample rate, so a change means taking all of them down
    // and making them again.
    if (std::exchange(sound_rebuild_requested, false)) {
        pccore_sound_term();
        pccore_sound_setup();
    }

    clear_guest_memory();
    // Has to follow the clearing, which could otherwise wipe the switches just written.
    load_memory_switches();
    pccore_config();
    if (!config.is_set(dip::sasi)) sxsi_set_type(third_sasi_device, SxsiDeviceType::none);
    rhythm_retry_missing_files();
    // The three reset steps are called one by one, and not through pccore_reset_hardware, because
    // the hard disk images open between the first two and the text is cleared before the third.
    reset_processor();
    diskmedia_open_hdd_images();
    reset_streams_and_drives();
    bios_clear_text_vram(' ', white_text);
    reset_boards();
    pccore_bind_hardware();

    fddsound_reset();
    calendar_reset();
    vramctl_reset();
    palette_update(true);
    bios_build_rom();
    cpu_set_reset_vector();
    // Drops the flags of changes that this reset has just taken up, and keeps those that still
    // have to be saved.
    settings_changed &= changed::needs_saving;
    hostdrv_reset();
    timing_reset();
    hostsound_unmute(Mute::busy);
}

void pccore_save_memswitch() {
    for (uint32_t i = 0; i < settings.memory_switches.size(); ++i) {
        const uint8_t value = guest_memory[address::memory_switch(i + 1)];
        // The exchange stores the guest's value and returns the old one, so the settings are
        // marked only on a real difference: 1 over 0 marks them, and a second call with 1 does
        // not.
        if (std::exchange(settings.memory_switches[i], value) != value) settings_changed |= changed::configuration;
    }
}

}  // namespace ovx
