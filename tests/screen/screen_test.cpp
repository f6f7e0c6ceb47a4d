// What the screen shows, for pictures that can be worked out by hand.
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "machine/devices/display.h"
#include "machine/devices/gdc_palette.h"
#include "machine/font_memory.h"
#include "pccore/pccore.h"
#include "screen/palette.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

// Pixels are written as letters: '.' for black, the initial of a pure colour, and '?' for any other.
char letter_of(uint16_t pixel) {
    constexpr uint16_t colours[] = {0x0000, 0x001F, 0xF800, 0xF81F, 0x07E0, 0x07FF, 0xFFE0, 0xFFFF};
    return ".BRMGCYW?"[std::ranges::find(colours, pixel) - colours];
}

std::string across(int x, int y, size_t count) {
    std::string letters;
    while (letters.size() < count) letters += letter_of(headless.pixel(x++, y));
    return letters;
}

std::string down(int x, int y, size_t count) {
    std::string letters;
    while (letters.size() < count) letters += letter_of(headless.pixel(x, y++));
    return letters;
}

constexpr uint8_t blue = 0x21, red = 0x41, green = 0x81, white = 0xE1;  // visible
constexpr uint8_t blink = 0x02, reverse = 0x04, underline = 0x08, bit4 = 0x10;

void put_cell(uint32_t cell, uint16_t code, uint8_t attribute) {
    mem_write16(address::text_vram + 2 * cell, code);
    mem_write8(address::text_attributes + 2 * cell, attribute);
}

void fill_glyph(uint32_t offset, uint8_t bits, int lines = 16) { std::fill_n(&font_memory[offset], lines, bits); }

// ---- Text

// Each glyph is one byte repeated, except for 'T', which has ink only on its lines 0 and 2.
void start_text() {
    std::ranges::fill(font_memory, 0);
    fill_glyph(0x80410, 0xC1);  // 'A'
    fill_glyph(0x81410, 0x0F);
    fill_glyph(0x82410, 0x18, 8);
    fill_glyph(0x82418, 0xF0, 8);
    for (const uint32_t row : {0x09, 0x10, 0x56}) {
        fill_glyph(0x21000 + 16 * row, 0x80);
        fill_glyph(0x21800 + 16 * row, 0x03);
    }
    for (const uint32_t glyph : {0x80540, 0x82540}) font_memory[glyph] = font_memory[glyph + 2] = 0xFF;
    text_gdc.start();
}

TEST(TextScreen, ShowsCharactersWithTheirAttributes) {
    // clang-format off
    const struct {
        const char* name;
        Bytes modes;
        std::vector<std::pair<uint16_t, uint8_t>> cells;
        std::string last_line;
    } cases[] = {
        {"colours",        {},     {{'A', red}, {'A', green | reverse}},       "RR.....R..GGGGG."},
        {"hidden",         {},     {{'A', red - 1}, {'A', red - 1 + reverse}}, "........RRRRRRRR"},
        {"underline",      {},     {{' ', red | underline}, {' ', blue}},      "....RRRRBBBB...."},
        {"vertical line",  {},     {{'A', red | bit4}},                        "RR..R..R........"},
        {"blocks",         {0x01}, {{'A', red | bit4}, {'A', red}},            "....RRRRRR.....R"},
        {"8-line font",    {0x06, 0x01}, {{'A', red}, {'A', red | bit4}},      "...RR...RRRR...."},
        {"kanji",          {},     {{0x2110, red}, {'A', blue}, {'A', green}}, "R.............BBGG.....G"},
        {"half-width",     {},     {{0x2109, red}, {'A', blue}},               "R.......BB.....B"},
        {"user-defined",   {},     {{0x2156, red}, {0x2156, red}, {0x2156, red}, {' ', red}},
                                                                               "R.............RRR..............."},
        {"dot access",     {0x0B}, {{0x2141, red}},                            "RR.....R........"},
        {"40 columns",     {0x05}, {{'A', red}, {'A', blue}, {'A', green}},    "RRRR..........RRGGGG"},
        {"40, with lines", {0x05}, {{' ', red | bit4}, {}, {' ', green | underline}, {}, {' ', blue}},
                                                                               "....R.......R.......GGGGGGGGGGGGBBBB."},
    };
    // clang-format on
    for (const auto& c : cases) {
        const TestMachine machine;
        start_text();
        for (const uint8_t mode : c.modes) ioport_out8(0x68, mode);
        for (size_t i = 0; i < c.cells.size(); ++i) put_cell(80 + i, c.cells[i].first, c.cells[i].second);
        draw_screen();
        EXPECT_EQ(across(0, 31, c.last_line.size()), c.last_line) << c.name;
    }
}

