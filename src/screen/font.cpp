/*
 * Passes a set of missing font parts from source to source, where each reader returns what it
 * could not supply. A file's name alone decides which reader gets it. Wide glyphs are cleared and
 * the built-in characters put in place before any file is read, so what a file supplies comes on
 * top. The mosaic glyphs are computed from their codes and need no source.
 */
#include "screen/font.h"

#include <algorithm>
#include <array>

#include "common/host_path.h"
#include "common/sjis.h"
#include "machine/font_memory.h"
#include "screen/font_bitmap.h"
#include "screen/font_builtin.h"
#include "screen/font_rom.h"

namespace ovx {
namespace {

constexpr struct {
    const char* name;
    FontKind kind;
} rom_files[] = {
    {font_file::fontrom, FontKind::fontrom},    {font_file::pc88_ank, FontKind::pc88},
    {font_file::pc88_level1, FontKind::pc88},   {font_file::pc88_level2, FontKind::pc88},
    {font_file::subsys_ank8, FontKind::subsys}, {font_file::subsys_kanji, FontKind::subsys},
    {font_file::x1_ank8, FontKind::x1},         {font_file::x1_ank16, FontKind::x1},
    {font_file::x1_kanji, FontKind::x1},        {font_file::cgrom, FontKind::cgrom},
};

FontParts read_font(const char* path, FontParts missing) {
    // Indexed by the value of FontKind, so the order must follow the enumeration. The null entry
    // is for unknown, which leaves every part missing.
    constexpr std::array<FontReader, 7> readers = {nullptr,          font_read_bmp, font_read_fontrom, font_read_pc88,
                                                   font_read_subsys, font_read_x1,  font_read_cgrom};
    const FontReader reader = readers[static_cast<size_t>(font_classify_file(path))];
    return reader ? reader(path, missing) : missing;
}

// A cache that cannot be read is as good as none.
void read_cache(FontParts missing) {
    HostPath path;
    sjis_copy(path, hostfile_program_path("font.tmp"));
    // An unchanged set means that nothing was read. This holds only because the caller has checked
    // that a bitmap part is missing; otherwise the cache would be drawn anew each time.
    if (font_read_bmp(path.data(), missing) != missing) return;
    font_make_cache(path.data());
    font_read_bmp(path.data(), missing);
}

void clear_wide_glyphs() {
    constexpr uint32_t user_begin = font_offset::kanji(font_row::first_user_defined, 0);
    constexpr uint32_t user_end = font_offset::kanji(font_row::first_user_defined + 2, 0);
    // Each pass clears one half of the wide glyphs, except the two user-defined rows from
    // user_begin up to user_end.
    for (uint32_t offset = 0; offset < font_offset::ank16(0); offset += font_offset::right_half) {
        const std::span<uint8_t> rows = font_memory.subspan(offset, font_offset::right_half);
        std::ranges::fill(rows.first(user_begin), 0);
        std::ranges::fill(rows.subspan(user_end), 0);
    }
}

}  // namespace

FontKind font_classify_file(const char* path) {
    if (hostfile_path_has_extension(path, "bmp")) return FontKind::bitmap;
    for (const auto& file : rom_files) {
        if (sjis_equal_nocase(hostfile_path_file_name(path), file.name)) return file.kind;
    }
    return FontKind::unknown;
}

// A code's bits 0-3 are the left column of a 2 x 4 mosaic from the top, and bits 4-7 the right.
void font_make_block_glyphs() {
    std::ranges::fill(font_memory.first(4), 0);
    for (uint32_t code = 0; code < 256; ++code) {
        for (uint32_t row = 0; row < 4; ++row) {
            // Code 21h has bit 0 and bit 5 set: row 0 becomes F0h and row 1 becomes 0Fh, each
            // repeated on four lines of the tall glyph and on two of the low one.
            const uint8_t pattern = (code >> row & 0x01 ? 0xF0 : 0) | (code >> row & 0x10 ? 0x0F : 0);
            std::fill_n(&font_memory[font_offset::block16(code) + 4 * row], 4, pattern);
            std::fill_n(&font_memory[font_offset::ank8(code) + font_offset::block8 + 2 * row], 2, pattern);
        }
    }
}

FontKind font_load(const char* path, bool force) {
    if (!path) path = "";
    const FontKind kind = font_classify_file(path);
    // Returns before font memory is touched, so the glyphs already there survive.
    if (kind == FontKind::unknown && !force) return kind;

    clear_wide_glyphs();
    font_put_builtin_ank();
    FontParts missing = read_font(path, font_part::all);
    for (const char* name : {"FONT.BMP", font_file::fontrom, font_file::pc88_ank}) {
        missing = read_font(hostfile_program_path(name), missing);
    }
    // Parts that a picture cannot hold do not cause a cache to be drawn.
    if (missing & font_bitmap_parts) read_cache(missing);
    return kind;
}

}  // namespace ovx
