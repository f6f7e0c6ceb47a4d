/*
 * Checks how font memory is filled from ROM images, from the host's font by way of a cached
 * bitmap, and from built-in glyphs. A test writes files into a temporary folder, calls load or one
 * of the readers, and compares glyphs in font_memory with slices of those files. Sources are tried
 * in turn and each fills just the parts that are still missing, so which files exist at the time
 * of a load decides the result. The headless host's glyphs spell out their own character codes,
 * which makes the source of a glyph recognisable.
 */
#include "screen/font.h"

#include <random>
#include <set>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "machine/font_memory.h"
#include "screen/font_bitmap.h"
#include "screen/font_jis.h"
#include "screen/font_rom.h"
#include "support/file_size_limit.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

// Glyphs of 8 lines still take 16 bytes each; the second 8 hold the block graphics.
Bytes ank8(uint8_t code) { return slice(font_memory, 0x82000 + 16 * code, 8); }
Bytes ank16(uint8_t code) { return slice(font_memory, 0x80000 + 16 * code, 16); }

// Line by line, left byte and right.
Bytes wide(uint16_t jis) {
    // The second byte of the code selects a block of 1000h and the first a glyph of 16 lines
    // within it: 3021h starts at 21100h. The right half lies 800h further on.
    const uint32_t left = low_byte(jis) * 0x1000 + (high_byte(jis) - 0x20) * 16;
    Bytes glyph;
    for (uint32_t line = left; line < left + 16; ++line) {
        glyph.insert(glyph.end(), {font_memory[line], font_memory[line + 0x800]});
    }
    return glyph;
}

const Bytes blank(32);

// What the headless host's font draws.
Bytes host_glyph(Bytes code) {
    // The first bytes are the character code itself and the rest are solid: one code byte gives 16
    // bytes, two give 32.
    code.resize(16 * code.size(), 0xFF);
    return code;
}

class Font : public testing::Test {
protected:
    // Random contents make a glyph from the wrong place or file stand out. The generator starts
    // from its default seed, so each run gets the same images.
    Bytes write_rom(const char* name, size_t size) {
        Bytes image(size);
        for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
        folder.write(name, image);
        return image;
    }

    // With true, the other sources are loaded even if the name is of no known kind, as the empty
    // default is. With false, such a name leaves the font as it was.
    FontKind load(const char* name = "") { return font_load(folder.path(name).c_str(), true); }

    // Declared before the machine, which is given a pointer to it and must be destroyed first.
    TempFolder folder;
    TestMachine machine{{}, &folder};
    std::mt19937 random;
};

TEST_F(Font, WithoutAnySourceTheBuiltInGlyphsAreDoubledAndNoCacheIsMade) {
    EXPECT_FALSE(folder.has("font.tmp"));
    EXPECT_EQ(wide(0x3021), blank);
    EXPECT_EQ(ank8(0x87), Bytes(8, 0xFF));  // the full block

    std::set<Bytes> shapes;
    for (int code = 0; code < 256; ++code) {
        const bool is_blank =
            code == 0x00 || code == 0x20 || code == 0x7F || code == 0xA0 || (code >= 0xF8 && code != 0xFC);
        EXPECT_EQ(ank8(code) == Bytes(8), is_blank) << code;
        for (int line = 0; line < 16; ++line) EXPECT_EQ(ank16(code)[line], ank8(code)[line / 2]) << code;
        shapes.insert(ank8(code));
    }
    // Eleven codes are blank and share one shape, which leaves at most 246 different ones. The
    // limit allows for a few that look alike.
    EXPECT_GE(shapes.size(), 240U);
}

TEST_F(Font, BlockGraphicsAreMosaicsOfTheCodesBits) {
    // The low four bits are the left column from top to bottom, the high four the right one. 35h
    // sets bits 0 and 4, so the top is FFh; then just bit 5, 0Fh; just bit 2, F0h; and nothing in
    // the last quarter.
    EXPECT_EQ(slice(font_memory, 0x81000 + 16 * 0x35, 16),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0, 0, 0, 0, 0}));
    EXPECT_EQ(slice(font_memory, 0x82008 + 16 * 0x35, 8), (Bytes{0xFF, 0xFF, 0x0F, 0x0F, 0xF0, 0xF0, 0, 0}));
}