// A character cut by the end of its row does not take the first cell of the next.
TEST(TextScreen, EndsEachRowWithItsOwnCells) {
    const TestMachine machine;
    start_text();
    put_cell(79, 0x2110, red);
    put_cell(80, 'A', blue);
    draw_screen();
    EXPECT_EQ(across(632, 15, 8) + across(0, 31, 8), "R.......BB.....B");
}

TEST(TextScreen, ShapesAndScrollsItsRows) {
    // The first four rows start with a blue, a red, a green and a white 'T'.
    // clang-format off
    const struct {
        const char* name;
        uint8_t row_lines;
        Bytes crtc;  // PL, BL, CL, SSL, SUR, SDR
        std::string column;
    } cases[] = {
        {"plain",               4, {0, 3, 16, 0, 0, 0},  "B.B.R.R.G.G.W.W."},
        {"two blank lines",     6, {30, 3, 16, 0, 0, 0}, "..B.B...R.R...G."},
        {"from glyph line 2",   3, {2, 6, 16, 0, 0, 0},  "B..R..G..W.."},
        {"two glyph lines",     4, {0, 3, 2, 0, 0, 0},   "B...R...G...W..."},
        {"all scrolled",        4, {0, 3, 16, 1, 0, 31}, ".B.R.R.G.G.W.W."},
        {"second row scrolled", 4, {0, 3, 16, 1, 31, 0}, "B.B..R.GG.G.W.W."},
    };
    // clang-format on
    for (const auto& c : cases) {
        const TestMachine machine;
        start_text();
        for (uint32_t row = 0; const uint8_t colour : {blue, red, green, white}) put_cell(80 * row++, 'T', colour);
        text_gdc.send(0x4B, {low_byte(c.row_lines - 1)});
        for (size_t i = 0; i < c.crtc.size(); ++i) ioport_out8(0x70 + 2 * i, c.crtc[i]);
        draw_screen();
        EXPECT_EQ(down(0, 0, c.column.size()), c.column) << c.name;
    }
}

TEST(TextScreen, FollowsItsDisplayAreasAndStretchesTheSmallFont) {
    const TestMachine machine;
    start_text();
    put_cell(4094, 'T', red);
    put_cell(0, 'T', blue);
    put_cell(1000, 'T', green);
    text_gdc.set_area(0, 4094, 16);
    text_gdc.set_area(1, 1000, 0);
    ioport_out8(0x68, 0x06);
    draw_screen();
    EXPECT_EQ(across(7, 0, 1) + across(16, 0, 1), "RB");
    EXPECT_EQ(down(0, 0, 23), "RR..RR..........GG..GG.");
}

TEST(TextScreen, BlinksTheCursorAndTheText) {
    const TestMachine machine;
    start_text();
    put_cell(0, 'A', red | blink);
    put_cell(1, 0x2110, green);
    put_cell(2, 0x2110, green);
    text_gdc.send(0x49, {1, 0});
    text_gdc.send(0x4B, {0x8F, 0x40 | 2, 3 << 3});  // lines 2 and 3, in phases of two frames

    std::string text, cursor;
    for (int frame = 0; frame < 17; ++frame) {
        draw_screen();
        text += across(0, 0, 1);
        cursor += across(9, 2, 1);
    }
    EXPECT_EQ(text, ".RRRRRR..RRRRRR..");
    EXPECT_EQ(cursor, ".GG..GG..GG..GG..");

    text_gdc.send(0x4B, {0x8F, 0x60 | 2, 3 << 3});  // steady
    draw_screen();
    EXPECT_EQ(down(9, 0, 5), "..GG.");
    EXPECT_EQ(across(8, 3, 17), ".GGGGGGGGGGGGG...");
}

