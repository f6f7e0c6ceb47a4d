/*
 * Tests the drawing of the graphics GDC by sending it commands and then looking at the dots in
 * video memory. draw sends the pattern, the cursor, the figure and the command in that order, and
 * corner_like turns the memory into a picture for comparison. The total of dots in the plane shows
 * whether anything was drawn elsewhere. Further tests cover lines and arcs against geometry, the
 * drawing modes, the graphic chargers, the end of the plane and the time that drawing takes.
 */
#include "machine/devices/gdc_draw.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

using Picture = std::vector<std::string>;

constexpr uint8_t figd = 0x6C, gchrd = 0x68;

// A line has 80 bytes, and the highest bit of a byte is its leftmost dot.
bool dot_at(int x, int y, uint32_t plane = 0) { return vram_plane(0, plane)[y * 80 + x / 8] & 0x80 >> x % 8; }

// The top left corner of a plane, as large as another picture.
Picture corner_like(const Picture& model, uint32_t plane = 0) {
    Picture picture = model;
    for (size_t y = 0; y < picture.size(); ++y) {
        for (size_t x = 0; x < picture[y].size(); ++x) picture[y][x] = dot_at(x, y, plane) ? '#' : '.';
    }
    return picture;
}

int dots_in_plane() {
    int dots = 0;
    for (const uint8_t byte : guest_bytes(address::plane_b, address::plane_size)) dots += std::popcount(byte);
    return dots;
}

void set_cursor(int x, int y) {
    // The GDC addresses words of 16 dots, 40 to a line, with the blue plane from 0x4000. For x =
    // 50 and y = 1 the word is 0x402B, and the third byte is 20h: dot 2 in its upper half.
    const int word = 0x4000 + y * 40 + x / 16;
    graphics_gdc.send(0x49, {low_byte(word), high_byte(word), low_byte(x << 4)});
}

// The counts are DC, D, D2, D1 and DM, as far as they are given.
void set_figure(uint8_t type, const std::vector<int>& counts) {
    Bytes parameters = {type};
    for (const int count : counts) parameters.insert(parameters.end(), {low_byte(count), high_byte(count)});
    graphics_gdc.send(0x4C, parameters);
}

void draw(uint8_t command, int x, int y, uint8_t type, const std::vector<int>& counts, const Bytes& pattern) {
    graphics_gdc.send(0x78, pattern);
    set_cursor(x, y);
    set_figure(type, counts);
    // The command comes last because it starts the drawing with whatever the registers then hold.
    graphics_gdc.send(command);
}

TEST(GdcDrawing, DrawsFigures) {
    const Bytes solid = {0xFF, 0xFF}, flag = {0, 0, 0, 0, 0, 0x01, 0x03, 0x07};
    // clang-format off
    const struct {
        const char* name;
        uint8_t command, zoom;
        int x, y;
        uint8_t type;
        // DC is one less than the dots of a line, so 4 gives five. The pattern is used from its
        // lowest bit: 4Dh draws the dashed line #.##..#. from left to right. A zoom of 1 doubles
        // the dots in both directions.
        std::vector<int> counts;
        Bytes pattern;
        Picture expected;
    } cases[] = {
        {"dot", figd, 0, 1, 0, 0x08, {}, solid, {".#.", "..."}},
        {"line", figd, 0, 0, 0, 0x09, {4, 0, 0, 4}, solid, {"#.....", ".##...", "...##."}},
        {"dashed line", figd, 0, 0, 0, 0x09, {7, 0, 0, 0}, {0x4D, 0}, {"#.##..#.."}},
        {"line off the left edge", figd, 0, 1, 1, 0x0E, {5, 0, 0, 0}, solid, {"...", "##."}},
        {"rectangle", figd, 0, 0, 0, 0x40, {3, 2, 3}, solid, {"####.", "#..#.", "####."}},
        {"diamond", figd, 0, 0, 1, 0x41, {3, 1, 1}, solid, {".#.", "#.#", ".#."}},
        {"run", figd, 1, 0, 1, 0x12, {0, 3}, {0x35, 0}, {"..####.", "##..##."}},
        {"reversed run", figd, 0, 0, 0, 0x92, {0, 4}, {0, 0xB0}, {"#.##."}},
        {"character", gchrd, 0, 0, 2, 0x12, {2, 8}, flag, {"#...", "##..", "###."}},
        {"slanted character", gchrd, 0, 0, 2, 0x92, {2, 8}, flag, {"..#.", ".##.", "###."}},
        {"magnified character", gchrd, 1, 0, 0, 0x10, {1, 3}, flag, {"####", "####", "####", "####", "##..", "##.."}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const TestMachine machine;
        graphics_gdc.send(0x46, {c.zoom});
        draw(c.command, c.x, c.y, c.type, c.counts, c.pattern);
        EXPECT_EQ(corner_like(c.expected), c.expected) << c.name;

        // The picture covers just a corner. Equal totals show that no dot fell outside it, such as
        // one from the line off the left edge turning up at the end of the row above.
        int expected_dots = 0;
        for (const std::string& row : c.expected) expected_dots += std::ranges::count(row, '#');
        EXPECT_EQ(dots_in_plane(), expected_dots) << c.name;
    }
}

TEST(GdcDrawing, LinesInEveryOctantKeepToTheIdealLine) {
    const TestMachine machine;
    constexpr int centre = 50;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const int dx = std::lround(37 * std::cos(degrees * M_PI / 180)),
                  dy = std::lround(37 * std::sin(degrees * M_PI / 180));
        std::ranges::fill(guest_bytes(address::plane_b, address::plane_size), 0);
        // The end point is given relative to the start, and the drawing function is called
        // directly, without the command port.
        gdc_draw_line(ead_of_plane(0) + ead_of_dot(centre, centre), gdc_vector_params(0, 0, dx, dy), 0xFFFF,
                      DrawMode::set);

        const int steps = std::max(std::abs(dx), std::abs(dy));
        // A line sets one dot for each step along its longer axis and one for the start. With this
        // total, finding each ideal dot below also proves that there are no others.
        EXPECT_EQ(dots_in_plane(), steps + 1);
        for (int i = 0; i <= steps; ++i) {
            // lround rounds halves away from zero. Rounding the offset rather than the sum keeps
            // opposite lines mirror images about the centre.
            EXPECT_TRUE(dot_at(centre + std::lround(1.0 * dx * i / steps), centre + std::lround(1.0 * dy * i / steps)))
                << degrees << " degrees, step " << i;
        }
    }
}

