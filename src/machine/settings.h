// The user's choices for the machine, with their defaults. Those that shape it take effect at the next reset.
#pragma once

#include <array>
#include <cstdint>

#include "common/host_path.h"
#include "machine/devices/key_codes.h"
#include "machine/dip_switches.h"

namespace ovx {

inline constexpr uint32_t base_clock_2mhz = 1996800;    // the 8 MHz family
inline constexpr uint32_t base_clock_2_5mhz = 2457600;  // the 5 and 10 MHz family

enum class SoundBoardType : uint8_t {
    none = 0x00,
    pc9801_14 = 0x01,
    pc9801_26k = 0x02,
    pc9801_86 = 0x04,
    pc9801_26k_86 = 0x06,
    pc9801_118 = 0x08,
    pc9801_86_adpcm = 0x14,
    speak = 0x20,
    spark = 0x40,
    amd98 = 0x80,
};

enum class GraphicCharger : uint8_t { none, grcg, grcg_plus, egc };

// What the cursor keys and the keys around them stand for.
enum class KeyMode : uint8_t { keyboard, joystick1, joystick2, mouse };

// Clocks charged for an access during the display period and during blanking.
struct VramWait {
    uint8_t display, blank;
};

struct VramWaits {
    VramWait text{1, 1}, graphics{6, 1}, grcg{8, 1};
};

inline constexpr int neutral_palette_timing = 32;

struct EmulatorSettings {
    // Machine
    std::array<char, 8> model{"VX"};
    uint32_t base_clock = base_clock_2_5mhz;
    uint32_t clock_multiple = 2;
    DipSwitches dip_switches{0x3E, 0x73, 0x7B};
    std::array<uint8_t, 8> memory_switches{0x48, 0x05, 0x04, 0x00, 0x01, 0x00, 0x00, 0x6E};
    uint8_t extended_memory_mb = 1;
    bool power_on_test = true;
    bool calendar_follows_host = false;
    bool floppy_144 = false;

    // Files
    std::array<HostPath, 2> hdd_image{};
    HostPath font_file{};
    HostPath bios_folder{};
    HostPath hostdrv_root{};
    uint8_t hostdrv_access = 0;

    // Sound
    uint16_t sample_rate = 22050;
    uint16_t latency_ms = 500;
    SoundBoardType sound_board = SoundBoardType::pc9801_86;
    uint8_t beep_volume = 3;
    std::array<uint8_t, 6> board14_volumes{12, 12, 8, 6, 3, 12};
    uint8_t board26k_jumpers = 0xD1;
    uint8_t board86_jumpers = 0x7F;
    uint8_t speakboard_jumpers = 0xD1;
    uint8_t speakboard_output = 0;
    uint8_t speakboard_level = 0;
    uint8_t mpu98_jumpers = 0x82;
    uint8_t fm_volume = 64;
    uint8_t psg_volume = 64;
    uint8_t adpcm_volume = 64;
    uint8_t pcm_volume = 64;
    uint8_t rhythm_volume = 64;
    bool seek_sound = true;
    uint8_t seek_volume = 80;

    // Input
    bool joystick_rapid = false;
    bool joystick_swap = false;
    bool mouse_rapid = false;

    // Display
    VramWaits vram_waits;
    bool draw_at_vsync = true;
    bool raster_palette = false;
    uint8_t raster_palette_timing = neutral_palette_timing;
    bool upd72020 = false;
    GraphicCharger graphic_charger = GraphicCharger::grcg_plus;
    bool sixteen_colours = true;
    bool skipline = false;
    uint16_t skipline_brightness = 64;
    uint8_t lcd_mode = 0;
    uint32_t lcd_background = 0x000000;
    uint32_t lcd_foreground = 0xFFFFFF;

    // Kept in the settings file for hardware that the machine does not have.
    bool pc9861_enabled = false;
    std::array<uint8_t, 3> pc9861_switches{0x17, 0x04, 0x1F};
    std::array<uint8_t, 6> pc9861_jumpers{0x0C, 0x0C, 0x02, 0x10, 0x3F, 0x3F};
    bool cross_speakers = false;
    bool speakboard_cross = true;

    // Not in the settings file.
    KeyMode key_mode = KeyMode::keyboard;
    uint8_t modifier_latches = 0;
    uint8_t xfer_key_code = key_code::xfer;  // what the BIOS reports for XFER alone
};

inline EmulatorSettings settings;

// What has changed since the settings file was read. The first two make the program write it at exit.
namespace changed {
inline constexpr uint32_t configuration = 0x001;
inline constexpr uint32_t view = 0x002;
inline constexpr uint32_t floppy = 0x080;
inline constexpr uint32_t hard_disk = 0x100;
inline constexpr uint32_t needs_saving = configuration | view;
}  // namespace changed

inline uint32_t settings_changed;

}  // namespace ovx
