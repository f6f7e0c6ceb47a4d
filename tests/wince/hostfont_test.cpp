/*
 * Checks the glyphs that the font renders, the measuring of text and the reuse of glyph slots.
 * Text is in Shift-JIS, where a character takes one or two bytes. A glyph belongs to its font, and
 * its pointer may come to hold another character once the slot is reused.
 */
#include "wince/hostfont.h"

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace ovx {
namespace {

constexpr const char* kanji = "\x8A\xBF";  // 漢

auto make_font(int size, uint32_t flags = 0) {
    return std::unique_ptr<HostFont, decltype(&hostfont_destroy)>(hostfont_create(size, flags, nullptr),
                                                                  hostfont_destroy);
}

// Left, top, right and bottom of what is drawn.
Rect ink_of(const HostGlyph& glyph) {
    RectAccumulator ink;
    for (int i = 0; i < glyph.width * glyph.height; ++i) {
        const Rect pixel = rect_at({i % glyph.width, i / glyph.width}, {1, 1});
        if (glyph.coverage[i]) rect_accum_add(ink, &pixel);
    }
    return ink.bounds;
}

TEST(HostFont, SizeDecidesCellAndGreyLevels) {
    const struct {
        int size;
        uint32_t flags;
        Size cell;
        std::set<int> levels;
    } cases[] = {
        {8, font_flag::bold, {9, 8}, {0, 28, 40, 52, 64}},
        {12, font_flag::bold | font_flag::supersampled, {12, 12}, {0, 64}},
        {-16, 0, {16, 16}, {0, 64}},
        {16, font_flag::bold, {17, 16}, {0, 64}},
        {200, font_flag::supersampled, {128, 128}, {0, 64}},
    };
    for (const auto& c : cases) {
        const auto font = make_font(c.size, c.flags);
        const HostGlyph& glyph = *hostfont_get_glyph(font.get(), kanji);
        EXPECT_EQ((Size{glyph.width, glyph.height}), c.cell) << c.size;
        EXPECT_EQ(std::set<int>(glyph.coverage.begin(), glyph.coverage.end()), c.levels) << c.size;
    }
    // The temporary font lives to the end of the whole expression, so the glyph can still be read.
    // Size 1 is raised to 6.
    EXPECT_EQ(hostfont_get_glyph(make_font(1).get(), kanji)->height, 6);
}

TEST(HostFont, FixedFontHasOneColumnForEachByte) {
    const auto font = make_font(16);
    for (const std::string text : {"i", "W", "\\", "\xB1" /* ｱ */, kanji, "\x83\xB6" /* Ω */, "\x81\x9B" /* ○ */}) {
        const HostGlyph& glyph = *hostfont_get_glyph(font.get(), text.c_str());
        // At size 16 a byte is 8 wide, so a two-byte character takes 16.
        const int columns = 8 * static_cast<int>(text.size());
        const Rect ink = ink_of(glyph);
        EXPECT_EQ(glyph.advance, columns) << text;
        EXPECT_LE(ink.right, columns) << text;
        // The margins on both sides may differ by 2 at most, which keeps the glyph centred.
        EXPECT_NEAR(ink.left, columns - ink.right, 2) << text;
    }

    // The right way up.
    EXPECT_GT(ink_of(*hostfont_get_glyph(font.get(), "_")).top, 12);
}

TEST(HostFont, MeasuresText) {
    const auto font = make_font(16);
    Size extent{};
    EXPECT_EQ(hostfont_text_extent(font.get(), "", extent), 0);
    EXPECT_EQ(extent, (Size{0, 16}));
    hostfont_text_extent(font.get(), "\x8A\xBFxy\x8A", extent);  // ends in half a character
    // 16 for the kanji and 8 each for x and y; the lone lead byte adds nothing.
    EXPECT_EQ(extent, (Size{32, 16}));
    hostfont_text_extent_max(font.get(), "xy", extent);
    EXPECT_EQ(extent, (Size{17, 16}));
    EXPECT_EQ(hostfont_text_extent(nullptr, "x", extent), 1);
    EXPECT_EQ(hostfont_get_glyph(font.get(), nullptr), nullptr);
}

TEST(HostFont, ReusesTheSlotOfTheLeastRecentlyUsedGlyph) {
    const auto font = make_font(16);
    const auto glyph = [&](int code) { return hostfont_get_glyph(font.get(), std::string(1, char(code)).c_str()); };
    const HostGlyph* first = glyph('!');
    const HostGlyph* second = glyph('"');
    // Together with the first two this makes 64 different glyphs, which fills the slots.
    for (int code = '#'; code < '!' + 64; ++code) glyph(code);

    // Asking again also makes '!' recently used, which leaves '"' as the oldest, so the kanji
    // takes its slot.
    EXPECT_EQ(glyph('!'), first);
    EXPECT_EQ(hostfont_get_glyph(font.get(), kanji), second);
    EXPECT_EQ(second->advance, 16);
    // Has to be rendered anew, and gets its own advance rather than the 16 of the kanji.
    EXPECT_EQ(glyph('"')->advance, 8);
}

}  // namespace
}  // namespace ovx
