/*
 * Turns host key events into key codes for the guest, and answers the commands that the guest
 * sends to the keyboard. A host event is remapped to a key index, then either diverted to the
 * joystick and mouse bits or expanded into its list of codes for keystat_press() or
 * keystat_release(). `holders` records who keeps each code down, and set_holder() queues a byte
 * when a code goes from up to down or back. The holders of CAPS and KANA are also kept in
 * `keystat`, from which keystat_reset_leds() can restore them.
 */
#include "machine/devices/keystat.h"

#include <array>

#include "common/bytes.h"
#include "machine/config.h"
#include "machine/devices/key_codes.h"
#include "machine/devices/keyboard.h"
#include "machine/devices/keymap.h"
#include "machine/devices/mouse.h"
#include "machine/host.h"
#include "machine/settings.h"

namespace ovx {
namespace {

constexpr uint8_t key_count = 128;
constexpr uint8_t default_repeat_setting = 0x21;

namespace command {
constexpr uint8_t set_repeat = 0x9C;
constexpr uint8_t lamps = 0x9D;
constexpr uint8_t identify = 0x9F;

// The parameters of `lamps`. The second, and the reply to the first, carry key_led bits.
constexpr uint8_t read_lamps = 0x60;
// The high half of the parameter or reply; the low half has the lamp bits.
constexpr uint8_t lamp_state = 0x70;
}  // namespace command

constexpr std::array<uint8_t, 3> identification = {kbd_answer::ack, 0xA0, 0x80};

// The keys that stand for a joystick or a mouse.
struct PadState {
    // `joypad` bits, here set while a key is down. keystat_get_joypad() inverts them.
    uint8_t held;
    uint8_t held_last_frame;
    std::array<uint8_t, 4> frames_held;  // by direction
};

// Indexed by key code. Zero is a valid holder, host key 0, so keystat_init() must fill this with
// key_holder::nobody before use.
std::array<uint8_t, key_count> holders;
PadState pad_state;

// Takes a key index. Zero means that the key never works the joystick or the mouse.
constexpr uint8_t pad_bit(uint8_t index) {
    switch (index) {
        case key_code::up:
        case key_code::pad(8): return joypad::up;
        case key_code::down:
        case key_code::pad(2): return joypad::down;
        case key_code::left:
        case key_code::pad(4): return joypad::left;
        case key_code::right:
        case key_code::pad(6): return joypad::right;
        case key_code::enter:
        case key_code::letter('Z'): return joypad::button_a;
        case key_code::space:
        case key_code::letter('X'): return joypad::button_b;
        default: return 0;
    }
}

// Returns whether the key works the joystick or the mouse at present.
bool divert_to_pad(uint8_t index, bool down) {
    if (settings.key_mode == KeyMode::keyboard || !pad_bit(index)) return false;
    set_bits(pad_state.held, pad_bit(index), down);
    return true;
}

// The distance that one direction key moves the mouse in this frame.
int mouse_step(int direction) {
    static constexpr std::array<uint8_t, 18> acceleration = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4};
    uint8_t& frames = pad_state.frames_held[direction];
    // The step is read before the counter moves, and the first two frames both use entry 0. A held
    // key therefore moves 1 per frame for five frames, 2 from the sixth, 3 from the 17th and 4
    // from the 19th onwards.
    const int step = pad_state.held >> direction & 1 ? acceleration[frames] : 0;
    // The count grows only if the key was also held in the previous frame; a new press starts
    // again from 0.
    if (!((pad_state.held & pad_state.held_last_frame) >> direction & 1)) {
        frames = 0;
    } else if (frames + 1U < acceleration.size()) {
        // Stops at the last entry, which keeps the index within the table.
        ++frames;
    }
    return step;
}

bool is_down(uint8_t code) { return holders[code] != key_holder::nobody; }
bool is_modifier(uint8_t code) { return code >= key_code::shift && code <= key_code::ctrl; }
bool has_lamp(uint8_t code) { return code == key_code::caps || code == key_code::kana; }

// These do not repeat.
bool is_function_key(uint8_t code) {
    return (code >= key_code::vf1 && code <= key_code::vf5) ||
           (code >= key_code::function(1) && code <= key_code::function(10));
}

uint8_t key_of(uint8_t listed) {
    // Drops the locking bit, which belongs to the list and is no part of the code.
    const uint8_t code = listed & key_code::mask;
    return code == key_code::right_shift ? key_code::shift : code;
}

// Whether a listed modifier stays down until it is pressed again.
bool locks(uint8_t listed) {
    // A locking entry, such as CAPS by default, locks whatever the settings say.
    if (listed & key_code::locking) return true;
    switch (key_of(listed)) {
        case key_code::shift: return settings.modifier_latches & modifier_latch::shift;
        case key_code::ctrl: return settings.modifier_latches & modifier_latch::ctrl;
        case key_code::grph: return settings.modifier_latches & modifier_latch::grph;
        default: return false;
    }
}

// Tells the guest when that makes the key go down or up.
void set_holder(uint8_t code, uint8_t holder) {
    const bool was_down = is_down(code);
    holders[code] = holder;
    // A change from one holder to another sends nothing, as the key stays down for the guest.
    if (is_down(code) != was_down) kbd_queue_key(was_down ? code | key_code::released : code);
    // Copies the new holder into `keystat` and updates the lamps shown on the host.
    if (has_lamp(code)) keystat_restore_leds();
}

void let_go(uint8_t code) { set_holder(code, key_holder::nobody); }

// The user keys share one holder value. Other keys are told apart by their index.
uint8_t holder_of(uint8_t index) { return index >= key_index::user_key1 ? key_holder::user_key : index; }

void lamp_command(uint8_t parameter) {
    if (parameter == command::read_lamps) {
        kbd_queue_answer(kbd_answer::ack);
        // With CAPS alone lit, the reply is FAh, 74h. The ack has to go first, because queueing it
        // empties the answer queue.
        kbd_queue_answer(command::lamp_state | keystat_led_bits());
    } else if ((parameter & 0xF0) == command::lamp_state) {
        kbd_queue_answer(kbd_answer::ack);
        // Written directly and not through set_holder(), so the guest gets no key code for a
        // change that it made itself. A parameter of 78h lights KANA and puts CAPS out.
        holders[key_code::kana] = parameter & key_led::kana ? key_holder::guest : key_holder::nobody;
        holders[key_code::caps] = parameter & key_led::caps ? key_holder::guest : key_holder::nobody;
        keystat_restore_leds();
    }
}

}  // namespace

