// The keyboard itself: which keys are down and who holds them, the locking keys with their lamps, and the commands
// that the guest can send. In the joystick and mouse key modes, cursor and button keys work those devices instead.
//
// A key code is the byte that the guest receives. A key index (see keymap.h) names a list of key codes.
#pragma once

#include <cstdint>
#include <span>

#include "machine/devices/key_codes.h"

namespace ovx {

// Who holds a key down: a host key's index, or one of these.
namespace key_holder {
inline constexpr uint8_t guest = 0xF7;
inline constexpr uint8_t user_key = 0xF8;
inline constexpr uint8_t soft_keyboard = 0xF9;
inline constexpr uint8_t nobody = 0xFF;
}  // namespace key_holder

// Bits of `settings.modifier_latches`.
namespace modifier_latch {
inline constexpr uint8_t shift = 0x01;
inline constexpr uint8_t ctrl = 0x02;
inline constexpr uint8_t grph = 0x04;
}  // namespace modifier_latch

namespace key_led {
inline constexpr uint8_t caps = 0x04;
inline constexpr uint8_t kana = 0x08;
}  // namespace key_led

// The lines of a joystick.
namespace joypad {
inline constexpr uint8_t up = 0x01, down = 0x02, left = 0x04, right = 0x08;
inline constexpr uint8_t button_a = 0x10, button_b = 0x20;
}  // namespace joypad

struct KeyStatus {
    uint8_t awaiting_parameter;
    uint8_t command;
    uint8_t spare;
    uint8_t repeat_setting;
    uint8_t caps_holder;  // the lamp is lit unless this is key_holder::nobody
    uint8_t kana_holder;
};
static_assert(sizeof(KeyStatus) == 6);

inline bool is_valid(const KeyStatus&) { return true; }

inline KeyStatus keystat;

// Once, before the machine starts; reads "key.txt". Keys stay held across a machine reset.
void keystat_init();

// A host key went down, or up with key_code::released.
void keystat_host_key(uint8_t code);

// Lets go of a host key whose meaning is about to change.
void keystat_host_key_release(uint8_t code);

// From a host key's code to its index.
uint8_t keystat_remap(uint8_t code);
void keystat_key_down(uint8_t index);
void keystat_key_up(uint8_t index);

void keystat_press(std::span<const uint8_t> codes, uint8_t holder);
void keystat_release(std::span<const uint8_t> codes, uint8_t holder);
void keystat_release_owner(uint8_t holder);

// Whoever holds them; CAPS and KANA stay locked.
void keystat_release_key(uint8_t code);
void keystat_release_all();

// After a change of the key mode.
void keystat_release_mode_keys();

// The `joypad` lines, active low.
uint8_t keystat_get_joypad();

// Once a frame: adds the keys' motion, and returns the bus mouse's active-low button byte.
uint8_t keystat_get_keymouse(int16_t& dx, int16_t& dy);

// ---- For the link to the main board

void keystat_command(uint8_t byte);
void keystat_resend_down();

uint8_t keystat_led_bits();
void keystat_reset_leds();    // the locking keys follow `keystat`
void keystat_restore_leds();  // `keystat` follows the locking keys

}  // namespace ovx
