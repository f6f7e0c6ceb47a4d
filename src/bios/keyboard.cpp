/*
 * Turns key codes into entries of a ring buffer in the guest's work area and hands them out oldest
 * first. The interrupt records each key as down or up; a modifier then selects the character
 * table, while another key that is pressed is looked up in the current table and queued. The read
 * and write pointers are equal both when the buffer is empty and when it is full, so key_count
 * alone tells the two apart. bios_init_keyboard has to set the pointers and the table before the
 * other functions are of use.
 */
#include "bios/keyboard.h"

#include <algorithm>

#include "bios/rom_image.h"
#include "bios/services.h"
#include "bios/work_area.h"
#include "cpu/bus.h"
#include "machine/devices/key_codes.h"
#include "machine/devices/keyboard.h"
#include "machine/devices/keystat.h"

namespace ovx {
namespace {

namespace shift {
constexpr uint8_t shift = 0x01;
constexpr uint8_t caps = 0x02;
constexpr uint8_t kana = 0x04;
constexpr uint8_t grph = 0x08;
constexpr uint8_t ctrl = 0x10;
}  // namespace shift

constexpr uint16_t first_table = BiosRomImage::offset_of(BiosRomImage::key_tables);
constexpr uint32_t table_size = 96, grph_table = 6, ctrl_table = 7;
constexpr uint32_t first_function_place = 0x56;
constexpr uint8_t no_character = 0xFF;
constexpr uint8_t separate_home_key = 0x5E;  // of larger keyboards
constexpr uint16_t home_entry = 0xAE00;
constexpr uint8_t buffer_keys = (work::key_buffer_end - work::key_buffer_start) / 2;

// The first six tables are in the order of the shift bits; CAPS does nothing to kana.
uint32_t table_for(uint8_t state) {
    // CTRL wins over GRPH, and GRPH over the rest.
    if (state & shift::ctrl) return ctrl_table;
    if (state & shift::grph) return grph_table;
    // Gives 0 to 5. SHIFT with CAPS is 3, but SHIFT, CAPS and kana together are 5, because kana
    // masks CAPS out.
    return state & (shift::shift | (state & shift::kana ? shift::kana : shift::caps));
}

void bios_select_key_table() {
    // Memory switch 6 shows SHIFT, CAPS and kana in its top bits.
    memory_switch(6) = low_byte((memory_switch(6) & 0x3F) | work::shift_state << 5);
    work::key_table.set(first_table + table_size * table_for(work::shift_state));
}

uint8_t look_up(uint32_t place) { return guest_memory[BiosRomImage::entry + work::key_table.get() + place]; }

uint16_t function_entry(uint32_t place) {
    const uint8_t code = look_up(place);
    return code == no_character ? no_key : make_word(0, code);
}

uint16_t entry_for(uint8_t key) {
    using namespace key_code;
    if (key == xfer || key == home || key == nfer) return function_entry(key);
    // The first function key is at place 56h of the table, and the later ones follow it in order.
    if (key >= function(1) && key < key_code::shift) return function_entry(key - function(1) + first_function_place);
    if (key == separate_home_key) return home_entry;
    // The bound is tested first, so codes from nfer up are not used as a place in the table.
    return key < nfer && look_up(key) != no_character ? make_word(look_up(key), key) : no_key;
}

// Returns where the pointer was.
WorkWord advance(WorkWord pointer) {
    const uint32_t place = pointer.get();
    // An entry is two bytes. The pointer wraps as soon as the next place would reach the end, so
    // it never rests on key_buffer_end.
    pointer.set(place + 2 >= work::key_buffer_end ? work::key_buffer_start : place + 2);
    // Stands for the buffer word itself, so the caller can still write or read the entry after the
    // pointer has moved on.
    return {place};
}

void enqueue(uint16_t entry) {
    // When the buffer is full the new key is dropped and the older ones are kept.
    if (entry == no_key || work::key_count >= buffer_keys) return;
    ++work::key_count;
    advance(work::key_write).set(entry);
}

}  // namespace

void bios_init_keyboard() {
    // Pulses the keyboard's reset line, then lets it send.
    for (const uint8_t command : {0x3A, 0x32, 0x16}) ioport_out8(kbd_port::control, command);

    std::ranges::fill(guest_bytes(work::key_buffer_start, 2 * buffer_keys), 0);
    std::ranges::fill(work::keys_down, 0);
    work::key_count = work::key_retries = work::shift_state = 0;
    work::key_table.set(first_table);
    work::key_read.set(work::key_buffer_start);
    work::key_write.set(work::key_buffer_start);
    work::key_tables.set(BiosRomImage::segment, first_table);
}

void bios_keyboard_interrupt() {
    const uint8_t key = cpu.al() & key_code::mask;
    // A release has a bit set outside the mask, so the code equals its masked form only on a
    // press.
    const bool pressed = key == cpu.al();
    // The same bit serves the key's group and the shift state. That requires the code of SHIFT to
    // be a multiple of 8, so that SHIFT lands on bit 0 and CTRL on bit 4.
    const uint32_t bit = 1U << key % 8;

    set_bits(work::keys_down[key / 8], bit, pressed);
    // Modifiers act on release as well as on press, and are not queued.
    if (key >= key_code::shift && key <= key_code::ctrl) {
        set_bits(work::shift_state, bit, pressed);
        bios_select_key_table();
    } else if (pressed) {
        enqueue(entry_for(key));
    }
}

uint16_t bios_key_peek() { return work::key_count ? WorkWord{work::key_read.get()}.get() : no_key; }

uint16_t bios_key_dequeue() {
    // Has to precede the decrement, or an empty buffer would lower the count and hand out a stale
    // word.
    if (!work::key_count) return no_key;
    --work::key_count;
    return advance(work::key_read).get();
}

}  // namespace ovx
