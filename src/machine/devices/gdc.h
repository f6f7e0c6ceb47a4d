// The two uPD7220 graphic display controllers and the mode flip-flops around them. The master (ports 60h, 62h) scans
// the text and sets the timing of the frame; the slave (A0h, A2h) scans the graphics and draws figures.
//
//   status  -x------ horizontal blank    --x----- vertical sync    ----x--- drawing
//           -----x-- FIFO empty          ------x- FIFO full        -------x data ready
//
// A command's parameters are simply stored, each command's in a place of its own, and whoever needs them reads them
// there. Reading video memory (RDAT), DMA and the light pen are not modelled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "machine/devices/display.h"

namespace ovx {

namespace gdc_port {
inline constexpr uint16_t master = 0x60;
inline constexpr uint16_t mode2 = 0x6A;
inline constexpr uint16_t slave = 0xA0;
inline constexpr uint16_t access_bank = 0xA6;
}  // namespace gdc_port

// Two parameter bytes, the low one first, at any alignment.
class GdcWord {
public:
    GdcWord() = default;
    constexpr GdcWord(uint16_t word) : low_(low_byte(word)), high_(high_byte(word)) {}
    constexpr operator uint16_t() const { return make_word(low_, high_); }

private:
    uint8_t low_, high_;
};

// SYNC: the shape of a line, in characters, and of a frame, in lines.
struct GdcSync {
    static constexpr uint8_t draws_in_blanking = 0x10;  // in p[0]

    std::array<uint8_t, 8> p;

    uint32_t active_words() const { return p[1] + 2U; }
    uint32_t horizontal_sync() const { return p[2] & 0x1FU; }
    uint32_t vertical_sync() const { return make_word(p[2], p[3]) >> 5 & 0x1FU; }
    uint32_t horizontal_porches() const { return (p[3] >> 2) + (p[4] & 0x3FU); }
    uint32_t vertical_front_porch() const { return p[5] & 0x3FU; }
    uint32_t active_lines() const { return ((make_word(p[6], p[7]) - 1U) & 0x3FF) + 1; }
    uint32_t vertical_back_porch() const { return p[7] >> 2; }
};

// CSRFORM: the height of a row, and the cursor in it.
struct GdcCursorForm {
    static constexpr uint8_t cursor_on = 0x80;  // in p[0]
    static constexpr uint8_t steady = 0x20;     // in p[1]

    std::array<uint8_t, 3> p;

    int last_row_line() const { return p[0] & 0x1F; }
    int cursor_top() const { return p[1] & 0x1F; }
    int cursor_bottom() const { return p[2] >> 3; }
    int blink_frames() const { return ((p[2] & 7) << 3 | p[1] >> 5) & 0x3E; }
};

// One of the four stripes into which the parameter RAM divides the screen.
struct GdcArea {
    uint32_t start;  // word address
    int lines;
};

namespace gdc_figure {
inline constexpr uint8_t direction = 0x07;  // an octant, anticlockwise from straight down
inline constexpr uint8_t line = 0x08;
inline constexpr uint8_t character = 0x10;
inline constexpr uint8_t arc = 0x20;
inline constexpr uint8_t rectangle = 0x40;
inline constexpr uint8_t slanted = 0x80;
}  // namespace gdc_figure

// The transfer type in bits 3-4 of WDAT and RDAT.
enum class GdcTransfer : uint8_t { word, none, low_byte, high_byte };
constexpr GdcTransfer gdc_transfer_of(uint8_t command) { return static_cast<GdcTransfer>(command >> 3 & 3); }

inline constexpr uint32_t gdc_count_bits = 0x3FFF;  // of a figure's counts, and of a word address

// FIGS: the figure to draw. What the five counts mean depends on its type.
struct GdcFigure {
    uint8_t type;
    GdcWord dc, d, d2, d1, dm;
};

struct GdcParameters {
    static constexpr size_t pattern_start = 8;  // the slave draws with the upper half of `pram`

    GdcSync sync;
    uint8_t zoom;
    GdcCursorForm cursor_form;
    std::array<uint8_t, 16> pram;
    uint8_t pitch;
    std::array<uint8_t, 3> light_pen;
    GdcFigure figure;
    GdcWord cursor;       // CSRW: the low bits of the word address
    uint8_t cursor_high;  // its bits 16 and 17, and the dot in the high nibble
    GdcWord mask;
    std::array<uint8_t, 5> cursor_readback;
    uint8_t data_mode;  // the last data command; bits 0-1 are a `DrawMode`
    std::array<uint8_t, 2> data;

    GdcArea area(uint32_t index) const {
        const auto bits = load_le<uint32_t>(&pram[4 * index]);
        return {bits & gdc_count_bits, static_cast<int>(bits >> 20 & 0x3FF)};
    }

