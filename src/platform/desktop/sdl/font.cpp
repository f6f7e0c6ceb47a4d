#include "platform/desktop/sdl/font.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fontconfig/fontconfig.h>

namespace ovx {
namespace {

// Unifont is drawn on a grid of 16 pixels, and is only crisp at multiples of that.
constexpr int grid_size = 16;

constexpr char16_t yen_sign = u'\u00A5';
constexpr char16_t sample_kanji = u'\u6F22';

FontFile best_match(FcConfig* catalogue, const char* family, bool japanese) {
    using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
    const auto text = [](const char* string) { return reinterpret_cast<const FcChar8*>(string); };
    const Pattern wanted(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(wanted.get(), FC_FAMILY, text(family));
    if (japanese) FcPatternAddString(wanted.get(), FC_LANG, text("ja"));
    FcConfigSubstitute(catalogue, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());

    FcResult result{};
    const Pattern match(FcFontMatch(catalogue, wanted.get(), &result), FcPatternDestroy);
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) return {};
    FontFile file{reinterpret_cast<const char*>(path), 0, japanese};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
    return file;
}

struct FontFiles {
    FontFile grid, fixed, proportional, latin;
};

// All at once, so that the catalogue of the desktop's fonts is loaded only once, and need not be kept.
FontFiles find_font_files() {
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> catalogue(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!catalogue) return {};
    return {.grid = best_match(catalogue.get(), "Unifont-JP", true),
            .fixed = best_match(catalogue.get(), "VL Gothic", true),
            .proportional = best_match(catalogue.get(), "VL PGothic", true),
            .latin = best_match(catalogue.get(), "sans-serif", false)};
}

void warn_of_missing_font() {
    static bool warned;
    if (std::exchange(warned, true)) return;
    std::fputs("No Japanese font was found. Install the packages fonts-unifont and fonts-vlgothic.\n", stderr);
}

constexpr bool is_half_width(char16_t character) {
    return character < 0x80 || (u'\uFF61' <= character && character <= u'\uFF9F');  // ASCII, katakana
}

int advance_of(FT_GlyphSlot glyph) { return static_cast<int>((glyph->advance.x + 32) >> 6); }

template <class Visitor>
void for_each_ink(const FT_Bitmap& bitmap, Visitor visit) {
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? row[x / 8] & 0x80 >> x % 8 : row[x] >= 0x80) visit(x, y);
        }
    }
}

// The columns of a bitmap that hold ink; none for a blank.
struct InkColumns {
    int first, end;
};

InkColumns ink_columns(const FT_Bitmap& bitmap) {
    InkColumns columns{static_cast<int>(bitmap.width), 0};
    for_each_ink(bitmap, [&](int x, int) { columns = {std::min(columns.first, x), std::max(columns.end, x + 1)}; });
    return columns;
}

}  // namespace

std::unique_ptr<Font> Font::create(int height, bool bold, bool fixed_pitch) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;

    auto font = std::make_unique<Font>();
    font->library_.reset(library);
    font->height_ = height;
    font->bold_ = bold;
    font->fixed_pitch_ = fixed_pitch;

    // The desktop's proportional letters are broader than the handheld's, whose labels they have to fit.
    font->em_ = fixed_pitch ? height : std::max(height * 3 / 4, std::min(height, 12));

    static const FontFiles files = find_font_files();
    if (fixed_pitch && height % grid_size == 0) font->add_face(files.grid);
    font->add_face(fixed_pitch ? files.fixed : files.proportional);
    if (!font->faces_.empty()) return font;

    // Menus can do with Latin letters. A fixed font is asked for to make kanji from, and must not give blanks.
    warn_of_missing_font();
    if (fixed_pitch || !font->add_face(files.latin)) return nullptr;
    return font;
}

bool Font::add_face(const FontFile& file) {
    FT_Face opened = nullptr;
    if (FT_New_Face(library_.get(), file.path.c_str(), file.index, &opened) != 0) return false;
    Face face(opened, FT_Done_Face);
    if (FT_Set_Pixel_Sizes(opened, 0, em_) != 0) return false;
    if (file.needs_kanji && !FT_Get_Char_Index(opened, sample_kanji)) return false;
    faces_.push_back(std::move(face));
    return true;
}

// In a fixed font, every character that takes two bytes in Shift-JIS takes two columns.
int Font::cell_width(char16_t character) const { return is_half_width(character) ? em_ / 2 : em_; }

// From the first face that has the character; in a fixed font, rather from one that has it as wide as its cell.
FT_GlyphSlot Font::load(char16_t character) const {
    // Japanese fonts have the yen sign where ASCII has the backslash.
    const char16_t shape = character == u'\\' ? yen_sign : character;

    // At the sizes of menus, the font's own hints make "0" into "D" and "8" into "B".
    const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | (fixed_pitch_ ? 0 : FT_LOAD_FORCE_AUTOHINT);

    FT_GlyphSlot best = nullptr;
    for (const Face& face : faces_) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), shape);
        if (!index || FT_Load_Glyph(face.get(), index, flags) != 0) continue;
        if (!fixed_pitch_ || advance_of(face->glyph) == cell_width(character)) return face->glyph;
        if (!best) best = face->glyph;
    }
    return best;
}

// Proportional letters stand one pixel apart: their own margins, rounded to pixels, come out uneven and too broad.
Font::Spacing Font::spacing(char16_t character, FT_GlyphSlot glyph) const {
    const int cell = cell_width(character);
    if (!glyph) return {0, cell};
    if (fixed_pitch_) return {(cell - advance_of(glyph)) / 2 + glyph->bitmap_left, cell};
    const auto [first, end] = ink_columns(glyph->bitmap);
    return first < end ? Spacing{-first, end - first + 1} : Spacing{0, advance_of(glyph)};
}

int Font::draw(std::u16string_view text, const std::function<void(int x, int y)>& ink) const {
    // Japanese letters reach an eighth of their size below the baseline; Latin ones need two rows even when small.
    const int baseline = std::min((em_ * 7 + 4) / 8, height_ - 2);
    int pen = 0;
    for (const char16_t character : text) {
        const FT_GlyphSlot glyph = load(character);
        const Spacing place = spacing(character, glyph);
        if (glyph && ink) {
            for_each_ink(glyph->bitmap, [&](int x, int y) {
                for (int copy = 0; copy <= bold_; ++copy) {
                    ink(pen + place.left + x + copy, baseline - glyph->bitmap_top + y);
                }
            });
        }
        pen += place.advance + bold_;
    }
    return pen;
}

}  // namespace ovx
