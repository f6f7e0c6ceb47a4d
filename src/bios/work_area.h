// The BIOS work area, 0400h-05FFh of guest memory. DOS and games read and write it as freely as the BIOS does, so
// nothing found here is trusted. The fields that only the ROM code uses are named in rom/machine.inc.
#pragma once

#include <cstdint>
#include <span>

#include "bios/guest_record.h"
#include "common/bytes.h"
#include "cpu/memory.h"

namespace ovx {

// A word at a fixed place in guest memory.
struct WorkWord {
    uint32_t linear;

    uint16_t get() const { return load_le<uint16_t>(&guest_memory[linear]); }
    void set(uint32_t value) const { store_le<uint16_t>(&guest_memory[linear], static_cast<uint16_t>(value)); }
};

// A far pointer at a fixed place in guest memory.
struct WorkPointer {
    uint32_t linear;

    FarPointer get() const { return load_le<FarPointer>(&guest_memory[linear]); }
    void set(uint16_t segment, uint16_t offset) const {
        store_le<FarPointer>(&guest_memory[linear], {offset, segment});
    }
};

template <size_t size>
constexpr std::span<uint8_t, size> work_bytes(uint32_t linear) {
    return std::span<uint8_t, size>(guest_memory.data() + linear, size);
}

constexpr WorkPointer interrupt_vector(uint32_t number) { return {4 * number}; }

inline uint8_t& memory_switch(uint32_t number) { return guest_memory[address::memory_switch(number)]; }

namespace work {

// ---- The machine

inline constexpr uint8_t& extended_memory = guest_memory[0x401];  // in units of 128 KB
inline constexpr uint8_t& system_type = guest_memory[0x480];
inline constexpr uint32_t trampoline = 0x4F8;
inline constexpr uint8_t& startup_flags = guest_memory[0x500];
inline constexpr uint8_t& machine_flags = guest_memory[0x501];
inline constexpr WorkWord timer_ticks{0x58A};
inline constexpr uint8_t& memory_above_16mb = guest_memory[0x594];

// ---- Keyboard

inline constexpr uint16_t key_buffer_start = 0x502, key_buffer_end = 0x522;
inline constexpr WorkWord key_table{0x522};
inline constexpr WorkWord key_read{0x524};
inline constexpr WorkWord key_write{0x526};
inline constexpr uint8_t& key_count = guest_memory[0x528];
inline constexpr uint8_t& key_retries = guest_memory[0x529];
inline constexpr auto keys_down = work_bytes<16>(0x52A);
inline constexpr uint8_t& shift_state = guest_memory[0x53A];
inline constexpr WorkPointer key_tables{0x5C6};

// ---- Display

inline constexpr uint8_t& last_row_line = guest_memory[0x53B];
inline constexpr uint8_t& text_mode = guest_memory[0x53C];
inline constexpr uint8_t& cursor_blink = guest_memory[0x53D];
inline constexpr uint8_t& area_count = cursor_blink;  // two functions share the byte
inline constexpr WorkPointer area_table{0x53E};
inline constexpr uint8_t& first_area = guest_memory[0x547];
inline constexpr WorkWord area_start{0x548};
inline constexpr WorkWord area_length{0x54A};
inline constexpr uint8_t& display_flags = guest_memory[0x54C];
inline constexpr uint8_t& graphics_flags = guest_memory[0x54D];
inline constexpr auto figure_pattern = work_bytes<8>(0x54E);

// ---- RS-232C

inline constexpr WorkPointer serial_buffer{0x556};
inline constexpr uint8_t& serial_shift = guest_memory[0x55B];
inline constexpr uint8_t& serial_options = guest_memory[0x5C1];

// ---- Disks

inline constexpr uint8_t& motor_countdown = guest_memory[0x485];
inline constexpr uint8_t& floppy_modes_1m = guest_memory[0x493];
inline constexpr uint16_t disk_roms = 0x4B0;  // for each device type, the high byte of the segment of a ROM, or 0
inline constexpr WorkWord disk_equipment{0x55C};
inline constexpr uint8_t& floppy_interrupts_1m = guest_memory[0x55E];    // bits 0-3
inline constexpr uint8_t& floppy_interrupts_640k = guest_memory[0x55F];  // bits 4-7
inline constexpr uint16_t floppy_results_1m = 0x564;                     // 8 bytes for each unit
inline constexpr uint8_t& boot_device = guest_memory[0x584];
inline constexpr uint8_t& motors_stopped = guest_memory[0x5A4];
inline constexpr uint8_t& drives_144 = guest_memory[0x5AE];
inline constexpr uint8_t& floppy_modes_640k = guest_memory[0x5CA];
inline constexpr WorkPointer drive_pointers_2dd{0x5CC};
inline constexpr uint16_t floppy_result_640k = 0x5D0;
inline constexpr uint8_t& floppy_pending_640k = guest_memory[0x5D7];
inline constexpr uint16_t floppy_seek_results_640k = 0x5D8;  // 2 bytes for each unit
inline constexpr WorkPointer drive_pointers_2hd{0x5F8};

}  // namespace work

namespace system_type {
inline constexpr uint8_t i80286 = 0x01;
inline constexpr uint8_t motor_timer = 0x10;
inline constexpr uint8_t hard_disk = 0x80;
}  // namespace system_type

namespace startup_flag {
inline constexpr uint8_t started = 0x01;
inline constexpr uint8_t floppy_1m = 0x02;
}  // namespace startup_flag

namespace machine_flag {
inline constexpr uint8_t memory_size = 0x07;
inline constexpr uint8_t later_model = 0x20;
inline constexpr uint8_t v30 = 0x40;
inline constexpr uint8_t family_8mhz = 0x80;
}  // namespace machine_flag

namespace text_mode {
inline constexpr uint8_t rows20 = 0x01;
inline constexpr uint8_t columns40 = 0x02;
inline constexpr uint8_t simple_graphics = 0x04;
inline constexpr uint8_t dot_access = 0x08;
inline constexpr uint8_t attribute_mode = 0x40;
inline constexpr uint8_t high_resolution = 0x80;
}  // namespace text_mode

namespace display_flag {
inline constexpr uint8_t extended_graphics = 0x01;
inline constexpr uint8_t grcg = 0x02;
inline constexpr uint8_t colours16 = 0x04;
inline constexpr uint8_t user_glyphs = 0x08;
inline constexpr uint8_t high_resolution = 0x40;
inline constexpr uint8_t graphics_shown = 0x80;
}  // namespace display_flag

namespace graphics_flag {
inline constexpr uint8_t draw_mode = 0x03;
inline constexpr uint8_t fast_clock = 0x04;  // the GDC runs at 5 MHz now
inline constexpr uint8_t flash_drawing = 0x08;
inline constexpr uint8_t standard = 0x10;
inline constexpr uint8_t fast_clock_allowed = 0x20;
inline constexpr uint8_t egc = 0x40;
}  // namespace graphics_flag

}  // namespace ovx