// None of these changes touches text VRAM, and a steady cursor gives no blink that would redraw it later.
TEST(TextScreen, RedrawsAtOnceWhenTheCursorPitchOrColumnsChange) {
    const TestMachine machine;
    start_text();
    put_cell(1, ' ', green);
    put_cell(40, 'T', blue);
    put_cell(80, 'T', red);
    text_gdc.send(0x49, {1, 0});
    text_gdc.send(0x4B, {0x8F, 0x20 | 2, 3 << 3});
    draw_screen();
    EXPECT_EQ(down(8, 0, 5) + across(0, 16, 1), "..GG.R");

    text_gdc.send(0x4B, {0x8F, 0x20 | 0, 1 << 3});
    text_gdc.send(0x47, {40});
    draw_screen();
    EXPECT_EQ(down(8, 0, 5) + across(0, 16, 1), "GG...B");

    ioport_out8(0x68, 0x05);  // 40 columns, which pass over the cursor's cell
    draw_screen();
    EXPECT_EQ(down(8, 0, 5) + across(0, 16, 17), ".....BBBBBBBBBBBBBBBB.");
}

// ---- Graphics

// Line n of graphics VRAM starts with eight pixels of colour n + 1.
void start_graphics() {
    for (uint32_t line = 0; line < 7; ++line) {
        for (uint32_t plane = 0; plane < 3; ++plane) {
            mem_write8(address::planes[plane] + 80 * line, (line + 1) >> plane & 1 ? 0xFF : 0);
        }
    }
    graphics_gdc.start();
}

TEST(GraphicsScreen, FollowsTheSlavesParameters) {
    const struct {
        const char* name;
        void (*set_up)();
        std::string column;
    } cases[] = {
        {"plain", [] {}, "BRMGCYW."},
        {"lines twice", [] { graphics_gdc.send(0x4B, {1}); }, "BBRRMMGG"},
        {"double pitch", [] { graphics_gdc.send(0x47, {80}); }, "BMCW...."},
        {"pitch in bytes",
         [] {
             out_each(0x6A, {0x83, 0x85});
         },
         "B.R.M.G."},
        {"wrapped", [] { graphics_gdc.set_area(0, 0x4000 - 80, 0); }, "..BRMGCY"},
        {"areas", [] { graphics_gdc.set_area(0, 120, 2), graphics_gdc.set_area(1, 40, 1); }, "GCRBRMGC"},
        {"two areas only",
         [] { settings.upd72020 = true, graphics_gdc.set_area(0, 120, 2), graphics_gdc.set_area(1, 40, 1); },
         "GCRGCRGC"},
        {"starts lower",
         [] {
             graphics_gdc.send(0x0F, {0x06, 0x26, 0x03, 0x11, 0x83, 0x07, 0x90, 0x71});
         },
         "...BRMGC"},
        {"digital palette", [] { out_each(0xAA, {0x70}), out_each(0xAE, {0x02}); }, "WRMR.YW."},
        {"other bank", [] { ioport_out8(0xA4, 1); }, "........"},
        {"display off", [] { ioport_out8(0x68, 0x0E); }, "........"},
    };
    for (const auto& c : cases) {
        const TestMachine machine;
        select_400_lines();
        start_graphics();
        draw_screen();
        c.set_up();
        draw_screen();
        EXPECT_EQ(down(0, 0, 8), c.column) << c.name;
    }
}

// The display turned on its side or not, and its first pixel at an odd address or not.
struct DisplayLayout {
    bool rotated, odd_address;
};