void keystat_init() {
    keystat = {0, 0, 0, default_repeat_setting, key_holder::nobody, key_holder::nobody};
    holders.fill(key_holder::nobody);
    pad_state = {};
    // Before the file is read, so that keys it does not name keep their defaults.
    keystat_default_table();

    HostPath path;
    pccore_data_path(path, "key.txt");
    keystat_load_keytxt(path.data());
}

// ---- Host keys

uint8_t keystat_remap(uint8_t code) {
    switch (code) {
        case key_code::caps: return key_index::locking_caps;
        case key_code::kana: return key_index::locking_kana;
        case key_code::user_key1: return key_index::user_key1;
        case key_code::user_key2: return key_index::user_key2;
        case key_code::momentary_caps: return key_code::caps;
        case key_code::momentary_kana: return key_code::kana;
        default: return code;
    }
}

void keystat_host_key(uint8_t code) {
    const uint8_t index = keystat_remap(code & key_code::mask);
    if (code & key_code::released) {
        keystat_key_up(index);
    } else {
        keystat_key_down(index);
    }
}

void keystat_host_key_release(uint8_t code) {
    const uint8_t index = keystat_remap(code & key_code::mask);
    // Below 128 the index serves as a key code, which is let go whoever holds it. The locking and
    // user keys go through their lists.
    if (index < key_count) {
        keystat_release_key(index);
    } else {
        keystat_key_up(index);
    }
}

void keystat_key_down(uint8_t index) {
    // A diverted key sends no code to the guest.
    if (!divert_to_pad(index, true)) keystat_press(keystat_get_codes(index), holder_of(index));
}

void keystat_key_up(uint8_t index) {
    if (!divert_to_pad(index, false)) keystat_release(keystat_get_codes(index), holder_of(index));
}

// ---- Key codes

void keystat_press(std::span<const uint8_t> codes, uint8_t holder) {
    for (const uint8_t listed : codes) {
        const uint8_t code = key_of(listed);
        if (code < key_code::shift) {
            // The real keyboard repeats a key by letting it go and pressing it again.
            if (!is_function_key(code)) let_go(code);
            // The latest key to press a code becomes its holder, and only that holder's release
            // lets it go.
            set_holder(code, holder);
        } else if (is_modifier(code) && !is_down(code)) {
            // Repeats of a modifier that is down and does not lock fall through all the branches
            // and send nothing.
            set_holder(code, holder);
        } else if (is_modifier(code) && locks(listed)) {
            // The second press of a locking modifier. The release in between had no effect,
            // because keystat_release() skips those that lock.
            let_go(code);
        }
    }
}

