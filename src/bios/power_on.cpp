// The power-on sequence, and the re-initialisation that follows it or the initial test program.
#include <algorithm>
#include <array>
#include <cstring>

#include "bios/crt.h"
#include "bios/disk.h"
#include "bios/keyboard.h"
#include "bios/rom_image.h"
#include "bios/services.h"
#include "bios/work_area.h"
#include "cpu/bus.h"
#include "machine/config.h"
#include "machine/devices/crtc.h"
#include "machine/devices/dmac.h"
#include "machine/devices/fdc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "machine/devices/rombank.h"
#include "sound/chips/opn_timer.h"

namespace ovx {
namespace {

using Rom = BiosRomImage;

struct PortWrite {
    uint16_t port;
    uint8_t value;
};

// By channel. The bank registers are wired in the order 1, 2, 3, 0.
constexpr std::array<uint16_t, 4> dma_bank = {dma_port::banks + 6, dma_port::banks, dma_port::banks + 2,
                                              dma_port::banks + 4};

// clang-format off
constexpr PortWrite initial_ports[] = {
    // DMA: every channel stays within its bank, which is bank 0.
    {dma_port::bank_mode, 0}, {dma_port::bank_mode, 1}, {dma_port::bank_mode, 2}, {dma_port::bank_mode, 3},
    {dma_bank[0], 0}, {dma_bank[1], 0}, {dma_bank[2], 0}, {dma_bank[3], 0},
    {dma_port::master_clear, 0}, {dma_port::command, 0x40},

    // Timers: one longest interval, a 2 kHz beep, and a square wave for the serial clock.
    {pit_port::control, 0x30}, {pit_port::count0, 0x00}, {pit_port::count0, 0x00},
    {pit_port::control, 0x76}, {pit_port::count1, 0xCD}, {pit_port::count1, 0x04},
    {pit_port::control, 0xB6},

    // Interrupts: vectors from 08h and from 10h, with the slave on IR7.
    {pic_port::master_command, 0x11},
    {pic_port::master_mask, 0x08}, {pic_port::master_mask, 0x80}, {pic_port::master_mask, 0x1D},
    {pic_port::slave_command, 0x11},
    {pic_port::slave_mask, 0x10}, {pic_port::slave_mask, 0x07}, {pic_port::slave_mask, 0x09},

    // Open are the keyboard, the slave, and the slave's disk lines and IR7.
    {pic_port::master_mask, 0x7D}, {pic_port::slave_mask, 0x71},
};
// clang-format on

bool is_set(DipSwitch dip_switch) { return dip_switch.in(settings.dip_switches); }

constexpr uint8_t bit_if(bool condition, uint8_t bit) { return condition ? bit : 0; }

// The table must be sent in its order, because the timer and interrupt controllers take successive
// bytes at one port as different things. Count 1, for example, gets CDh and then 04h, which makes
// 04CDh, and the last mask writes count as masks only because the setup words came before them.
void bios_init_ports() {
    crtc_reset_registers();
    gdc_restore_defaults();
    for (const auto [port, value] : initial_ports) ioport_out8(port, value);
}

// Clears RAM up to the text screen, the area from high_memory to the font, extended memory, and
// the graphics planes in both banks. Text is filled with white spaces instead of zeros.
void bios_clear_memory() {
    using namespace address;
    std::memset(&guest_memory[0], 0, text_vram);
    std::memset(&guest_memory[high_memory], 0, font - high_memory);
    std::fill_n(cpu.extended_memory, cpu.extended_size, 0);
    bios_clear_text_vram(' ', white_text);
    for (const uint32_t plane : planes) {
        std::memset(&guest_memory[plane], 0, plane_size);
        std::memset(&guest_memory[second_bank + plane], 0, plane_size);
    }
    // The planes were cleared directly in guest memory, so the display is told here to rebuild its
    // layers.
    display.graphics_flags |= layer_flag::rebuild_all;
}

// The ROM must have been built before this, since the offsets are read from its table of words:
// vector 08h takes the one at vector_offsets + 10h.
void bios_init_vectors() {
    constexpr uint32_t bios_vectors = 0x20, basic_vector = 0x1E;
    for (uint32_t number = 0; number < bios_vectors; ++number) {
        interrupt_vector(number).set(Rom::segment, WorkWord{Rom::vector_offsets + 2 * number}.get());
    }
    // Replaces what the loop has just stored for this vector, so it has to come after it.
    interrupt_vector(basic_vector).set(Rom::basic_segment, 0);
}

// Assigns the system type and startup flags outright, which drops old bits. describe_disks adds
// its own bits to both and so must run later.
void describe_machine() {
    work::system_type = bit_if(!is_set(dip::v30), system_type::i80286);
    work::startup_flags = startup_flag::started;
    work::machine_flags = (memory_switch(3) & machine_flag::memory_size) | machine_flag::later_model |
                          bit_if(config.is_8mhz_family(), machine_flag::family_8mhz) |
                          bit_if(is_set(dip::v30), machine_flag::v30);

    constexpr uint8_t mb_below_hole = 14, mb_up_to_16 = 15, units_per_mb = 8;
    // Counted in eighths of a megabyte and capped at 14 MB, with memory from 15 MB up counted
    // separately in whole megabytes. 8 MB gives 64 and leaves the second count alone; 20 MB gives
    // 112 and 5.
    work::extended_memory = std::min(config.extended_memory_mb, mb_below_hole) * units_per_mb;
    if (config.extended_memory_mb >= mb_up_to_16) work::memory_above_16mb = config.extended_memory_mb - mb_up_to_16;
}

// Several of these switches name the lesser choice, so a switch that is off sets the feature's
// bit. The LIO relies on the result: high_resolution opens its 400-line modes, while
// extended_graphics and colours16 decide whether lio_color1 may change the colour mode.
void describe_display() {
    work::display_flags = display_flag::user_glyphs |
                          bit_if(!is_set(dip::standard_resolution), display_flag::high_resolution) |
                          bit_if(gdc.board_flags & board_flag::colours16, display_flag::colours16) |
                          bit_if(!is_set(dip::basic_graphics), display_flag::extended_graphics) |
                          bit_if(grcg.chip != GraphicCharger::none, display_flag::grcg);
    // The comparison with egc counts on GraphicCharger listing its chips in rising order of
    // ability.
    work::graphics_flags = graphics_flag::standard | graphics_flag::flash_drawing |
                           bit_if(grcg.chip >= GraphicCharger::egc, graphics_flag::egc) |
                           bit_if(!is_set(dip::slow_gdc), graphics_flag::fast_clock_allowed);
    work::last_row_line = 15;
}

void describe_disks() {
    // These far pointers lead to the ROM's lists of one offset per drive, which
    // place_floppy_parameters fills, and not to a parameter table itself.
    work::drive_pointers_2dd.set(Rom::segment, Rom::offset_of(Rom::drive_pointers_2dd));
    work::drive_pointers_2hd.set(Rom::segment, Rom::offset_of(Rom::drive_pointers_2hd));

    // Any boot choice but 640 KB floppy starts the drives in 1 MB mode, and the startup flag is
    // set or cleared to agree with it.
    const bool is_1m = boot_choice() != BootChoice::floppy_640k;
    bios_set_fdd_mode_bits(is_1m ? floppy_mode_1m : floppy_mode_640k, true);
    set_bits(work::startup_flags, startup_flag::floppy_1m, is_1m);
    work::floppy_modes_1m = work::floppy_modes_640k = 0xFF;
    if (fdc.supports_144) work::drives_144 |= fdc.equipped;

    if (config.device_flags & config_bit::sasi_present) {
        constexpr uint16_t initialise_hard_disks = 0x8300;
        work::system_type |= system_type::hard_disk;
        // The disk service is called directly, with its function number in AX as a guest would
        // pass it, so the old AX is lost.
        cpu.ax() = initialise_hard_disks;
        bios_hdd_command();
    }
}

void bios_init_work_area() {
    describe_machine();
    describe_display();
    describe_disks();
}

void bios_init_crt_mode() {
    bios_crt_set_mode(text_mode::simple_graphics | bit_if(is_set(dip::forty_columns), text_mode::columns40) |
                      bit_if(is_set(dip::twenty_lines), text_mode::rows20));
}

// Clearing has to come first: the vectors and the work area lie in the low memory that it wipes.
void initialise_memory() {
    bios_clear_memory();
    bios_init_vectors();
    bios_init_keyboard();
    bios_init_work_area();
}

// A ROM bank cannot be changed by code that runs in it, so the ROM jumps to a few bytes of RAM that do it.
void prepare_initial_test() {
    constexpr std::array<uint8_t, 6> out_and_restart = {0xEE, 0xEA, 0x00, 0x00, 0xFF, 0xFF};  // OUT DX,AL; JMP FFFF:0
    std::ranges::copy(out_and_restart, &guest_memory[work::trampoline]);
    // DX and AL are the operands of the OUT in the trampoline, so they must still hold these
    // values when the guest reaches it. The jump then goes to FFFF0h in the new bank, where
    // build_second_bank has put a jump into the initial test program.
    cpu.dx() = rombank_port::select;
    cpu.al() = rombank_select::second;
}

void load_default_memory_switches() {
    // Taken from a freshly made EmulatorSettings and not from the user's settings. Memory switches
    // are numbered from 1, hence the i + 1.
    constexpr auto defaults = EmulatorSettings{}.memory_switches;
    for (uint32_t i = 0; i < defaults.size(); ++i) memory_switch(i + 1) = defaults[i];
}

void reset_fm_timers() {
    constexpr uint32_t boards_with_opn = 0x7E;
    constexpr uint16_t opn_address = 0x188, opn_data = 0x18A;
    constexpr uint8_t restart_timers = 0x3F;
    // The ports are touched only on the VX model, and only if the sound board setting has a bit in
    // common with the mask.
    if (config.model != Model::vx || !(config.sound_board & boards_with_opn)) return;
    // The first write selects the register that the second one fills, so the two cannot be
    // swapped.
    ioport_out8(opn_address, opn_timer_reg::control);
    ioport_out8(opn_data, restart_timers);
}

}  // namespace

// Sets up ports, then memory, then the display. With the power-on test enabled it leaves the
// trampoline ready and carry clear; otherwise it loads the default memory switches and returns
// with carry set.
void bios_power_on() {
    bios_init_ports();
    initialise_memory();
    bios_crt_start_display();
    if (settings.power_on_test) {
        prepare_initial_test();
    } else {
        load_default_memory_switches();
    }
    set_bits(cpu.flags, flag::carry, !settings.power_on_test);
}

// Memory is cleared and described afresh, which removes whatever a test program left in it. The
// initial port table is not sent again, and unlike at power-on the text mode is set from the DIP
// switches.
void bios_reinitialise() {
    initialise_memory();
    bios_init_crt_mode();
    reset_fm_timers();
}

}  // namespace ovx