    // The cursor in the form that the drawing procedures take.
    uint32_t ead() const { return cursor | uint32_t{cursor_high} << 16; }
    void set_ead(uint32_t address) {
        cursor = static_cast<uint16_t>(address);
        cursor_high = low_byte(address >> 16);
    }
};
static_assert(sizeof(GdcParameters) == 56);

struct GdcChip : GdcParameters {
    std::array<uint8_t, 200> spare1;
    std::array<uint16_t, 32> fifo;  // parameter bytes, and commands with bit 8 set
    uint16_t fifo_count;
    uint8_t position;  // the parameter byte that is written or read back next
    uint8_t writes_left;
    uint8_t reads_left;
    uint8_t command;
    uint8_t awaits_data;
    uint8_t spare2;
};
static_assert(sizeof(GdcChip) == 328);

inline bool is_valid(const GdcChip& c) {
    // Reads and writes move the same position.
    return c.fifo_count <= c.fifo.size() && size_t{c.position} + c.writes_left + c.reads_left <= sizeof(GdcParameters);
}

// Mode flip-flop 1 (port 68h).
namespace mode1 {
inline constexpr uint8_t simple_graphics = 0x01;  // attribute bit 4 selects block graphics, not a vertical line
inline constexpr uint8_t monochrome = 0x02;
inline constexpr uint8_t columns40 = 0x04;
inline constexpr uint8_t font16 = 0x08;
inline constexpr uint8_t lines200 = 0x10;  // odd lines show no graphics
inline constexpr uint8_t dot_access = 0x20;
inline constexpr uint8_t switches_writable = 0x40;
inline constexpr uint8_t display_on = 0x80;
}  // namespace mode1

// Mode flip-flop 2 (port 6Ah).
namespace mode2 {
inline constexpr uint8_t colours16 = 0x01;
inline constexpr uint8_t egc = 0x04;
inline constexpr uint8_t egc_unlocked = 0x08;
}  // namespace mode2

namespace gdc_clock {
inline constexpr uint8_t first = 0x01;
inline constexpr uint8_t second = 0x02;
inline constexpr uint8_t both = first | second;
inline constexpr uint8_t fast = 0x80;  // the renderer has seen both set: the slave's pitch counts bytes
}  // namespace gdc_clock

namespace monitor_flag {
inline constexpr uint8_t short_glyphs = 0x01;  // port 6Eh: the 8-line font is not stretched
inline constexpr uint8_t khz15 = 0x02;
}  // namespace monitor_flag

namespace board_flag {
inline constexpr uint8_t plasma_text = 0x01;
inline constexpr uint8_t colours16 = 0x02;  // the 16-colour board is fitted
inline constexpr uint8_t plasma = 0x04;
}  // namespace board_flag

namespace gdc_status {
inline constexpr uint8_t data_ready = 0x01;
inline constexpr uint8_t fifo_full = 0x02;
inline constexpr uint8_t fifo_empty = 0x04;
inline constexpr uint8_t drawing = 0x08;
inline constexpr uint8_t vsync = 0x20;
inline constexpr uint8_t hblank = 0x40;
inline constexpr uint8_t light_pen = 0x80;
}  // namespace gdc_status

// Register r holds colour r in its high nibble and colour r + 4 in its low one: green, red, blue from bit 2 down.
using DigitalPalette = std::array<uint8_t, 4>;

// Each of the 16 entries is blue, green, red and a spare byte; the low nibbles count.
using AnalogPalette = std::array<std::array<uint8_t, 4>, 16>;

// Periods in CPU clocks.
struct GdcTiming {
    int32_t display_clocks;
    int32_t blank_clocks;
    int32_t line_clocks;
    int32_t line_display_clocks;
    uint32_t line_hz;
    uint32_t frame_decihertz;
};

enum class Gdc : uint8_t { master, slave };

struct GdcState {
    GdcChip master, slave;
    uint8_t mode1;
    uint8_t mode2;
    uint8_t clock_flags;
    uint8_t monitor_flags;
    uint8_t spare1;
    uint8_t drawing;  // 0 or `gdc_status::drawing`
    uint8_t vsync;    // 0 or `gdc_status::vsync`
    uint8_t vsync_irq_armed;
    uint8_t board_flags;
    uint8_t kanji_mask;  // of a cell's high byte: 0 while dot access keeps the character generator from the display
    std::array<uint8_t, 2> spare2;
    uint32_t analog_mode;
    uint32_t analog_index;
    DigitalPalette digital_palette;
    AnalogPalette analog_palette;
    GdcTiming timing;

    GdcChip& operator[](Gdc which) { return which == Gdc::master ? master : slave; }
};
static_assert(sizeof(GdcState) == 768);

inline bool is_valid(const GdcState& g) {
    const auto is_period = [](int32_t clocks) { return clocks > 0 && clocks <= 0x400000; };
    return is_valid(g.master) && is_valid(g.slave) && g.analog_mode <= 1 && is_period(g.timing.display_clocks) &&
           is_period(g.timing.blank_clocks) && is_period(g.timing.line_clocks);
}

inline GdcState gdc;

void gdc_reset();
void gdc_bind();

// Everything as it suits the monitor that the DIP switches name, with both layers hidden.
void gdc_restore_defaults();

// Runs the queued commands.
void gdc_process_fifo(Gdc which);

// The same, and then abandons the last command's parameters and read-back.
void gdc_flush(Gdc which);

// The counts of the figure back to their defaults; its type stays.
void gdc_clear_draw_params(GdcChip& chip);

// Derives `gdc.timing` and the host's frame rate from the master's SYNC.
void gdc_update_timing();

// After a change to `mode1::dot_access` or to the setting `upd72020`.
void gdc_update_display_enable();

}  // namespace ovx
