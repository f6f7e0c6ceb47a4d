// The LIO, called through the vectors that its own table names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/devices/gdc.h"
#include "support/headless/booted_machine.h"

namespace ovx {
namespace {

constexpr uint32_t data = BootedMachine::data, image = data + 0x2000;
constexpr int image_offset = 0x2000, segment = Registers::data_segment;
// FFh as an argument keeps the present setting or, as a colour, takes the default one.
constexpr uint8_t ok = 0, illegal = 5, same = 0xFF;

enum Entry : uint8_t {
    INIT = 0xA0,
    SCREEN,
    VIEW,
    COLOR1,
    COLOR2,
    CLS,
    PSET,
    LINE,
    CIRCLE,
    GET = 0xAB,
    PUT,
    KANJI,
    POINT = 0xAF
};

// One hexadecimal digit for the colour of each dot, '.' for colour 0.
using Picture = std::vector<std::string>;

// Reads the dots straight from the planes: plane n gives bit n of the colour, and bit 7 of a byte
// is its leftmost dot, so x = 9 is bit 6 of byte 1. The fourth plane is read with eight colours
// too.
Picture picture(int left, int top, int width, int height, uint32_t bank = 0) {
    Picture rows(height);
    for (int y = 0; y < height; ++y) {
        for (int x = left; x < left + width; ++x) {
            int colour = 0;
            for (uint32_t plane = 0; plane < 4; ++plane) {
                colour |= (vram_plane(bank, plane)[(top + y) * 80 + x / 8] >> (7 - x % 8) & 1) << plane;
            }
            rows[y] += ".123456789ABCDEF"[colour];
        }
    }
    return rows;
}

class Lio : public testing::Test {
protected:
    // The table at F9900h starts with its number of entries. Each entry from F9904h on pairs an
    // interrupt number with an offset in segment F990h. The vectors must be set before INIT is
    // called, and INIT must run before the tests draw.
    Lio() {
        for (uint32_t entry = 0xF9904; entry < 0xF9904U + 4 * peek16(0xF9900); entry += 4) {
            poke(4 * peek16(entry), words({peek16(entry + 2), 0xF990}));
        }
        call(INIT);
    }

    uint8_t call(Entry entry, const Bytes& block = {}, uint16_t ax = 0x0100) {
        poke(data + 0x100, block);
        return machine.call(entry, {.ax = ax, .bx = 0x100}).ah();
    }

    uint8_t point(int x, int y) {
        call(POINT, words({x, y}));
        return cpu.al();
    }