TEST(GdcDrawing, EightArcsMakeACircle) {
    const TestMachine machine;
    constexpr int centre = 150, radius = 100;
    // These are the starting points of the arcs as multiples of the radius from the centre, in the
    // order of the GDC's direction codes. Two arcs start at each of the four outermost points.
    const std::pair<int, int> starts[] = {{-1, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {1, 0}};
    for (uint8_t octant = 0; octant < 8; ++octant) {
        const auto [x, y] = starts[octant];
        draw(figd, centre + radius * x, centre + radius * y, 0x20 | octant, {radius, radius, 0, 0, 0}, {0xFF, 0xFF});
    }
    for (int y = 0; y < 2 * centre; ++y) {
        for (int x = 0; x < 2 * centre; ++x) {
            // An empty dot passes, so this says only that what was drawn is less than one dot off
            // the circle. The count below proves that enough was drawn.
            EXPECT_TRUE(!dot_at(x, y) || std::abs(std::hypot(x - centre, y - centre) - radius) < 1) << x << "," << y;
        }
    }
    // An eighth of the circle advances radius / sqrt(2), about 71 dots, along its longer axis.
    // Dots shared by neighbouring arcs count once, hence the tolerance.
    EXPECT_NEAR(dots_in_plane(), 8 * radius / std::sqrt(2), 8);
}

TEST(GdcDrawing, CombinesFiguresAndWordsWithThePlaneByItsMode) {
    const uint8_t results[] = {0xAA, 0x66, 0x44, 0xEE};  // of CCh with AAh: replace, complement, clear, set
    for (uint8_t mode = 0; mode < 4; ++mode) {
        const TestMachine machine;
        const auto plane = guest_bytes(address::plane_b, address::plane_size);
        std::ranges::fill(plane, 0xCC);
        graphics_gdc.send(0x20 | mode);
        // 55h used from its lowest bit gives AAh in memory, the operand of the results above.
        draw(figd, 0, 1, 0x09, {7, 0, 0, 0}, {0x55, 0x55});
        const uint8_t result = results[mode];
        EXPECT_EQ(plane[80], result);

        // Two words from the last of the plane, and then the high byte of the second word.
        graphics_gdc.send(0x4A, {0xFF, 0x00});
        // 0x7FFF is the last word of the plane. The second word wraps to the plane's beginning.
        graphics_gdc.send(0x49, {0xFF, 0x7F, 0});
        set_figure(0, {1});
        graphics_gdc.send(0x20 | mode, {0xAA, 0xAA});
        graphics_gdc.send(0x4A, {0xFF, 0xFF});
        set_cursor(16, 0);
        set_figure(0, {0});
        // This command writes the high byte alone. At word 1 it changes byte 3, while byte 2 keeps
        // its value, and a count of 0 stops it before byte 5.
        graphics_gdc.send(0x38 | mode, {0xAA});
        EXPECT_EQ((Bytes{plane[0x7FFE], plane[0x7FFF], plane[0], plane[1], plane[2], plane[3], plane[5]}),
                  (Bytes{result, 0xCC, result, 0xCC, 0xCC, result, 0xCC}));
    }
}

TEST(GdcDrawing, DrawsThroughTheGraphicChargers) {
    // The two dots, at x = 7 and 8, lie on both sides of a byte boundary.
    const Picture none = {"................."}, dots = {".......##........"}, word = {"################."};
    const struct {
        GraphicCharger chip;
        uint8_t grcg_mode;
        Picture blue, green;
    } cases[] = {
        {GraphicCharger::grcg, 0xC0, dots, none},
        {GraphicCharger::grcg_plus, 0xC0, none, dots},
        {GraphicCharger::grcg_plus, 0x80, none, word},
        {GraphicCharger::egc, 0x80, dots, dots},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.graphic_charger = c.chip;
        const TestMachine machine(chosen);
        egc_on();
        // Raster code FCh is source OR destination, so the EGC puts the dots in both planes that
        // are looked at.
        ioport_out16(egc_port::operation, 0x0CFC);
        // The tile is set for plane 2 alone. Through the charger the dots therefore appear in
        // green, and mode 80h writes the full word of 16 dots instead of single ones.
        grcg_on(c.grcg_mode, {0, 0, 0xFF, 0});
        draw(figd, 7, 0, 0x09, {1, 0, 0, 0}, {0xFF, 0xFF});
        EXPECT_EQ(corner_like(none, 0), c.blue);
        EXPECT_EQ(corner_like(none, 2), c.green);
    }
}

TEST(GdcDrawing, StaysInsideThePlane) {
    const TestMachine machine;
    draw(figd, 0, 408, 0x09, {0x3FFF, 0, 0, 0}, {0xFF, 0xFF});
    EXPECT_EQ(dots_in_plane(), 640 + 384);
    EXPECT_EQ(vram_plane(0, 1)[0], 0);
}

TEST(GdcDrawing, IsBusyForAsLongAsTheDotsTake) {
    const auto busy = [] { return (ioport_in8(0xA0) & gdc_status::drawing) != 0; };
    EmulatorSettings chosen;
    chosen.clock_multiple = 32;
    TestMachine machine(chosen);

    // At 720 ns for a dot, each line takes 7.2 ms.
    for (int i = 0; i < 2; ++i) draw(figd, 0, 0, 0x09, {9999, 0, 0, 0}, {0xFF, 0xFF});
    // The second line is added to the time of the first, so both end after 14.4 ms, between the
    // two checks.
    machine.pass_ms(14);
    EXPECT_TRUE(busy());
    machine.pass_ms(1);
    EXPECT_FALSE(busy());

    // 768 by 768 dots at 720 ns take about 424.7 ms.
    draw(gchrd, 0, 0, 0x10, {767, 768}, Bytes(8, 0xFF));
    machine.pass_ms(424);
    EXPECT_TRUE(busy());
    machine.pass_ms(1);
    EXPECT_FALSE(busy());

    // More clocks than the scheduler can count.
    for (int i = 0; i < 3; ++i) gdc_charge_dots(768 * 768 * 256);
    machine.pass_ms(5000);
    EXPECT_TRUE(busy());
}

// As for the processor, the charger writes only the planes whose bits in its mode are clear.
TEST(GdcDrawing, LeavesThePlanesThatTheChargerLeavesOut) {
    EmulatorSettings chosen;
    chosen.graphic_charger = GraphicCharger::grcg_plus;
    const TestMachine machine(chosen);
    const auto plane = [](uint32_t index) { return vram_plane(0, index)[80]; };
    for (const uint8_t mode : {0xC5, 0x85}) {  // blue and green left out; by the dot, by the word
        // A value other than zero makes a plane that was left alone differ from one that was
        // cleared.
        std::ranges::fill(guest_bytes(address::plane_b, address::plane_size), 0x11);
        std::ranges::fill(guest_bytes(address::plane_g, address::plane_size), 0x11);
        grcg_on(mode, {0xFF, 0xFF, 0xFF, 0xFF});
        // The dot at x = 0, y = 1 is the top bit of byte 80. Mode C5h sets just this bit in red,
        // and mode 85h fills the whole byte.
        draw(figd, 0, 1, 0x08, {}, {0xFF, 0xFF});
        EXPECT_EQ((Bytes{plane(0), plane(1), plane(2)}),
                  (Bytes{0x11, mode == 0xC5 ? uint8_t{0x80} : uint8_t{0xFF}, 0x11}))
            << int{mode};
    }
}

}  // namespace
}  // namespace ovx
