// The renderer. Once a frame it rebuilds what has changed of the 8-bit text and graphics layers, and sends the
// changed lines through the host palette to the display.
#pragma once

#include <cstdint>

namespace ovx {

namespace blink_change {
inline constexpr uint8_t cursor = 0x01;
inline constexpr uint8_t attribute = 0x02;
}  // namespace blink_change

struct TextBlinkState {
    uint8_t tick;  // frames into the phase
    uint8_t phase;
    uint8_t changes;  // `blink_change`, not yet acted on
    uint8_t has_user_glyphs;
    uint8_t spare1;
    uint8_t cursor_visible;
    uint8_t cursor_drawn;  // at `cursor_cell`
    uint8_t has_blinking_cells;
    uint8_t blinking_visible;
    uint8_t spare2;
    uint16_t cursor_cell;
};
static_assert(sizeof(TextBlinkState) == 12);

inline bool is_valid(const TextBlinkState&) { return true; }

inline TextBlinkState text_blink;

// At start-up.
void screen_init_geometry();
void screen_init_textram();
void screen_build_expand_tables();

// Once a frame, drawn or not.
void screen_update();

// Makes the next drawn frame rebuild everything from the machine's state, as is needed after that state was loaded.
void screen_force_rebuild();

// Draws the layers as they stand, with freshly made colours. Returns the `redraw` bits for the next frame.
uint8_t screen_redraw_all();

void screen_clear_layers();

}  // namespace ovx