    BootedMachine machine;
};

TEST_F(Lio, StartsWithEightColoursOn200Lines) {
    EXPECT_EQ(peek(data + 0x620, 24), words({0, 0x0701, 0, 0x0100, 0x0302, 0x0504, 0x0706, 0, 0, 639, 399, 0}));
    EXPECT_EQ(call(PSET, words({639, 199}, {same})), ok);
    // A dot outside the view is no error, but it must not run over into the next line: point(0, 1)
    // stays 0.
    EXPECT_EQ(call(PSET, words({640, 0}, {7})), ok);
    EXPECT_EQ((Bytes{point(639, 199), point(0, 1), point(640, 0), point(0, 200), point(-1, 0)}),
              (Bytes{7, 0, 0xFF, 0xFF, 0xFF}));
    machine.run_frames(2, true);
    EXPECT_EQ(headless.pixel(639, 398), 0xFFFF);

    call(PSET, words({639, 199}, {same}), 0x0200);
    machine.run_frames(2, true);
    EXPECT_EQ(headless.pixel(639, 398), 0);
}

TEST_F(Lio, DrawsOnTheChosenPage) {
    // The third byte of a SCREEN block is the page drawn on. In mode 0 a page has 200 lines, so
    // page 3 is the lower half of bank 1. In mode 1 each plane is a page, and page 4 is plane 1 of
    // the lower half. A new mode with FFh for the pages goes back to page 0, as in the last case.
    const struct {
        Bytes screen;
        int line;
        uint32_t bank;
        const char* dot;
    } cases[] = {
        {{0, 0, 3, 18}, 200, 1, "6"}, {{1, 0, 4, same}, 200, 0, "2"},        {{2, 0, 5, same}, 0, 1, "4"},
        {{3, 0, 1, 17}, 0, 1, "6"},   {{same, same, same, same}, 0, 1, "6"}, {{0, 0, same, same}, 0, 0, "6"},
    };
    int x = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(call(SCREEN, c.screen), ok);
        call(PSET, words({++x, 0}, {6}));
        EXPECT_EQ(picture(x, c.line, 1, 1, c.bank), Picture{c.dot}) << x;
        EXPECT_EQ(display.display_bank, c.dot[0] == '6' ? c.bank : 0) << x;
    }
}

TEST_F(Lio, RefusesIllegalArgumentsAndChangesNothing) {
    poke(image, words({8, 2}));
    // Many arguments lie just past a limit: one dot needs 4 header bytes and 3 plane bytes, so a
    // length of 6 is one short; an image 8 wide at 633 would end at 640; a character of 16 lines
    // from 190 would end at 205.
    const std::pair<Entry, Bytes> cases[] = {
        {SCREEN, {4, same, same, same}},
        {SCREEN, {3, same, 2, same}},
        {SCREEN, {3, same, 0, 2}},
        {SCREEN, {0, same, 0, 32}},
        {VIEW, words({5, 0, 5, 9})},
        {COLOR2, {8, 0, 0}},
        {LINE, words({0, 0, 9, 9}, {8, 0, 0})},
        {LINE, words({0, 0, 9, 9}, {7, 3, 0})},
        {LINE, words({0, 0, 9, 9}, {7, 2, 2, 0, 0, 0})},
        {GET, words({0, 0, 0, 0, image_offset, segment, 6})},
        {GET, words({0, 0, 0, 200, image_offset, segment, 9999})},
        {GET, words({5, 0, 4, 0, image_offset, segment, 9999})},
        {PUT, words({0, 0, image_offset, segment, 5, 0, 0})},
        {PUT, words({633, 0, image_offset, segment, 6, 0, 0})},
        {KANJI, words({0, 190, 0x3021, 0, 0})},
    };
    const Bytes work_area = peek(data + 0x620, 24);
    for (const auto& [entry, block] : cases) EXPECT_EQ(call(entry, block), illegal) << std::hex << int{entry};
    EXPECT_EQ(peek(data + 0x620, 24), work_area);
    EXPECT_EQ(peek(0xA8000, 0x18000), Bytes(0x18000));
}

TEST_F(Lio, SetsPalettesAndClearsTheView) {
    EXPECT_EQ(call(COLOR2, {2, 0x0D, 0}), ok);
    // With eight colours only the low three bits of 0Dh count, which gives 5. The byte's low digit
    // belongs to colour 6.
    EXPECT_EQ(gdc.digital_palette[2], 0x56);
    EXPECT_EQ(guest_memory[data + 0x628], 5);

    EXPECT_EQ(call(COLOR1, {0, 12, 0, same, 2}), ok);
    EXPECT_EQ(call(COLOR2, {12, 0xF0, 0x00}), ok);
    call(VIEW, words({1, -5, 3, 1}));
    call(CLS);
    EXPECT_EQ(picture(0, 0, 5, 3), (Picture{".CCC.", ".CCC.", "....."}));
    machine.run_frames(2, true);
    EXPECT_EQ(headless.pixel(1, 0), 0xF800) << "0GRBh";
    call(COLOR2, {12, 0x0F, 0x0F});
    machine.run_frames(2, true);
    EXPECT_EQ(headless.pixel(1, 0), 0x07FF);
}

TEST_F(Lio, DrawsAndClipsFigures) {
    poke(image, {0xAA, 0x00, 0xFF, 0x55, 0xFF, 0x00});
    const struct {
        Entry entry;
        Bytes block;
        Picture dots;
    } cases[] = {
        {LINE, words({-100, -100, 100, 100}, {3, 0, 0}), {"3.......", ".3......", "..3.....", "...3....", "....3..."}},
        {LINE,
         words({32767, -32761, -32761, 32767}, {3, 0, 0}),
         {"......3.", ".....3..", "....3...", "...3....", "..3....."}},
        {LINE,
         words({-2, 1, 99, 1}, {1, 0, 1, 0xFF, 0xCA}),
         {"........", "..1.1.11", "........", "........", "........"}},
        {LINE, words({5, 3, 1, -1}, {same, 1, 0}), {".7...7..", ".7...7..", ".7...7..", ".77777..", "........"}},
        {LINE, words({4, 3, 1, 1}, {2, 2, 1, 5}), {"........", ".2222...", ".2552...", ".2222...", "........"}},
        {LINE,
         words({0, 1, 99, 3, 0x0207, 2, 0x0600, image_offset, segment}),
         {"........", "23232323", "54545454", "23232323", "........"}},
        {CIRCLE, words({4, 2, 2, 2}, {6}), {"...666..", "..6...6.", "..6...6.", "..6...6.", "...666.."}},
        {CIRCLE, words({4, 2, 2, 3}, {6}), Picture(5, "........")},
    };
    call(VIEW, words({0, 0, 7, 4}));
    for (const auto& c : cases) {
        call(CLS);
        EXPECT_EQ(call(c.entry, c.block), ok);
        EXPECT_EQ(picture(0, 0, 8, 5), c.dots);
        EXPECT_EQ(picture(8, 0, 1, 6), Picture(6, "."));
        EXPECT_EQ(picture(0, 5, 8, 1), Picture{"........"});
    }
}

TEST_F(Lio, ReturnsOnlyWhenTheDrawingTimeIsOver) {
    // At radius 2,000 an eighth of the circle takes about 2,000 / 1.414 steps, and the time is due
    // although most dots are clipped.
    poke(data, words({320, 100, 2000, 2000}, {7}));
    machine.begin_call(CIRCLE, {});

    // 1,415 steps of 240 clocks are 3.9 frames.
    EXPECT_FALSE(machine.run_to_halt(3));
    EXPECT_TRUE(machine.run_to_halt(2));
}

TEST_F(Lio, GetsAnImageAndPutsItElsewhere) {
    for (int x = 0; x < 11; ++x) call(PSET, words({5 + x, 1 + x % 2}, {low_byte(x % 7 + 1)}));
    // Ten dots take 2 bytes on each of three planes, so two rows and the 4 header bytes make 16.
    // The eleventh dot lies outside and is not taken.
    ASSERT_EQ(call(GET, words({5, 1, 14, 2, image_offset, segment, 16})), ok);
    EXPECT_EQ(peek(image, 16),
              words({10, 2}, {0xAA, 0x00, 0x22, 0x80, 0x0A, 0x00, 0x01, 0x40, 0x44, 0x40, 0x14, 0x00}));

    call(LINE, words({0, 10, 40, 11}, {7, 2, 0}));
    // 23 is no multiple of 8, so the image is shifted across byte borders. The six padding bits of
    // a row must not touch the 7s to its right.
    ASSERT_EQ(call(PUT, words({23, 10, image_offset, segment, 16, 0, 0})), ok);
    EXPECT_EQ(picture(22, 10, 12, 2), (Picture{"71.3.5.7.2.7", "7.2.4.6.1.37"}));
}

TEST_F(Lio, PutsAMonochromeImageByEachOperation) {
    // On colour 3, with 5 for the image's set dot and 6 for its clear one.
    const char* const results[] = {"3563", "3213", "3773", "3123", "3653", "3333"};
    poke(image, words({2, 1}, {0x80}));
    // In order: store, store inverted, or, and, exclusive or, leave. Colour 5 on 3 becomes 5, 2,
    // 7, 1, 6, 3.
    for (uint8_t operation = 0; operation < static_cast<uint8_t>(std::size(results)); ++operation) {
        call(LINE, words({0, 0, 20, 0}, {3, 0, 0}));
        EXPECT_EQ(call(PUT, words({7, 0, image_offset, segment, 5}, {operation, 1, 5, 6})), ok);
        EXPECT_EQ(picture(6, 0, 4, 1), Picture{results[operation]});
    }
}

// Each row holds a part for every plane; on one plane, only that plane's parts are drawn.
TEST_F(Lio, PutsTheOwnPlaneOfAColourImageOnOnePlane) {
    poke(image, words({8, 2}, {0x01, 0xF0, 0x02, 0x04, 0x0F, 0x08}));
    ASSERT_EQ(call(SCREEN, {1, same, 1, same}), ok);
    ASSERT_EQ(call(PUT, words({0, 0, image_offset, segment, 10, 0, 0})), ok);
    EXPECT_EQ((Bytes{vram_plane(0, 1)[0], vram_plane(0, 1)[80]}), (Bytes{0xF0, 0x0F}));
    EXPECT_EQ(picture(0, 0, 8, 2), (Picture{"2222....", "....2222"}));
}

TEST_F(Lio, PutsCharactersFromTheFontAndFromItsOwnGlyphs) {
    // Single-byte codes also come from the two-byte font: 41h is 2941h, at 41h * 1000h + 9 * 10h.
    // Among the LIO's own glyphs F1h lies 310h in, as number 49: 64 of the codes from 80h on, B1h
    // among them, have no place there.
    const struct {
        uint16_t code;
        uint32_t glyph, lines;
    } cases[] = {
        {0x3021, 0x110000 + 0x21100, 16},
        {0x0141, 0x110000 + 0x82410, 8},
        {0x0041, 0x110000 + 0x41090, 16},
        {0x00B1, 0x110000 + 0x310A0, 16},
        {0x007C, 0xF99A0, 16},
        {0x007E, 0xF99B0, 16},
        {0x0080, 0xF99C0, 16},
        {0x00F1, 0xF99C0 + 0x310, 16},
    };
    for (const auto& c : cases) {
        // Gives the font glyph a mark, since the last check of the loop refuses a blank one. The
        // LIO's own glyphs are used as they are.
        if (c.glyph >= 0x110000) poke(c.glyph + 3, {low_byte(c.code)});
        call(CLS);
        EXPECT_EQ(call(KANJI, words({8, 0, c.code, 0, 0})), ok);
        Bytes drawn;
        for (uint32_t y = 0; y < c.lines; ++y) drawn.push_back(guest_memory[0xB8001 + 80 * y]);
        EXPECT_EQ(drawn, peek(c.glyph, c.lines)) << std::hex << c.code;
        EXPECT_NE(drawn, Bytes(c.lines));
    }
}

// With sixteen colours the fourth plane takes part in every entry.
TEST_F(Lio, DrawsOnFourPlanesWithSixteenColours) {
    ASSERT_EQ(call(COLOR1, {0, same, 0, same, 2}), ok);
    EXPECT_EQ(call(PSET, words({0, 0}, {9})), ok);
    EXPECT_EQ(point(0, 0), 9);
    EXPECT_EQ(call(LINE, words({0, 1, 7, 1}, {15, 0, 0})), ok);
    EXPECT_EQ(call(LINE, words({0, 2, 7, 2}, {16, 0, 0})), illegal);
    EXPECT_EQ(call(CIRCLE, words({4, 5, 1, 1}, {10})), ok);
    EXPECT_EQ(picture(0, 0, 8, 7),
              (Picture{"9.......", "FFFFFFFF", "........", "........", "....A...", "...A.A..", "....A..."}));
    // A dot now takes four plane bytes after the 4 of the header, so 7 is one short.
    EXPECT_EQ(call(GET, words({0, 0, 0, 0, image_offset, segment, 7})), illegal);
    EXPECT_EQ(call(GET, words({0, 0, 0, 0, image_offset, segment, 8})), ok);
    EXPECT_EQ(peek(image, 8), words({1, 1}, {0x80, 0, 0, 0x80}));
    ASSERT_EQ(call(PUT, words({20, 0, image_offset, segment, 8, 0, 0})), ok);
    EXPECT_EQ(picture(20, 0, 2, 1), Picture{"9."});

    // One plane, the fourth: every colour but 0 is a dot.
    call(COLOR1, {0, 3, 0, 12, same});
    call(SCREEN, {2, same, 3, same});
    call(LINE, words({0, 10, 3, 10}, {same, 0, 0}));
    call(PSET, words({5, 10}, {same}));
    EXPECT_EQ(picture(0, 10, 6, 1), Picture{"8888.8"});
    EXPECT_EQ(point(5, 10), 1);
    // The background is 3, not 0, so clearing sets the plane's dots, the gap at x = 4 included.
    call(CLS);
    EXPECT_EQ(picture(0, 10, 6, 1), Picture{"888888"});
    EXPECT_EQ(call(SCREEN, {2, same, 4, same}), ok);
    // Two banks of four planes make pages 0 to 7.
    EXPECT_EQ(call(SCREEN, {2, same, 8, same}), illegal);
}

// Boxes that start anywhere in the view show one and the same grid of tiles.
TEST_F(Lio, LaysTilesFromTheCornerOfTheView) {
    poke(image, {0x80});
    // Tiles count from the view's left edge, x = 1, so the set dot falls on 1, 9 and 17. A box
    // from 3 therefore shows only 9 and 17.
    call(VIEW, words({1, 0, 639, 399}));
    const std::pair<int, const char*> rows[] = {
        {1, ".7.......7.......7"}, {3, ".........7.......7"}, {6, ".........7.......7"}};
    for (const auto& [left, dots] : rows) {
        call(LINE, words({left, left, 17, left, 0x0207, 2, 0x0100, image_offset, segment}));
        EXPECT_EQ(picture(0, left, 18, 1), Picture{dots}) << left;
    }
}

}  // namespace
}  // namespace ovx