TEST_F(Font, CacheIsDrawnOnceAndHoldsTheCharactersAtTheirOldCodes) {
    headless.has_font = true;
    load();
    const Bytes file = folder.read("font.tmp");
    // 62 bytes of headers and palette, then 2048 lines of 256 bytes at one bit a pixel: 62 +
    // 524288.
    ASSERT_EQ(file.size(), 524350U);
    EXPECT_EQ(slice(file, 54, 8), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(file[62 + 256 * 2047 + 'A'], 0xFF ^ 'A');                      // x = 8n, y = 0
    EXPECT_EQ(file[62 + 256 * (2047 - 16 * 0x21) + 2 * 0x10], 0xFF ^ 0x88);  // x = 16 x row, y = 16 x cell

    // The second load must come from the file, without asking the host for a single glyph.
    headless.glyphs_drawn = 0;
    load();
    EXPECT_EQ(headless.glyphs_drawn, 0);

    EXPECT_EQ(ank16('A'), host_glyph({'A'}));
    EXPECT_EQ(ank16(0xB1), host_glyph({0xB1}));
    EXPECT_EQ(ank16(0x7F), Bytes(16));
    EXPECT_EQ(ank16(0x88), Bytes(16, 0x80));  // the thinnest bar
    const std::pair<uint16_t, Bytes> cases[] = {
        {0x3021, host_glyph({0x88, 0x9F})}, {0x4F53, host_glyph({0x98, 0x72})}, {0x4F54, blank},
        {0x737E, host_glyph({0xEA, 0x9E})}, {0x7C7E, host_glyph({0xEE, 0xFC})}, {0x2821, blank},
        {0x3033, host_glyph({0xE9, 0xCB})},  // exchanged with 724Dh
        {0x3646, host_glyph({0xEA, 0x9F})},  // moved to 7421h
    };
    for (const auto& [code, glyph] : cases) EXPECT_EQ(wide(code), glyph) << std::hex << code;

    // The corner with arms to the right and down, and half-width "A".
    EXPECT_EQ(slice(wide(0x2C30), 12, 6), (Bytes{0x00, 0x00, 0x01, 0xFF, 0x01, 0x00}));
    EXPECT_NE(wide(0x2941), blank);
    for (int line = 0; line < 16; ++line) EXPECT_EQ(wide(0x2941)[2 * line + 1], 0);
}

TEST_F(Font, ValidCellsAddUpToTheCharacterSet) {
    int count = 0;
    // The counter is wider than 16 bits, as a 16-bit one would never pass FFFFh and the loop would
    // not end.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) count += font_is_valid_cell(code);
    EXPECT_EQ(count, 453 + 2965 + 3384 + 83 + 374);  // the standard's three parts, row 2Dh and the extension
}

TEST_F(Font, DamagedCacheIsMadeAgain) {
    headless.has_font = true;
    load();
    const Bytes good = folder.read("font.tmp");
    // Copies the good file and changes one byte, so each case has a single fault in it.
    const auto with = [&](size_t offset, uint8_t value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    for (const Bytes& damaged :
         {Bytes{}, slice(good, 0, good.size() - 1), with(0, 'X'), with(13, 0xFF) /* data offset */,
          with(19, 4) /* width */, with(28, 8) /* depth */, with(36, 0) /* image size */}) {
        folder.write("font.tmp", damaged);
        load();
        // Drawing again gives the same bytes as before. The glyph check below shows that the font
        // itself was loaded as well, not just the file repaired.
        EXPECT_TRUE(folder.read("font.tmp") == good);
        EXPECT_NE(wide(0x3021), blank);
    }
}

TEST_F(Font, FullDiskLeavesNoPartialCache) {
    headless.has_font = true;
    // Less than the 524350 bytes of a whole cache, so writing fails part of the way through.
    const FileSizeLimit limit(100'000);
    load();
    EXPECT_FALSE(folder.has("font.tmp"));
}

TEST_F(Font, EachSourceSuppliesOnlyWhatIsStillMissing) {
    headless.has_font = true;
    font_memory[font_offset::kanji(0x57, 0x21) + 0x800] = 0x5A;
    const Bytes x1 = write_rom("roms/FNT0816.X1", 0x1000);
    // One byte short, so this file is passed over and supplies nothing.
    write_rom("FONT.ROM", 0x46800 - 1);
    const Bytes pc88 = write_rom("KANJI1.ROM", 0x20000);

    // The named file does not exist, but its kind is known from the name and FNT0816.X1 is found
    // beside it. That gives the 16-line set, KANJI1.ROM the 8-line set and the first kanji, and
    // the host draws what is still missing, such as 5021h.
    EXPECT_EQ(load("roms/FNT0808.X1"), FontKind::x1);
    EXPECT_EQ(ank16('A'), slice(x1, 16 * 'A', 16));
    EXPECT_EQ(ank8('A'), slice(pc88, 0x1000 + 8 * 'A', 8));
    EXPECT_EQ(wide(0x2121), slice(pc88, 32 * 289, 32));
    EXPECT_EQ(wide(0x5021), host_glyph({0x98, 0x9F}));
    EXPECT_EQ(wide(0x7721)[1], 0x5A);  // user-defined

    EXPECT_EQ(font_load("unknown.rom", false), FontKind::unknown);
    EXPECT_EQ(ank16('A'), slice(x1, 16 * 'A', 16));
}

TEST_F(Font, FilesAreKnownByName) {
    // Upper and lower case are the same, and just the last part of the path counts: a folder
    // called FONT.ROM says nothing. The final extension decides, so font.rom.BMP is a bitmap.
    const std::pair<const char*, FontKind> cases[] = {
        {"\\a\\font.rom.BMP", FontKind::bitmap},
        {"\\a\\font.rom", FontKind::fontrom},
        {"Kanji2.rom", FontKind::pc88},
        {"KANJI.ROM", FontKind::subsys},
        {"fnt1616.x1", FontKind::x1},
        {"cgrom.dat", FontKind::cgrom},
        {"\\FONT.ROM\\x", FontKind::unknown},
        {"", FontKind::unknown},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(font_classify_file(path), kind) << path;
}

TEST_F(Font, NativeRomFillsEveryPart) {
    const Bytes rom = write_rom("FONT.ROM", 0x46800);
    // The result holds the parts that are still missing, so 0 means that the ROM supplied them
    // all.
    EXPECT_EQ(font_read_fontrom(folder.path("FONT.ROM").c_str(), font_part::all), 0);
    EXPECT_EQ(ank8(0xFF), slice(rom, 0x7F8, 8));
    EXPECT_EQ(ank16(0x00), slice(rom, 0x800, 16));
    EXPECT_EQ(ank16(0xFF), slice(rom, 0x17F0, 16));
    for (const auto& [code, offset] : {std::pair{0x2120, 0x1800}, {0x5021, 0x24C20}, {0x7C7F, 0x467E0}}) {
        for (int i = 0; i < 32; ++i) EXPECT_EQ(wide(code)[i], rom[offset + i / 2 + i % 2 * 16]) << std::hex << code;
    }
    // This code lies within the image's range and still stays blank; 7D21h is past its last row.
    EXPECT_EQ(wide(0x7621), blank);
    EXPECT_EQ(wide(0x7D21), blank);
}

TEST_F(Font, ForeignKanjiRomsAreUnscrambled) {
    constexpr int absent = -1;
    // An index counts glyphs of 32 bytes, so 289 means offset 2420h. absent marks codes that the
    // ROM does not supply and that must be blank after reading.
    const struct {
        const char* name;
        size_t size;
        FontReader reader;
        FontParts supplied;
        std::vector<std::pair<uint16_t, int>> glyphs;  // JIS code, index in the image
    } cases[] = {
        {"KANJI1.ROM",
         0x20000,
         font_read_pc88,
         0x0F,
         {{0x2121, 289}, {0x277E, 1022}, {0x2D21, absent}, {0x3021, 1537}, {0x4040, 2048}, {0x4F7E, 3582}}},
        {"KANJI2.ROM",
         0x20000,
         font_read_pc88,
         0x10,
         {{0x5021, absent}, {0x5121, 1057}, {0x6F7E, 4094}, {0x7021, 257}, {0x737E, 894}, {0x7421, absent}}},
        {"KANJI.ROM",
         0x20000,
         font_read_subsys,
         0x0A,
         {{0x2121, 33}, {0x2140, 544}, {0x2760, 480}, {0x3021, 1025}, {0x3F7E, 2558}, {0x4021, 2561}, {0x4F7E, 4094}}},
        {"FNT1616.X1",
         0x4AC00,
         font_read_x1,
         0x18,
         {{0x2121, 0}, {0x2D21, absent}, {0x3021, 0x38F}, {0x5021, absent}, {0x5121, 0x1430}, {0x5F21, 0x1AF0}}},
        {"CGROM.DAT",
         0x3B800,
         font_read_cgrom,
         0x1F,
         {{0x2121, 0}, {0x277E, 657}, {0x3021, 752}, {0x5021, 3760}, {0x7424, 7147}, {0x7425, absent}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each image gets a folder of its own, so that no other ROM lies beside it.
        const std::string name = std::string(c.name) + ".set/" + c.name;
        // Puts the font back to its built-in state, or glyphs from the ROM before would fill
        // places that should be blank.
        load();
        // First one byte too short: the reader must refuse it and report all parts as still
        // missing.
        write_rom(name.c_str(), c.size - 1);
        EXPECT_EQ(c.reader(folder.path(name).c_str(), font_part::all), font_part::all);

        const Bytes rom = write_rom(name.c_str(), c.size);
        EXPECT_EQ(c.reader(folder.path(name).c_str(), font_part::all), font_part::all & ~c.supplied);
        for (const auto& [code, index] : c.glyphs) {
            EXPECT_EQ(wide(code), index == absent ? blank : slice(rom, 32 * index, 32)) << std::hex << code;
        }
        // This line-drawing character is not taken from the ROM; it appears exactly when the
        // reader supplies the level1 part.
        EXPECT_EQ(wide(0x2C24) != blank, (c.supplied & font_part::level1) != 0);  // built in
    }
}

TEST_F(Font, ForeignOneByteSetsKeepThisMachinesOwnSymbols) {
    // Kept from before any ROM is loaded, to show below that this symbol is not replaced by the
    // foreign one.
    const Bytes builtin_corner = ank8(0x98);
    const Bytes small = write_rom("set/SUBSYS_C.ROM", 0x800);
    const Bytes kanji = write_rom("set/KANJI.ROM", 0x20000);
    load("set/KANJI.ROM");
    EXPECT_EQ(ank8(0x7F), slice(small, 8 * 0x7F, 8));
    EXPECT_EQ(ank8(0xDF), slice(small, 8 * 0xDF, 8));
    EXPECT_EQ(ank8(0x98), builtin_corner);
    // The one-byte characters stand in the kanji ROM as wide glyphs from index 736 on; just the
    // left byte of each line is used.
    for (int line = 0; line < 16; ++line) EXPECT_EQ(ank16('A')[line], kanji[32 * (736 + 'A') + 2 * line]);

    const Bytes cgrom = write_rom("CGROM.DAT", 0x3B800);
    load("CGROM.DAT");
    EXPECT_EQ(ank8('A'), slice(cgrom, 0x3A000 + 8 * 'A', 8));
    EXPECT_EQ(ank16(0xA0), slice(cgrom, 0x3A800 + 16 * 0xA0, 16));
    EXPECT_EQ(slice(ank16(0x95), 6, 3), (Bytes{0x00, 0xFF, 0x00}));  // a line one pixel thick, not a doubled one

    // 256 glyphs of 8 bytes and then 256 of 16: 2048 + 4096. Unlike the sets above, this one
    // replaces code 98h too.
    const Bytes pc88 = write_rom("PC88.FNT", 6144);
    load();
    EXPECT_EQ(ank8(0x98), slice(pc88, 8 * 0x98, 8));
    EXPECT_EQ(ank16(0x98), slice(pc88, 0x800 + 16 * 0x98, 16));
}

}  // namespace
}  // namespace ovx