constexpr DisplayLayout every_layout[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// What palette entry 0-15 shows after `start_ramp_graphics`: red rising and green falling, at a little blue.
constexpr uint16_t ramp_colour(uint32_t entry) { return (17 * entry / 8) << 11 | (17 * (15 - entry) / 4) << 5 | 17; }

// 400 lines of 16-colour graphics on a display of that layout, in the colours of `ramp_colour`.
void start_ramp_graphics(const DisplayLayout& layout) {
    headless.rotated = layout.rotated;
    headless.odd_address = layout.odd_address;
    select_400_lines();
    select_16_colours();
    graphics_gdc.start();
    for (uint8_t entry = 0; entry < 16; ++entry) set_analog_colour(entry, entry, 0xF0 | (15 - entry), 8);
}

TEST(GraphicsScreen, Shows16ColoursUnderTextInEveryLayout) {
    for (const auto& layout : every_layout) {
        const TestMachine machine;
        start_ramp_graphics(layout);
        start_text();

        // The last sixteen pixels of the screen count from 0 to 15, and the last of them lies under text.
        for (uint32_t plane = 0; const uint16_t bits : {0x5555, 0x3333, 0x0F0F, 0xFF00}) {
            mem_write16(address::planes[plane++] + 31998, bits);
        }
        fill_glyph(0x80420, 0x01);
        put_cell(1999, 'B', green);
        draw_screen();
        for (int i = 0; i < 15; ++i) EXPECT_EQ(headless.pixel(624 + i, 399), ramp_colour(i));
        EXPECT_EQ(across(639, 399, 1), "G");
        EXPECT_EQ(headless.pixel(0, 400), 0);
    }
}

// Graphics without text, which the display may take two pixels at a time: along a line, or on the turned screen
// down two lines. Each pixel is checked against its planes, after a whole frame and after changes that touch a line
// without the one it shares its stores with.
TEST(GraphicsScreen, ShowsEveryPixelOfGraphicsAloneInEveryLayout) {
    const auto index_at = [](int x, int y) {
        const uint32_t byte = y * 80 + x / 8;
        uint32_t index = 0;
        for (uint32_t plane = 0; plane < 4; ++plane) {
            index |= (mem_read8(address::planes[plane] + byte) >> (7 - x % 8) & 1) << plane;
        }
        return index;
    };
    for (const auto& layout : every_layout) {
        const TestMachine machine;
        start_ramp_graphics(layout);
        std::mt19937 random(7);
        for (const uint32_t plane : address::planes) {
            for (uint32_t byte = 0; byte < address::plane_size; ++byte) mem_write8(plane + byte, low_byte(random()));
        }
        const auto changes = [&](int first_line, int lines_apart) {
            for (int y = first_line; y < 400; y += lines_apart) {
                mem_write8(address::planes[y % 4] + y * 80 + y % 80, low_byte(random()));
            }
        };
        for (const auto& change : std::initializer_list<std::function<void()>>{
                 [] {}, [&] { changes(0, 2); }, [&] { changes(1, 2); }, [&] { changes(5, 3); }}) {
            change();
            draw_screen();
            int wrong = 0;
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 640; ++x) wrong += headless.pixel(x, y) != ramp_colour(index_at(x, y));
            }
            EXPECT_EQ(wrong, 0) << "rotated " << layout.rotated << ", odd address " << layout.odd_address;
        }
    }
}

TEST(GraphicsScreen, FillsTheOddLinesOf200) {
    // Letters for lines 0-5 of one column, in which a white 'T' has its ink on lines 0 and 2, or one line lower.
    const struct {
        bool khz15, skipline, text, graphics;
        std::string column;
    } cases[] = {
        {false, false, false, true, "B.R.M."}, {false, false, true, true, "BWRWM."},
        {false, false, true, false, ".W.W.."}, {false, true, false, true, "B?R?M?"},
        {false, true, true, true, "BWRWM?"},   {true, false, false, true, "BBRRMM"},
        {true, false, true, true, "BBWWMM"},   {true, false, true, false, "..WW.."},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.dip_switches[0] |= c.khz15;
        chosen.skipline = c.skipline;
        const TestMachine machine(chosen);
        if (c.text) start_text();
        if (c.graphics) start_graphics();
        put_cell(0, 'T', white);
        ioport_out8(0x70, 31);
        if (c.khz15) ioport_out8(0x68, 0x09);  // 200 lines, of which a 15 kHz monitor still shows every one
        draw_screen();
        EXPECT_EQ(down(0, 0, 6), c.column);
        if (c.skipline) {
            EXPECT_EQ(headless.pixel(0, 5), 0x4008);  // magenta at 64 of 255
        }
    }
}