void keystat_release(std::span<const uint8_t> codes, uint8_t holder) {
    for (const uint8_t listed : codes) {
        const uint8_t code = key_of(listed);
        // A modifier that does not lock goes up whoever holds it. Another key goes up only for its
        // present holder: if two host keys share a code, releasing the one pressed first does
        // nothing.
        if (is_modifier(code) ? !locks(listed) : holders[code] == holder) let_go(code);
    }
}

void keystat_release_owner(uint8_t holder) {
    for (uint8_t code = 0; code < key_count; ++code) {
        if (holders[code] == holder) let_go(code);
    }
}

void keystat_release_key(uint8_t code) {
    // CAPS and KANA are left alone, so releasing everything does not undo a lock.
    if (code < key_count && !has_lamp(code)) let_go(code);
}

void keystat_release_all() {
    for (uint8_t code = 0; code < key_count; ++code) keystat_release_key(code);
}

// Sends press codes in the order of the codes, not in the order in which the keys were pressed.
void keystat_resend_down() {
    for (uint8_t code = 0; code < key_count; ++code) {
        if (is_down(code)) kbd_queue_key(code);
    }
}

// ---- Joystick and mouse

void keystat_release_mode_keys() {
    // The keys were let go where nothing saw it, so they start again from the slowest step.
    pad_state = {};
    // Codes pressed by these keys before the change would otherwise stay down, as the release may
    // now go to the joystick or mouse.
    for (uint8_t index = 0; index < key_count; ++index) {
        if (pad_bit(index)) keystat_release_owner(index);
    }
}

uint8_t keystat_get_joypad() { return static_cast<uint8_t>(~pad_state.held); }

uint8_t keystat_get_keymouse(int16_t& dx, int16_t& dy) {
    // Must match the bit order of `joypad`, since mouse_step() shifts by these numbers.
    enum Direction { up, down, left, right };
    // Motion is added to what the caller passes in; opposite keys at the same step cancel out.
    dy = static_cast<int16_t>(dy + mouse_step(down) - mouse_step(up));
    dx = static_cast<int16_t>(dx + mouse_step(right) - mouse_step(left));
    // Only after all four steps, which compare against the previous frame.
    pad_state.held_last_frame = pad_state.held;

    uint8_t buttons = 0xFF;
    if (pad_state.held & joypad::button_a) buttons &= ~mouse_button::left;
    if (pad_state.held & joypad::button_b) buttons &= ~mouse_button::right;
    return buttons;
}

// ---- Commands and lamps

void keystat_command(uint8_t byte) {
    if (keystat.awaiting_parameter) {
        // Cleared before the byte is handled, so the next one counts as a command again whatever
        // the parameter was.
        keystat.awaiting_parameter = 0;
        if (keystat.command == command::set_repeat) kbd_queue_answer(kbd_answer::ack);
        if (keystat.command == command::lamps) lamp_command(byte);
        return;
    }
    keystat.command = byte;
    if (byte == command::set_repeat || byte == command::lamps) {
        keystat.awaiting_parameter = 1;
        kbd_queue_answer(kbd_answer::ack);
    } else if (byte == command::identify) {
        // The ack in front discards older answers, and the other two bytes queue up behind it.
        for (const uint8_t answer : identification) kbd_queue_answer(answer);
    } else {
        kbd_queue_answer(kbd_answer::nack);
    }
}

uint8_t keystat_led_bits() {
    return (is_down(key_code::kana) ? key_led::kana : 0) | (is_down(key_code::caps) ? key_led::caps : 0);
}

void keystat_reset_leds() {
    // A command still waiting for its parameter is forgotten, so the next byte from the guest
    // starts a new one.
    keystat.awaiting_parameter = 0;
    holders[key_code::caps] = keystat.caps_holder;
    holders[key_code::kana] = keystat.kana_holder;
    softkbd_set_lock_state(keystat_led_bits());
}

void keystat_restore_leds() {
    // Needed after each change of these two holders, or the next keystat_reset_leds() would bring
    // back the old state.
    keystat.caps_holder = holders[key_code::caps];
    keystat.kana_holder = holders[key_code::kana];
    softkbd_set_lock_state(keystat_led_bits());
}

}  // namespace ovx
