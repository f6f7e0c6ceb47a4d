/*
 * Text and graphics memory are reached through tables of four handlers: byte and word, read and
 * write. Each handler charges its wait states to cpu.remaining_clocks, and the writes mark what
 * they changed for the display. For graphics, vram_access_mode.bits chooses the table: plain
 * planes, the GRCG's tiles with or without a mask, or the EGC. Changes of the mode go through
 * vramctl_change, which keeps the memory map in step with it.
 */
#include "machine/devices/vram.h"

#include <array>
#include <cstddef>
#include <limits>

#include "common/bytes.h"
#include "cpu/bus.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/display.h"
#include "machine/devices/egc.h"

namespace ovx {
namespace {

// ---- Text: codes, attributes with the memory switches among them, and the character generator's window

constexpr uint32_t cg_window_size = 0x1000;

// One comparison checks both ends: an address below the window wraps to a huge unsigned number.
bool is_in_cg_window(uint32_t linear) { return linear - address::cg_window < cg_window_size; }
bool is_memory_switch(uint32_t linear) { return linear >= address::memory_switches && linear % 4 == 2; }

// An even address and the odd one after it give the same row of a glyph, taken from two separate
// places in the font.
uint8_t& cg_window_byte(uint32_t linear) {
    return font_memory[(linear & 1 ? cgwin.window.odd : cgwin.window.even) + linear / 2 % font_offset::glyph_size];
}

uint8_t load_text(uint32_t linear) { return is_in_cg_window(linear) ? cg_window_byte(linear) : guest_memory[linear]; }

void store_text(uint32_t linear, uint8_t value) {
    const bool odd = linear & 1;
    if (linear < address::cg_window) {
        // Attributes are one byte wide.
        if (linear >= address::text_attributes && odd) return;
        // The switches lie among the attributes, so without this test a program that clears the
        // text screen would wipe them.
        if (is_memory_switch(linear) && !display.switches_writable) return;
        guest_memory[linear] = value;
        // Both bytes of a cell halve to the same number, so either one marks that cell.
        vram_mark_text(linear / 2 % text_cells);
    } else if (is_in_cg_window(linear) && odd && (cgwin.window.flags & cg_flag::writable)) {
        cg_window_byte(linear) = value;
        cgwin.window.flags |= cg_flag::glyph_written;
    }
}

template <class Word>
Word read_text(uint32_t linear) {
    cpu.remaining_clocks -= cpu.text_wait;
    // Each half goes through load_text by itself, as the two bytes of a word in the window come
    // from different places. The wait is charged once for the whole word.
    if constexpr (sizeof(Word) == 2) return make_word(load_text(linear), load_text(linear + 1));
    return load_text(linear);
}

template <class Word>
void write_text(uint32_t linear, Word value) {
    cpu.remaining_clocks -= cpu.text_wait;
    store_text(linear, low_byte(value));
    // The halves are judged separately: a word written to an attribute stores the low byte and
    // loses the high one.
    if constexpr (sizeof(Word) == 2) store_text(linear + 1, high_byte(value));
}

constexpr AreaHandlers text_area = {read_text<uint8_t>, write_text<uint8_t>, read_text<uint16_t>, write_text<uint16_t>};

// ---- Graphics, one plane at a time

template <class Word, uint32_t bank>
Word read_plane(uint32_t linear) {
    cpu.remaining_clocks -= cpu.vram_wait;
    // The bank is a template argument, so choosing it costs nothing at run time; a change of bank
    // exchanges the handlers instead.
    return load_le<Word>(&guest_memory[linear + bank * address::second_bank]);
}

template <class Word, uint32_t bank>
void write_plane(uint32_t linear, Word value) {
    cpu.remaining_clocks -= cpu.vram_wait;
    store_le<Word>(&guest_memory[linear + bank * address::second_bank], value);
    vram_mark_graphics<Word>(bank, linear % address::plane_size);
}

// ---- Graphics through the GRCG, for which any plane's address stands for all four

// The loads and stores of a plane's byte or word at any address, and of a word at an even one, which lies at an even
// host address as guest memory does.
template <class Word>
struct AnyPixels {
    static Word load(const uint8_t* bytes) { return load_le<Word>(bytes); }
    static void store(uint8_t* bytes, Word pixels) { store_le<Word>(bytes, pixels); }
};

template <class Word>
struct EvenPixels {
    static Word load(const uint8_t* bytes) { return load_aligned_le<Word>(bytes); }
    static void store(uint8_t* bytes, Word pixels) { store_aligned_le<Word>(bytes, pixels); }
};

// The tiles lie two to a 32-bit word.
static_assert(offsetof(GrcgState, tiles) % sizeof(uint32_t) == 0);

template <class Word, uint32_t bank, class Pixels>
void visit_charged_planes(uint32_t offset, auto visit) {
    // The mode and the tiles are held in locals, because a store through a uint8_t pointer may
    // alias grcg and would force them to be loaded again for each plane.
    const uint32_t left_out = grcg.mode;
    const std::array<uint32_t, 2> tile_pairs = {load_aligned_le<uint32_t>(&grcg.tiles[0]),
                                                load_aligned_le<uint32_t>(&grcg.tiles[2])};
    uint8_t* blue = vram_plane(bank, 0) + offset;
#pragma GCC unroll 4
    for (uint32_t plane = 0; plane < 4; ++plane) {
        // A set bit leaves its plane out: with 1110b in the low four bits, only plane 0 takes
        // part.
        if (left_out >> plane & 1) continue;
        // Plane 3, for example, takes the upper half of the second pair. For a byte access the
        // cast keeps the tile's low byte, at even and odd addresses alike.
        visit(Pixels{}, blue + vram_plane_distance(plane),
              static_cast<Word>(tile_pairs[plane / 2] >> 16 * (plane % 2)));
    }
}

// Calls `visit` with the loads and stores that suit the address, and the bytes and the tile of each plane that takes
// part.
template <class Word, uint32_t bank>
void for_each_charged_plane(uint32_t linear, auto visit) {
    const uint32_t offset = linear % address::plane_size;
    // Only words at even offsets may use the aligned loads and stores. The remainder taken above
    // drops the plane from the address, so the visit can start from the blue plane.
    if (sizeof(Word) > 1 && offset % 2 == 0) return visit_charged_planes<Word, bank, EvenPixels<Word>>(offset, visit);
    visit_charged_planes<Word, bank, AnyPixels<Word>>(offset, visit);
}

// A 1 for each pixel that has the tiles' colour.
template <class Word, uint32_t bank>
Word compare_with_tiles(uint32_t linear) {
    cpu.remaining_clocks -= cpu.grcg_wait;
    Word differences = 0;
    // A pixel counts as equal only if it matches in all planes that take part. With tiles FFh and
    // 00h in two planes that hold F0h and 30h, the differences are 0Fh | 30h = 3Fh, and the result
    // is C0h. If no plane takes part, every bit is 1.
    for_each_charged_plane<Word, bank>(
        linear, [&](auto pixels, uint8_t* bytes, Word tile) { differences |= pixels.load(bytes) ^ tile; });
    return static_cast<Word>(~differences);
}

// The value written is ignored; the tiles alone supply the pixels.
template <class Word, uint32_t bank>
void write_tiles(uint32_t linear, Word) {
    cpu.remaining_clocks -= cpu.grcg_wait;
    vram_mark_graphics<Word>(bank, linear % address::plane_size);
    for_each_charged_plane<Word, bank>(linear,
                                       [](auto pixels, uint8_t* bytes, Word tile) { pixels.store(bytes, tile); });
}

template <class Word, uint32_t bank>
void write_masked_tiles(uint32_t linear, Word mask) {
    // Must come before the wait is charged, since write_tiles charges its own.
    if (mask == std::numeric_limits<Word>::max()) return write_tiles<Word, bank>(linear, mask);

    cpu.remaining_clocks -= cpu.grcg_wait;
    // An empty mask costs the wait but changes no pixel, so nothing is marked for redrawing.
    if (mask == 0) return;
    vram_mark_graphics<Word>(bank, linear % address::plane_size);
    for_each_charged_plane<Word, bank>(linear, [mask](auto pixels, uint8_t* bytes, Word tile) {
        const Word old = pixels.load(bytes);
        // Takes the tile where the mask is 1 and the old pixels elsewhere: old 0Fh, tile AAh and
        // mask F0h give 0Fh ^ (A5h & F0h) = AFh.
        pixels.store(bytes, static_cast<Word>(old ^ ((old ^ tile) & mask)));
    });
}

template <uint32_t bank>
constexpr AreaHandlers plain = {read_plane<uint8_t, bank>, write_plane<uint8_t, bank>, read_plane<uint16_t, bank>,
                                write_plane<uint16_t, bank>};

template <uint32_t bank>
constexpr AreaHandlers tiled = {compare_with_tiles<uint8_t, bank>, write_tiles<uint8_t, bank>,
                                compare_with_tiles<uint16_t, bank>, write_tiles<uint16_t, bank>};

// Reads in this mode see only the plane that is addressed, at the plain wait, with no comparison
// of colours.
template <uint32_t bank>
constexpr AreaHandlers masked = {read_plane<uint8_t, bank>, write_masked_tiles<uint8_t, bank>,
                                 read_plane<uint16_t, bank>, write_masked_tiles<uint16_t, bank>};

constexpr AreaHandlers enhanced = {egc_mem_read_byte, egc_mem_write_byte, egc_mem_read_word, egc_mem_write_word};

// clang-format off
constexpr std::array<AreaHandlers, 16> VramAccessModeTable = {
    // EGC off            EGC on
    plain<0>,  plain<1>,  plain<0>, plain<1>,  // GRCG off
    plain<0>,  plain<1>,  plain<0>, plain<1>,
    tiled<0>,  tiled<1>,  enhanced, enhanced,  // GRCG on
    masked<0>, masked<1>, enhanced, enhanced,  // and read-modify-write
};
// clang-format on

}  // namespace

const AreaHandlers& text_vram_handlers() { return text_area; }
// The mode's low four bits are the index, so it must be below 16. Mode 0Dh, for example, is GRCG
// on, modify and bank 1, which gives masked<1>. The EGC bit has no effect while the GRCG is off.
const AreaHandlers& graphics_vram_handlers(uint32_t mode) { return VramAccessModeTable[mode]; }

void vramctl_reset() { vramctl_change(~0U, 0); }

// Bits outside the mask are ignored, so callers may pass more than they mean to change. The map is
// set from the whole new value.
void vramctl_change(uint32_t mask, uint32_t bits) {
    vram_access_mode.bits = (vram_access_mode.bits & ~mask) | (bits & mask);
    mem_set_vram_access_mode(vram_access_mode.bits);
}

void vramctl_set_access_bank(uint8_t bank) {
    display.access_bank = bank & 1;
    // The bank needs no masking here: FFh changes only the bank bit, and so agrees with the 1 kept
    // in display.access_bank.
    vramctl_change(vram_mode::bank, bank);
}

}  // namespace ovx