TEST(GraphicsScreen, BlanksTheWholeOfA15KhzScreen) {
    EmulatorSettings chosen;
    chosen.dip_switches[0] |= 1;
    const TestMachine machine(chosen);
    std::ranges::fill(headless.screen, 0xFFFF);
    draw_screen();
    EXPECT_EQ(down(0, 398, 4), "..WW");
}

TEST(GraphicsScreen, TakesTheColoursOfTheTextInMonochrome) {
    const TestMachine machine;
    select_400_lines();
    start_text();
    start_graphics();
    mem_write16(address::plane_g + 3 * 80, 0xC003);
    put_cell(0, ' ', red);
    put_cell(1, ' ', blue);
    ioport_out8(0x68, 0x03);
    draw_screen();
    EXPECT_EQ(down(7, 0, 8), "...RRRR.");
    EXPECT_EQ(across(4, 3, 8), "..RRBB..");

    put_cell(0, ' ', white);
    draw_screen();
    EXPECT_EQ(across(4, 3, 8), "..WWBB..");

    // An attribute changes while the other bank is shown.
    ioport_out8(0xA4, 1);
    put_cell(0, ' ', green);
    draw_screen();
    ioport_out8(0xA4, 0);
    draw_screen();
    EXPECT_EQ(across(4, 3, 8), "..GGBB..");

    ioport_out8(0x68, 0x05);  // 40 columns
    ioport_out8(0xAA, 0x40);  // colour 1 is lit, and colour 5 is not
    draw_screen();
    EXPECT_EQ(down(7, 0, 8), "G..G.GG.");
    EXPECT_EQ(across(4, 3, 8), "..GGGG..");

    text_gdc.stop();
    draw_screen();
    EXPECT_EQ(down(7, 0, 8), "........");
}

// As in colour mode, the first line of the area is the first shown, even where the text began higher up.
TEST(GraphicsScreen, StartsMonochromeGraphicsAtTheirOwnTop) {
    const TestMachine machine;
    select_400_lines();
    start_text();
    start_graphics();
    put_cell(0, ' ', white);
    ioport_out8(0x68, 0x03);
    graphics_gdc.send(0x0F, {0x06, 0x26, 0x03, 0x11, 0x83, 0x07, 0x90, 0x71});  // three lines lower
    draw_screen();
    EXPECT_EQ(down(0, 0, 11), "......WWWW.");  // colours 1-3 have no green, and are not lit
}

TEST(LcdMode, MapsColoursOntoTheGradient) {
    const auto grey = [](uint32_t step) { return hostdisplay_rgb_to_565(255 * step / 14 * 0x010101); };
    EmulatorSettings chosen;
    chosen.lcd_mode = lcd_mode::on;
    const TestMachine machine(chosen);
    select_400_lines();
    start_graphics();
    draw_screen();
    for (int line = 0; line < 7; ++line) EXPECT_EQ(headless.pixel(0, line), grey(2 * (line + 1)));

    select_16_colours();
    set_analog_colour(1, 4, 10, 3);
    set_analog_colour(2, 11, 0, 0);
    draw_screen();
    EXPECT_EQ(headless.pixel(0, 0), grey(11));
    EXPECT_EQ(headless.pixel(0, 1), grey(4));

    settings.lcd_mode |= lcd_mode::reversed;
    palette_init_lcd();
    screen_redraw_all();
    EXPECT_EQ(headless.pixel(0, 0), grey(3));
}

// ---- Raster palettes

