/*
 * Checks the bitmap headers, the unpacker and the resampler with tables of small cases. Headers
 * are built and then read back, so both directions must agree on the height. The unpacker and the
 * resampler run once per table row, and the rows they can't handle pin down what is left behind:
 * no text, or untouched pixels.
 */
#include <gtest/gtest.h>

#include "common/bmp.h"
#include "common/lzbmp.h"
#include "common/resample.h"
#include "support/bytes.h"

namespace ovx {
namespace {

// Rows are padded to four bytes: nine 4-bit pixels need 4.5 bytes and take 8. A height of -2
// counts as two rows and keeps its sign. The 1-bit and 4-bit pictures put a palette of four-byte
// entries before the pixels, hence 62 = 54 + 2 * 4.
TEST(Bmp, BuildsHeadersWithPaddedRows) {
    const struct {
        BmpImageInfo image;
        uint32_t image_size, data_offset;
    } cases[] = {{{16, 3, 1}, 3 * 4, 62}, {{3, -2, 24}, 2 * 12, 54}, {{9, 1, 4}, 8, 118}, {{2, 1, 16}, 4, 54}};
    for (const auto& c : cases) {
        BmpInfoHeader info;
        BmpFileHeader file;
        EXPECT_EQ(bmp_build_info_header(info, c.image), c.image_size);
        EXPECT_EQ(bmp_build_file_header(&file, info), c.data_offset + c.image_size);
        EXPECT_EQ(uint32_t{file.data_offset}, c.data_offset);
        BmpImageInfo read{};
        EXPECT_EQ(bmp_read_info_header(info, read), 0);
        EXPECT_EQ(read.height, c.image.height);
    }
}

TEST(Bmp, RefusesAllButPlainPictures) {
    void (*const damages[])(BmpInfoHeader&) = {
        [](BmpInfoHeader& h) { h.width = 0; },        [](BmpInfoHeader& h) { h.height = 0; },
        [](BmpInfoHeader& h) { h.planes = 2; },       [](BmpInfoHeader& h) { h.compression = 1; },
        [](BmpInfoHeader& h) { h.header_size = 12; },
    };
    for (const auto damage : damages) {
        BmpInfoHeader header;
        BmpImageInfo image{8, 8, 1};
        bmp_build_info_header(header, image);
        damage(header);
        EXPECT_EQ(bmp_read_info_header(header, image), 1);
    }
}

// A failure gives back nothing, not even the good bytes before it: the blob of size 9 holds eight
// digits and loses them all.
TEST(LzBlob, UnpacksOrFails) {
    const struct {
        Bytes blob;
        const char* text;
    } cases[] = {
        {{6, 0, 0, 4, 0x40, 'A', 0x00, 0x03, 'B'}, "AAAAAB"},
        {{5, 0, 0, 4, 0x20, 'A', 'B', 0x00, 0x1F}, "ABABA"},  // cut at the size
        {{10, 0, 0, 8, 0x00, '0', '1', '2', '3', '4', '5', '6', '7', 0x80, 0x07, 0x01}, "0123456701"},
        {{3, 0, 0, 4, 0x40, 'A', 0x00, 0x11}, ""},  // from before the start
        {{3, 0, 0, 4, 0x40, 'A', 0x00}, ""},
        {{9, 0, 0, 4, 0x00, '0', '1', '2', '3', '4', '5', '6', '7'}, ""},
        {{1, 0, 0, 99, 0x00, 'A'}, ""},
        {{1, 0}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lzbmp_unpack(c.blob), to_bytes(c.text));
}

// Averages are cut, not rounded: 255 * 86 / 256 gives 85. When resizing, 16-bit channels are
// widened by shifting, so full red and no red average to 248 / 2 = 124. At equal size the top bits
// are repeated below, and full red becomes 255.
TEST(Resampler, AveragesAreasAndConvertsDepths) {
    struct Picture {
        int width, height, bits;
        Bytes pixels;
    };
    const struct {
        Picture from, to;
    } cases[] = {
        {{2, 2, 8, {10, 20, 30, 40}}, {1, 1, 8, {25}}},
        {{2, 1, 8, {1, 2}}, {4, 2, 8, {1, 1, 2, 2, 1, 1, 2, 2}}},
        {{3, 1, 8, {0, 255, 0}}, {2, 1, 8, {85, 84}}},  // 86 and 85 parts of 256
        {{1, 3, 8, {0, 255, 0}}, {1, 2, 8, {85, 84}}},
        {{2, 1, 16, {0xFF, 0xFF, 0xFF, 0xFF}}, {1, 1, 16, {0xFF, 0xFF}}},
        {{2, 1, 24, {0, 2, 4, 2, 4, 6}}, {1, 1, 24, {1, 3, 5}}},
        {{2, 1, 24, {255, 0, 0, 255, 0, 255}}, {1, 1, 16, {0x1F, 0x78}}},
        {{2, 1, 16, {0xE0, 0xFF, 0xE0, 0x07}}, {1, 1, 24, {0, 252, 124}}},
        {{1, 2, 16, {0x00, 0xF8, 0x10, 0x04}}, {1, 2, 24, {0, 0, 255, 0x84, 0x82, 0}}},
        {{1, 1, 24, {0x0F, 0x07, 0xFF}}, {1, 1, 16, {0x21, 0xF8}}},
        {{1, 2, 24, {1, 2, 3, 4, 5, 6}}, {1, 2, 24, {1, 2, 3, 4, 5, 6}}},
        {{1, 1, 16, {1, 2}}, {1, 1, 8, {0xEE}}},  // unsupported
    };
    for (const auto& [from, to] : cases) {
        // The unsupported conversion must leave this fill as it is.
        Bytes pixels(to.pixels.size(), 0xEE);
        resample_create(to.width, to.height, from.width, from.height)
            ->run(resample_mode(to.bits, from.bits), pixels.data(), to.width * to.bits / 8, from.pixels.data(),
                  from.width * from.bits / 8);
        EXPECT_EQ(pixels, to.pixels);
    }
    EXPECT_FALSE(resample_create(1, 1, 0, 1));
}

}  // namespace
}  // namespace ovx
