/*
 * Fills `font_memory` from ROM images of several layouts. Each reader gets the parts still
 * missing, loads an image only if it can supply one of them, strikes each part off with `claim` as
 * it takes it, and returns the rest. Readers can therefore run one after another, and the first to
 * supply a part wins. For wide glyphs of other machines, a layout function turns row and cell into
 * a glyph number, which `take_rows` uses to find the glyph.
 */
#include "screen/font_rom.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "common/hostfile.h"
#include "common/sjis.h"
#include "machine/font_memory.h"
#include "screen/font_builtin.h"

namespace ovx {
namespace {

using namespace font_part;
using namespace font_range;

using Bytes = std::span<const uint8_t>;

// The first `size` bytes of a file, which is left alone unless one of its parts is `wanted`.
class RomImage {
public:
    // With nothing wanted, no file is opened. That case, a failed open, a failed allocation and a
    // failed read all end with null `bytes_`, so test the image before calling `from`.
    RomImage(const char* path, uint32_t size, FontParts wanted) : size_(size) {
        const ScopedFile file(wanted ? hostfile_open_read(path) : HostFileHandle::invalid);
        if (file.is_open()) bytes_.reset(new (std::nothrow) uint8_t[size]);
        if (bytes_ && !hostfile_read_at(file, 0, {bytes_.get(), size})) bytes_.reset();
    }