// Runs a drawn frame without the CPU, in which the palette changes after so many lines.
void run_frame_changing_at(TestMachine& machine, int line, const std::function<void()>& change) {
    frame_draw = true;
    palette_begin_frame();
    event_set(EventId::frame, gdc.timing.display_clocks, pccore_vsync_start, From::now);
    const int32_t before = line * gdc.timing.line_clocks + 10;
    machine.pass_clocks(before);
    change();
    machine.pass_clocks(gdc.timing.display_clocks + gdc.timing.blank_clocks - before);
}

// The same, in which colour 0 turns red.
void run_frame_with_change_at(TestMachine& machine, int line) {
    run_frame_changing_at(machine, line, [] { set_analog_colour(0, 15, 0, 0); });
}

// Raster palettes on, and the picture drawn at the end of the frame, where the bands are laid.
EmulatorSettings with_raster_palette(bool enabled = true) {
    EmulatorSettings chosen;
    chosen.raster_palette = enabled;
    chosen.draw_at_vsync = false;
    return chosen;
}

TEST(RasterPalette, DrawsInBandsAndSettlesInTheNextFrame) {
    // With the default timing, a change takes effect about six lines further down.
    const struct {
        bool enabled;
        int line, first_red_line;
    } cases[] = {{true, 100, 106}, {true, 398, 400}, {true, 410, 400}, {false, 100, 0}};
    for (const auto& c : cases) {
        TestMachine machine(with_raster_palette(c.enabled));
        machine.load(Bytes{0xF4});
        select_400_lines();
        select_16_colours();
        graphics_gdc.start();
        run_frame_with_change_at(machine, c.line);
        EXPECT_EQ(down(0, 0, 400), std::string(c.first_red_line, '.') + std::string(400 - c.first_red_line, 'R'));

        machine.run_frames(1, true);
        EXPECT_EQ(down(0, 0, 400), std::string(400, 'R')) << c.line;
    }
}

// Monochrome graphics show the colours of the text, which no analog palette changes.
TEST(RasterPalette, LeavesMonochromeGraphicsInTheTextColours) {
    TestMachine machine(with_raster_palette());
    machine.load(Bytes{0xF4});
    select_400_lines();
    select_16_colours();
    start_text();
    graphics_gdc.start();
    for (uint32_t row = 0; row < 25; ++row) put_cell(80 * row, ' ', red);
    for (uint32_t line = 0; line < 400; ++line) mem_write8(address::plane_b + 80 * line, 0x80);
    set_analog_colour(1, 0, 15, 0);  // lit
    ioport_out8(0x68, 0x03);
    machine.run_frames(1, true);
    ASSERT_EQ(down(0, 0, 400), std::string(400, 'R'));

    run_frame_with_change_at(machine, 100);
    EXPECT_EQ(down(0, 0, 400), std::string(400, 'R'));
}

// A frame with more changes than the log holds is drawn whole, in its last colours.
TEST(RasterPalette, DrawsAFrameThatFilledTheLogInOneBand) {
    TestMachine machine(with_raster_palette());
    machine.load(Bytes{0xF4});
    select_400_lines();
    select_16_colours();
    graphics_gdc.start();
    machine.run_frames(1, true);

    run_frame_changing_at(machine, 100, [] {
        for (int i = 0; i < 1100; ++i) set_analog_colour(1, 0, low_byte(i % 16), 0);
        set_analog_colour(0, 15, 0, 0);
    });
    EXPECT_EQ(down(0, 0, 400), std::string(400, 'R'));
    EXPECT_EQ(screen_redraw_request, 0);
}

TEST(RasterPalette, SettlesAfterTheDefaultsWereLoadedPastTheLog) {
    EmulatorSettings chosen;
    chosen.raster_palette = true;
    TestMachine machine(chosen);
    machine.load(Bytes{0xF4});
    select_400_lines();
    select_16_colours();
    graphics_gdc.start();
    set_analog_colour(0, 15, 0, 0);
    machine.run_frames(1, true);
    ASSERT_EQ(down(0, 0, 400), std::string(400, 'R'));

    palette_begin_frame();
    gdc_default_palettes();
    draw_screen();
    machine.run_frames(1, true);
    EXPECT_EQ(down(0, 0, 400), std::string(400, '.'));
}

}  // namespace
}  // namespace ovx
