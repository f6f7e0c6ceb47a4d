// The handheld's fonts, made from the desktop's: Fontconfig finds them and FreeType draws them, one bit to a pixel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/gdi.h"

namespace ovx {

struct FontFile {
    std::string path;  // empty when the desktop has no font at all
    int index;         // of the face in the file
    bool needs_kanji;  // Fontconfig offers its best match even when that has none
};

struct Font {
public:
    // Null when the desktop has no font that will do.
    static std::unique_ptr<Font> create(int height, bool bold, bool fixed_pitch);

    int height() const { return height_; }

    // Calls `ink` for each pixel of the text, counted from the top-left corner of its first cell. Returns the width.
    int draw(std::u16string_view text, const std::function<void(int x, int y)>& ink) const;
    int width(std::u16string_view text) const { return draw(text, nullptr); }

private:
    using Library = std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)>;
    using Face = std::unique_ptr<FT_FaceRec, decltype(&FT_Done_Face)>;

    struct Spacing {
        int left;  // of the glyph's bitmap, from the pen
        int advance;
    };

    bool add_face(const FontFile& file);
    FT_GlyphSlot load(char16_t character) const;
    int cell_width(char16_t character) const;
    Spacing spacing(char16_t character, FT_GlyphSlot glyph) const;

    int height_ = 0;
    int em_ = 0;  // the size of the letters, which may leave room below them
    bool bold_ = false, fixed_pitch_ = false;
    Library library_{nullptr, FT_Done_FreeType};
    std::vector<Face> faces_;  // the best first
};

}  // namespace ovx