    explicit operator bool() const { return bytes_ != nullptr; }
    Bytes from(uint32_t offset) const { return Bytes(bytes_.get(), size_).subspan(offset); }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    uint32_t size_;
};

RomImage image_beside(const char* path, const char* name, uint32_t size, FontParts wanted) {
    HostPath sibling;
    sjis_copy(sibling, path);
    hostfile_path_cut_file_name(sibling.data());
    const bool fits = sjis_append(sibling, name);
    // A name that does not fit makes `wanted` zero, which gives an empty image without opening a
    // file.
    return {sibling.data(), size, fits ? wanted : FontParts{0}};
}

// ---- One-byte characters

// This machine's own order: 256 glyphs of 8x8, and 256 of 8x16.
void take_whole_ank(Bytes small, Bytes tall, FontParts& missing) {
    if (claim(missing, ank8)) font_put_ank8(small, {0x00, 0xFF});
    if (claim(missing, ank16_low)) font_put_ank16(tall, ank_low);
    if (claim(missing, ank16_high)) font_put_ank16(tall.subspan(ank_high.first * glyph_lines), ank_high);
}

// Of other makers' sets, only these codes mean the same as here.
constexpr CodeRange roman{0x20, 0x7F}, kana{0xA0, 0xDF};

void take_standard_ank8(Bytes set, FontParts& missing) {
    if (!claim(missing, ank8)) return;
    // The part counts as supplied although codes outside the two ranges are not written: they keep
    // what the character generator already holds.
    for (const CodeRange codes : {roman, kana}) font_put_ank8(set.subspan(codes.first * 8), codes);
}

void take_standard_ank16(Bytes set, FontParts& missing) {
    if (claim(missing, ank16_low)) {
        font_put_ank16(set.subspan(roman.first * glyph_lines), roman);
        font_copy_ank16_low();
    }
    if (claim(missing, ank16_high)) {
        font_put_ank16(set.subspan(kana.first * glyph_lines), kana);
        font_copy_ank16_high();
    }
}

// ---- 16x16 glyphs

// Which glyph of an image a character is, if the image has it.
using GlyphIndex = std::optional<uint32_t>;
using Layout = GlyphIndex (*)(uint32_t row, uint32_t cell);

void take_rows(Bytes glyphs, CodeRange rows, Layout layout) {
    for (uint32_t row = rows.first; row <= rows.last; ++row) {
        for (uint32_t cell = cells.first; cell <= cells.last; ++cell) {
            if (const GlyphIndex index = layout(row, cell)) {
                font_put_wide(glyphs.subspan(*index * wide_glyph_size), row, cell);
            }
        }
    }
}

void take_level1(Bytes glyphs, Layout layout, FontParts& missing) {
    if (!claim(missing, level1)) return;
    take_rows(glyphs, level1_rows, layout);
    // No layout passed here has glyphs for rows 0x09 to 0x0C, so these come from the program's
    // own.
    font_put_builtin_rows();
}

constexpr CodeRange non_kanji_rows{0x01, 0x07}, level1_kanji_rows{0x10, 0x2F};

// The 128 KB kanji ROMs cut each row into thirds (1 to 3), and scatter those in runs of 32 glyphs.
constexpr uint32_t kanji_rom_size = 0x20000;
// Cells run from 0x21 to 0x7E, so the result is never 0.
constexpr uint32_t third_of(uint32_t cell) { return cell / 32; }
constexpr uint32_t in_run(uint32_t run, uint32_t cell) { return 32 * run + cell % 32; }

GlyphIndex pc88_level1_layout(uint32_t row, uint32_t cell) {
    if (non_kanji_rows.contains(row)) return in_run(row + 8 * third_of(cell), cell);
    // Row 0x10, cell 0x21 is in run 16 + 32 = 48, as glyph 1537. Rows from 0x20 on wrap to 0, so
    // their runs start at 32, below those of row 0x10.
    if (level1_kanji_rows.contains(row)) return in_run(row % 32 + 32 * third_of(cell), cell);
    return std::nullopt;
}

GlyphIndex pc88_level2_layout(uint32_t row, uint32_t cell) {
    if (row < 0x50) return in_run(row - 0x30 + 32 * third_of(cell), cell);
    // The last rows go into runs below 32, which the formula above leaves free: row 0x50, cell
    // 0x21 is in run 8. Rows below 0x30 must not be passed, as the subtraction would wrap.
    return in_run(row - 0x50 + 8 * third_of(cell), cell);
}

GlyphIndex subsys_layout(uint32_t row, uint32_t cell) {
    // Indexed by third, so the first entry is not used. The second third lies after the last one:
    // row 1 has runs 1, 17 and 9.
    constexpr uint32_t non_kanji_runs[] = {0, 0, 16, 8};
    if (non_kanji_rows.contains(row)) return in_run(row + non_kanji_runs[third_of(cell)], cell);
    // Rows 0x10 to 0x1F fill runs 32 to 79, and rows 0x20 to 0x2F fill runs 80 to 127.
    if (level1_kanji_rows.contains(row)) return in_run(row + (row < 0x20 ? 0 : 32) + 16 * third_of(cell), cell);
    return std::nullopt;
}

// Three stretches of Shift-JIS codes, back to back.
GlyphIndex x1_layout(uint32_t row, uint32_t cell) {
    const uint32_t code = sjis_from_jis(jis_code(row, cell));
    uint32_t first_index = 0;
    // The stretches hold 896, 6000 and 2672 codes, which at 32 bytes each make up the 0x4AC00
    // bytes of the image. Codes that are no characters still take a place: 0x889F, the first
    // kanji, is glyph 896 + 15 = 911.
    for (const CodeRange codes : {CodeRange{0x8140, 0x84BF}, CodeRange{0x8890, 0x9FFF}, CodeRange{0xE040, 0xEAAF}}) {
        if (codes.contains(code)) return first_index + (code - codes.first);
        first_index += codes.count();
    }
    return std::nullopt;
}

GlyphIndex cgrom_layout(uint32_t row, uint32_t cell) {
    constexpr CodeRange kanji{0x3021, 0x7424};
    if (non_kanji_rows.contains(row)) return (row - 1) * cells.count() + (cell - cells.first);
    // Kanji start at row 0x10 but follow in the ninth place, so JIS code 0x3021 is glyph 8 x 94 =
    // 752.
    if (kanji.contains(jis_code(row, cell))) return (row - 8) * cells.count() + (cell - cells.first);
    return std::nullopt;
}

// This machine's own ROM has 96 glyphs to a row, each with its halves apart as in the character generator.
void take_native_rows(Bytes glyphs, CodeRange rows) {
    constexpr CodeRange native_cells{0x20, 0x7F};
    for (uint32_t row = rows.first; row <= rows.last; ++row) {
        for (uint32_t i = 0; i < native_cells.count(); ++i) {
            const Bytes glyph = glyphs.subspan(((row - 1) * native_cells.count() + i) * wide_glyph_size);
            const uint32_t left = font_offset::kanji(row, native_cells.first + i);
            std::ranges::copy(glyph.first(glyph_lines), &font_memory[left]);
            std::ranges::copy(glyph.subspan(glyph_lines, glyph_lines), &font_memory[left + font_offset::right_half]);
        }
    }
}

// Its narrow Roman characters are the left halves of wide glyphs.
void take_subsys_roman(Bytes glyphs) {
    // Code 0x20 is glyph 768, the start of run 24. The runs from 24 to 31 are ones that
    // `subsys_layout` does not use.
    constexpr uint32_t index_of_code_0 = 736;
    for (uint32_t code = roman.first; code < roman.last; ++code) {
        const Bytes glyph = glyphs.subspan((index_of_code_0 + code) * wide_glyph_size);
        for (uint32_t line = 0; line < glyph_lines; ++line) {
            font_memory[font_offset::ank16(code) + line] = glyph[2 * line];
        }
    }
    font_copy_ank16_low();
}

}  // namespace

FontParts font_read_fontrom(const char* path, FontParts missing) {
    const RomImage rom(path, 0x46800, missing & all);
    if (!rom) return missing;

    take_whole_ank(rom.from(0), rom.from(0x800), missing);
    const Bytes rows = rom.from(0x1800);
    if (claim(missing, level1)) take_native_rows(rows, level1_rows);
    if (claim(missing, level2)) take_native_rows(rows, level2_rows);
    // The image ends here, short of the last extension row: (0x46800 - 0x1800) / (96 x 32) = 92
    // rows, or 0x5C.
    if (claim(missing, extension)) take_native_rows(rows, {extension_rows.first, 0x5C});
    return missing;
}

FontParts font_read_pc88(const char* path, FontParts missing) {
    if (const RomImage rom = image_beside(path, font_file::pc88_level1, kanji_rom_size, missing & (ank | level1))) {
        // The narrow sets take the first 0x1800 bytes, which are runs 0 to 5. The lowest run with
        // wide glyphs is 9, so both can be read from one image.
        take_whole_ank(rom.from(0x1000), rom.from(0), missing);
        take_level1(rom.from(0), pc88_level1_layout, missing);
    }
    if (const RomImage rom = image_beside(path, font_file::pc88_level2, kanji_rom_size, missing & level2)) {
        // The result can be ignored: the image is loaded only if this part was missing.
        claim(missing, level2);
        take_rows(rom.from(0), {0x31, 0x53}, pc88_level2_layout);
    }
    // `missing` is tested anew, so this file is opened only if the level 1 image did not supply
    // the narrow characters.
    if (const RomImage rom = image_beside(path, font_file::pc88_ank, 0x1800, missing & ank)) {
        take_whole_ank(rom.from(0), rom.from(0x800), missing);
    }
    return missing;
}

FontParts font_read_subsys(const char* path, FontParts missing) {
    if (const RomImage rom = image_beside(path, font_file::subsys_ank8, 0x800, missing & ank8)) {
        take_standard_ank8(rom.from(0), missing);
    }
    if (const RomImage rom =
            image_beside(path, font_file::subsys_kanji, kanji_rom_size, missing & (ank16_low | level1))) {
        if (claim(missing, ank16_low)) take_subsys_roman(rom.from(0));
        take_level1(rom.from(0), subsys_layout, missing);
    }
    return missing;
}

FontParts font_read_x1(const char* path, FontParts missing) {
    if (const RomImage rom = image_beside(path, font_file::x1_ank8, 0x800, missing & ank8)) {
        take_standard_ank8(rom.from(0), missing);
    }
    if (const RomImage rom = image_beside(path, font_file::x1_ank16, 0x1000, missing & ank16)) {
        take_standard_ank16(rom.from(0), missing);
    }
    if (const RomImage rom = image_beside(path, font_file::x1_kanji, 0x4AC00, missing & (level1 | level2))) {
        take_level1(rom.from(0), x1_layout, missing);
        if (claim(missing, level2)) take_rows(rom.from(0), {0x31, 0x4F}, x1_layout);
    }
    return missing;
}

FontParts font_read_cgrom(const char* path, FontParts missing) {
    const RomImage rom(path, 0x3B800, missing & (ank | level1 | level2));
    if (!rom) return missing;

    // The narrow sets end the image: 256 x 8 bytes from 0x3A000, then 256 x 16 bytes up to
    // 0x3B800.
    take_standard_ank8(rom.from(0x3A000), missing);
    take_standard_ank16(rom.from(0x3A800), missing);
    take_level1(rom.from(0), cgrom_layout, missing);
    if (claim(missing, level2)) take_rows(rom.from(0), level2_rows, cgrom_layout);
    return missing;
}

}  // namespace ovx
