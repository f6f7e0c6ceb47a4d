/*
 * Draws bitmaps, rectangles, glyphs and small text into a canvas whose pixels are characters, so
 * that a result can be compared as rows of text. Bitmaps are built in memory by picture, and
 * blue_as_value turns their palette into the letters that the canvas shows. Gradient tables are
 * checked by value.
 */
#include "ui/scrdraw.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "support/bytes.h"

namespace ovx {
namespace {

using Rows = std::vector<std::string>;

// Its pixels are characters. It is stored mirrored, so that every drawing has to follow a negative step.
class Canvas {
public:
    // The target starts at the last stored pixel of the first row and steps back by 2 bytes, so
    // with a width of 6 the pixel (0, 0) is element 5. It points into pixels_, so a copied canvas
    // would still draw into the first one.
    Canvas(int width, int height) : pixels_(size_t{1} * width * height, '.') {
        target = {reinterpret_cast<uint8_t*>(&pixels_[width - 1]), width, height, -2, width * 2};
    }

    Rows rows() const {
        Rows result(target.height);
        // Walking backwards undoes the mirroring, but fills the rows from the last to the first.
        for (size_t i = pixels_.size(); i-- > 0;) result[i / target.width] += static_cast<char>(pixels_[i]);
        return result;
    }

    PictureTarget target{};

private:
    std::vector<uint16_t> pixels_;
};

void blue_as_value(std::span<uint16_t> values, std::span<const BmpPaletteEntry> colours, int) {
    for (size_t i = 0; i < colours.size(); ++i) values[i] = colours[i].blue;
}

// 3 x 2 pixels: "abc" over "cca".
Bytes picture(bool top_down = false) {
    // The headers take 14 + 40 bytes and three colours 12, so the pixels start at 66; two rows
    // padded to 4 bytes end at 74. Each half byte is an index: 0x01, 0x20 reads 0, 1, 2, thus
    // "abc". A negative height means that the top row comes first.
    Bytes file(54);
    store_le<BmpFileHeader>(&file[0], {bmp_signature, 74, 0, 66});
    store_le<BmpInfoHeader>(&file[14], {40, 3, top_down ? -2 : 2, 1, 4, 0, 8, 0, 0, 3, 3});
    const Bytes palette{'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0}, top{0x01, 0x20, 0, 0}, bottom{0x22, 0x00, 0, 0};
    for (const Bytes& part : {palette, top_down ? top : bottom, top_down ? bottom : top}) {
        file.insert(file.end(), part.begin(), part.end());
    }
    return file;
}

TEST(ScreenDrawing, AlignsPicturesStoredEitherWayUp) {
    // The lower two bits place the picture across and the next two down: 5 is 1 + 4, centred both
    // ways, at (6 - 3) / 2 = 1 and (4 - 2) / 2 = 1. The value 3 in either pair acts like 0.
    const struct {
        unsigned align;
        Rows rows;
    } cases[] = {
        {0, {"abc...", "cca...", "......", "......"}},  {5, {"......", ".abc..", ".cca..", "......"}},
        {2, {"...abc", "...cca", "......", "......"}},  {8, {"......", "......", "abc...", "cca..."}},
        {15, {"abc...", "cca...", "......", "......"}},
    };
    for (const auto& c : cases) {
        for (const bool top_down : {false, true}) {
            const Canvas canvas(6, 4);
            EXPECT_EQ(scrdraw_bmp4(canvas.target, picture(top_down), blue_as_value, c.align), 0);
            EXPECT_EQ(canvas.rows(), c.rows) << c.align;
        }
    }
}

TEST(ScreenDrawing, RefusesWhatDoesNotFitOrIsNoPicture) {
    const auto changed = [](size_t offset, uint8_t value) {
        Bytes file = picture();
        file[offset] = value;
        return file;
    };
    const Bytes whole = picture();
    const struct {
        Size size;
        int bits_per_pixel;
        Bytes file;
    } cases[] = {
        {{2, 2}, 16, whole},
        {{3, 1}, 16, whole},
        {{3, 2}, 8, whole},
        {{3, 2}, 16, changed(0, 'X')},                        // signature
        {{3, 2}, 16, changed(28, 8)},                         // depth
        {{3, 2}, 16, changed(13, 0xFF)},                      // data offset
        {{3, 2}, 16, Bytes(whole.begin(), whole.end() - 1)},  // cut short
    };
    for (const auto& c : cases) {
        Canvas canvas(c.size.width, c.size.height);
        const Rows blank = canvas.rows();
        canvas.target.bits_per_pixel = c.bits_per_pixel;
        EXPECT_EQ(scrdraw_bmp4(canvas.target, c.file, blue_as_value, 0), 1);
        // A refusal has to come before the first pixel is written.
        EXPECT_EQ(canvas.rows(), blank);
    }
}

TEST(ScreenDrawing, PaintsRectanglesAndGlyphs) {
    // Nine pixels wide, two high, each row filled up to whole bytes: 0xC0, 0x80 sets the columns
    // 0, 1 and 8. The second glyph call also paints the clear bits.
    const Bytes glyph{9, 2, 0xC0, 0x80, 0x01, 0x00};
    const Canvas canvas(11, 5);
    scrdraw_fill_rect(canvas.target, {2, 0, 5, 2}, '-');
    scrdraw_glyph(canvas.target, glyph, {1, 0}, '#');
    scrdraw_glyph2(canvas.target, glyph, {2, 3}, 'o', '#');
    EXPECT_EQ(canvas.rows(), (Rows{".##--....#.", "..---...#..", "...........", "..##oooooo#", "..ooooooo#o"}));
}

TEST(ScreenDrawing, SetsSmallTextAndSkipsOtherBytes) {
    const Canvas canvas(14, 7);
    // The newline and the byte 0x85 take no room: "!" follows "A" after one blank column.
    scrdraw_small_text(canvas.target, {0, 0}, "A\n\x85!\xC6", '#');  // ﾆ
    EXPECT_EQ(canvas.rows(), (Rows{".###..#.......", "#...#.#..###..", "#...#.#.......", "#####.#.......",
                                   "#...#.........", "#...#.#.#####.", ".............."}));
}

TEST(ScreenDrawing, GradientsRoundTowardsTheFirstColour) {
    std::vector<uint32_t> table(4);
    // In three steps 0x00 to 0x0A gives 3.3 and 6.7, stored as 3 and 6, while 0x0A to 0x00 gives
    // 6.7 and 3.3, stored as 7 and 4.
    scrdraw_gradient_table(table, 0x000A00FF, 0x0A0003FF);
    EXPECT_EQ(table, (std::vector<uint32_t>{0x000A00FF, 0x030701FF, 0x060402FF, 0x0A0003FF}));

    scrdraw_gradient_table({}, 1, 2);
    scrdraw_gradient_table(std::span(table).first(1), 1, 2);
    // A table of one entry takes the second colour.
    EXPECT_EQ(table[0], 2U);
}

}  // namespace
}  // namespace ovx
