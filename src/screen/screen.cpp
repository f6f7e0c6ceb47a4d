#include "screen/screen.h"

#include <utility>

#include "machine/devices/cgwin.h"
#include "machine/devices/gdc.h"
#include "machine/frame.h"
#include "screen/layers.h"
#include "screen/output.h"
#include "screen/palette.h"
#include "screen/text_scan.h"

namespace ovx {
namespace {

constexpr uint8_t text_work = layer_flag::written(0) | layer_flag::rebuild_text;

// Returns which of the bits were set, and clears them.
uint8_t take(uint8_t& flags, uint8_t bits) {
    const uint8_t taken = flags & bits;
    flags &= ~bits;
    return taken;
}

// ---- Blinking. The cursor shows in every other phase, and blinking text in three out of four.

void tick_blink() {
    constexpr int longest_phase = 64;
    const int frames = gdc.master.cursor_form.blink_frames();
    if (++text_blink.tick < (frames ? frames : longest_phase)) return;

    text_blink.tick = 0;
    text_blink.changes |= blink_change::cursor;
    if (++text_blink.phase % 4 < 2) text_blink.changes |= blink_change::attribute;
}

bool screen_mark_blink_cells() {
    bool any = false;
    for (uint32_t cell = 0; cell < text_cells; ++cell) {
        if (!(cell_attribute(cell) & text_attribute::blink)) continue;
        vram_mark_text(cell);
        any = true;
    }
    return any;
}

void mark_cursor_cell() {
    if (text_blink.cursor_drawn && text_blink.cursor_cell < text_cells) vram_mark_text(text_blink.cursor_cell);
}

void move_cursor() {
    const GdcCursorForm& form = gdc.master.cursor_form;
    const bool in_phase = (form.p[1] & GdcCursorForm::steady) || text_blink.phase % 2;
    text_blink.cursor_visible = (form.p[0] & GdcCursorForm::cursor_on) && in_phase;
    if (text_blink.cursor_visible == text_blink.cursor_drawn && gdc.master.cursor == text_blink.cursor_cell) return;

    mark_cursor_cell();
    text_blink.cursor_drawn = text_blink.cursor_visible;
    text_blink.cursor_cell = gdc.master.cursor;
    mark_cursor_cell();
}

// Marks the cells whose look has changed with the phase or with the cursor's place.
void screen_update_cursor() {
    const uint8_t changes = std::exchange(text_blink.changes, 0);
    if (changes & blink_change::cursor) move_cursor();
    if (changes & blink_change::attribute) {
        text_blink.blinking_visible = text_blink.phase % 4 != 0;
        if (text_blink.has_blinking_cells) text_blink.has_blinking_cells = screen_mark_blink_cells();
    }
}

// ---- The steps of an update

void follow_settings() {
    const bool text = take(display.text_flags, layer_flag::settings_changed);
    const bool graphics = take(display.graphics_flags, layer_flag::settings_changed);
    if ((text || graphics) && screen_update_heights()) {
        display.text_flags |= layer_flag::rebuild_all;
        display.graphics_flags |= layer_flag::rebuild_all;
        screen_redraw_request |= redraw::all_lines;
    }
    if (text) {
        if (screen_update_text_width()) screen_redraw_request |= redraw::all_lines;
        text_blink.changes |= blink_change::cursor;
    }
    if (graphics) {
        const uint8_t previous = gdc.clock_flags;
        set_bits(gdc.clock_flags, gdc_clock::fast, (previous & gdc_clock::both) == gdc_clock::both);
        if (gdc.clock_flags != previous) display.graphics_flags |= layer_flag::rebuild_all;
    }
}

// What a bank's builder has to do. Its flags are cleared once it has done it, so that it can tell from them whether
// any of the bank's bytes were marked.
constexpr uint8_t graphics_work(uint32_t bank) { return layer_flag::written(bank) | layer_flag::rebuild(bank); }

void update_colour_graphics() {
    const uint32_t bank = display.display_bank;
    if (!(display.graphics_flags & layer_flag::shown)) return;
    if (const uint8_t work = display.graphics_flags & graphics_work(bank)) {
        screen_build_graphics(bank, work & layer_flag::rebuild(bank));
        display.graphics_flags &= ~graphics_work(bank);
        screen_redraw_request |= redraw::marked_lines;
    }
}

void update_monochrome_graphics() {
    if (!(display.text_flags & layer_flag::shown)) return;
    const uint32_t bank = display.display_bank;
    const bool shown = display.graphics_flags & layer_flag::shown;

    // The marks of the text are about to be cleared, and a bank that is not built now would never learn of them.
    const uint8_t text_changes = display.text_flags & text_work;
    if (text_changes) display.graphics_flags |= shown ? layer_flag::rebuild(1 - bank) : layer_flag::rebuild_all;
    if (!shown) return;

    const uint8_t work = display.graphics_flags & graphics_work(bank);
    if (!work && !text_changes) return;
    const auto build = gdc.mode1 & mode1::columns40 ? screen_draw_graphics_mono_wide : screen_draw_graphics_mono;
    build(bank, (work & layer_flag::rebuild(bank)) || (text_changes & layer_flag::rebuild_text));
    display.graphics_flags &= ~graphics_work(bank);
    screen_redraw_request |= redraw::marked_lines;
}

void update_text() {
    if (!(display.text_flags & layer_flag::shown)) return;
    if (text_blink.changes) screen_update_cursor();
    if (take(cgwin.window.flags, cg_flag::glyph_written) && text_blink.has_user_glyphs) {
        display.text_flags |= layer_flag::rebuild_text;
    }
    // As for the graphics, the flags are cleared once the text is built.
    if (const uint8_t work = display.text_flags & text_work) {
        const auto build = gdc.mode1 & mode1::columns40 ? screen_draw_text_wide : screen_draw_text;
        build(work & layer_flag::rebuild_text);
        display.text_flags &= ~text_work;
        screen_redraw_request |= redraw::marked_lines;
    }
}

}  // namespace

void screen_init_textram() { text_blink = {}; }

void screen_update() {
    tick_blink();
    if (display.text_flags & layer_flag::settings_changed) gdc_update_timing();
    if (!frame_draw) return;

    follow_settings();
    if (std::exchange(display.palette_changed, 0)) {
        palette_update(false);
        screen_redraw_request |= redraw::marked_lines;
    }
    if (gdc.mode1 & mode1::monochrome) {
        update_monochrome_graphics();
    } else {
        update_colour_graphics();
    }
    update_text();
    if (screen_redraw_request) screen_redraw_request = screen_draw(screen_redraw_request & redraw::all_lines);
}

void screen_force_rebuild() {
    display.text_flags |= layer_flag::settings_changed | layer_flag::rebuild_all;
    display.graphics_flags |= layer_flag::settings_changed | layer_flag::rebuild_all;
    display.palette_changed = 1;
    text_blink.changes |= blink_change::cursor;
    cgwin.window.flags |= cg_flag::glyph_written;
}

}  // namespace ovx
