// The LIO entries that move images between the planes and the guest's memory. An image is its width and height,
// then its rows, each in whole bytes and either once or once for every plane.
#include <array>
#include <span>

#include "bios/crt.h"
#include "bios/guest_record.h"
#include "bios/lio/entries.h"
#include "bios/rom_image.h"
#include "machine/devices/display.h"

namespace ovx {
namespace {

using enum LioResult;

struct ImageSize {
    uint16_t width, height;

    uint32_t row_bytes() const { return (width + 7U) / 8; }
    uint32_t plane_bytes() const { return row_bytes() * height; }
};

constexpr uint32_t header_bytes = sizeof(ImageSize);

// The byte more is what a row spills into when it is shifted.
using RowBuffer = std::array<uint8_t, LioCanvas::line_bytes + 1>;

// Of the last byte of so many dots, those that are in use.
constexpr uint8_t last_byte_mask(uint32_t dots) { return low_byte(0xFF00 >> ((dots - 1) % 8 + 1)); }

// ---- Putting

enum class Operation : uint8_t { pset, preset, bit_or, bit_and, bit_xor };

// How a call wants its image drawn; the same four bytes end both parameter blocks.
struct PutStyle {
    Operation operation;
    uint8_t has_colours;
    uint8_t foreground, background;
};

PutStyle with_default_colours(PutStyle style, uint8_t foreground, uint8_t background) {
    return style.has_colours ? style : PutStyle{style.operation, 0, foreground, background};
}

struct ImageSource {
    ImageSize size;
    uint16_t segment, rows;
    bool has_planes;
};

uint8_t combine(Operation operation, uint8_t screen, uint8_t dots) {
    switch (operation) {
        case Operation::pset: return dots;
        case Operation::preset: return ~dots;
        case Operation::bit_or: return screen | dots;
        case Operation::bit_and: return screen & dots;
        case Operation::bit_xor: return screen ^ dots;
        default: return screen;
    }
}

// The real library goes over a row once for its set dots and once for its clear ones, unless that changes nothing.
uint32_t passes(Operation operation, uint8_t ink, uint8_t paper) {
    const auto changes = [&](uint8_t dots) {
        return combine(operation, 0x00, dots) != 0x00 || combine(operation, 0xFF, dots) != 0xFF;
    };
    return changes(ink) + changes(paper);
}

// `ink` and `paper` are 00h or FFh: what the image's set and clear dots stand for in this plane.
void put_row(std::span<uint8_t> screen, const RowBuffer& row, uint32_t shift, uint32_t width, Operation operation,
             uint8_t ink, uint8_t paper) {
    uint32_t window = 0;
    for (size_t i = 0; i < screen.size(); ++i) {
        window = window << 8 | row[i];
        const uint8_t data = low_byte(window >> shift);
        uint8_t mask = i == 0 ? 0xFF >> shift : 0xFF;
        if (i + 1 == screen.size()) mask &= last_byte_mask(shift + width);
        screen[i] ^= (screen[i] ^ combine(operation, screen[i], (data & ink) | (~data & paper))) & mask;
    }
}

LioResult put_image(LioCall& call, LioPoint at, ImageSource image, PutStyle style) {
    constexpr int byte_clocks = 30;
    const LioCanvas canvas = lio_prepare(call);
    const auto [width, height] = image.size;
    const LioRect& clip = canvas.clip;
    if (at.x < clip.left || at.y < clip.top || at.x + width - 1 > clip.right || at.y + height - 1 > clip.bottom) {
        return illegal_argument;
    }
    if (width == 0) return ok;

    const uint32_t shift = at.x % 8, screen_bytes = (shift + width + 7) / 8, row_bytes = image.size.row_bytes();
    // A row of a colour image has a part for every plane, of which a single plane takes only its own.
    const uint32_t first_part = image.has_planes ? 0 : canvas.first_plane;
    const uint32_t end_part = image.has_planes ? call.plane_count() : canvas.end_plane;
    RowBuffer row{};
    for (int y = at.y; y < at.y + height; ++y) {
        const uint32_t offset = canvas.offset_of(at.x, y);
        for (uint32_t plane = first_part; plane < end_part; ++plane) {
            if (image.has_planes || plane == first_part) {
                mem_read_block_seg(image.segment, image.rows, std::span(row).first(row_bytes));
                image.rows += row_bytes;
            }
            if (plane < canvas.first_plane || plane >= canvas.end_plane) continue;
            const uint8_t ink = style.foreground >> plane & 1 ? 0xFF : 0;
            const uint8_t paper = style.background >> plane & 1 ? 0xFF : 0;
            put_row({vram_plane(canvas.bank, plane) + offset, screen_bytes}, row, shift, width, style.operation, ink,
                    paper);
            call.drawing_clocks += passes(style.operation, ink, paper) * row_bytes * byte_clocks;
        }
        for (uint32_t i = 0; i < screen_bytes; ++i) vram_mark_graphics(canvas.bank, offset + i);
    }
    return ok;
}

// ---- Characters

constexpr uint16_t glyph_buffer = 0x104C;  // in the caller's data segment
constexpr uint16_t glyph_pattern = glyph_buffer + sizeof(GlyphSize);

// The ROM block's own glyphs are '|', '~', and then the graphic characters.
GlyphSize fetch_own_glyph(uint32_t index) {
    constexpr uint32_t first_glyph = BiosRomImage::lio + 0xA0, glyph_bytes = 16;
    constexpr GlyphSize size = {2, 1};
    bios_write_record(cpu.ds(), glyph_buffer, size);
    mem_write_block_seg(cpu.ds(), glyph_pattern, guest_bytes(first_glyph + index * glyph_bytes, glyph_bytes));
    return size;
}

GlyphSize fetch_glyph(uint16_t code) {
    constexpr uint16_t first_small = 0x100, first_jis = 0x200, half_width_ascii = 0x2900, half_width_kana = 0x2980;
    const auto from_font = [](uint16_t font_code) { return bios_crt_read_font(font_code, cpu.ds(), glyph_buffer); };

    if (code >= first_jis) return from_font(code);
    if (code >= first_small) return from_font(low_byte(code));
    if (code >= 0xA0 && code <= 0xDF) return from_font(half_width_kana + code);
    if (code >= 0x80) return fetch_own_glyph(2 + (code & 0x3F));
    if (code == '|' || code == '~') return fetch_own_glyph(code == '~');
    return from_font(half_width_ascii + code);
}

}  // namespace

LioResult lio_get(LioCall& call) {
    struct Block {
        LioRect area;
        uint16_t offset, segment, length;
    };
    constexpr int byte_clocks = 12;
    const auto block = lio_parameters<Block>();
    const auto [left, top, right, bottom] = block.area;
    const LioCanvas canvas = lio_prepare(call);
    if (right < left || bottom < top || !canvas.clip.contains(left, top) || !canvas.clip.contains(right, bottom)) {
        return illegal_argument;
    }
    const ImageSize size = {static_cast<uint16_t>(right - left + 1), static_cast<uint16_t>(bottom - top + 1)};
    const uint32_t bytes = size.plane_bytes() * canvas.planes();
    if (block.length < header_bytes + bytes) return illegal_argument;

    bios_write_record(block.segment, block.offset, size);
    auto next = static_cast<uint16_t>(block.offset + header_bytes);
    RowBuffer buffer;
    const auto row = std::span(buffer).first(size.row_bytes());
    for (int y = top; y <= bottom; ++y) {
        for (uint32_t plane = canvas.first_plane; plane < canvas.end_plane; ++plane) {
            const uint8_t* screen = vram_plane(canvas.bank, plane) + canvas.offset_of(left, y);
            for (size_t i = 0; i < row.size(); ++i) row[i] = high_byte(make_word(screen[i + 1], screen[i]) << left % 8);
            row.back() &= last_byte_mask(size.width);
            mem_write_block_seg(block.segment, next, row);
            next += size.row_bytes();
        }
    }
    call.drawing_clocks = bytes * byte_clocks;
    return ok;
}

LioResult lio_put(LioCall& call) {
    struct Block {
        LioPoint at;
        uint16_t offset, segment, length;
        PutStyle style;
    };
    constexpr uint32_t colour_planes = 3;
    constexpr uint8_t all_planes = 0x0F;
    const auto block = lio_parameters<Block>();
    const auto size = bios_read_record<ImageSize>(block.segment, block.offset);
    if (block.length < header_bytes + size.plane_bytes()) return illegal_argument;

    // Only its length tells a colour image from a monochrome one.
    const bool has_planes =
        !block.style.has_colours && block.length >= header_bytes + colour_planes * size.plane_bytes();
    const PutStyle style = has_planes ? with_default_colours(block.style, all_planes, 0)
                                      : with_default_colours(block.style, call.work.foreground, call.work.background);
    return put_image(call, block.at,
                     {size, block.segment, static_cast<uint16_t>(block.offset + header_bytes), has_planes}, style);
}

LioResult lio_put_kanji(LioCall& call) {
    struct Block {
        LioPoint at;
        uint16_t code;
        PutStyle style;
    };
    const auto block = lio_parameters<Block>();
    const GlyphSize glyph = fetch_glyph(block.code);
    const ImageSize size = {static_cast<uint16_t>(8 * glyph.width), static_cast<uint16_t>(8 * glyph.height)};
    return put_image(call, block.at, {size, cpu.ds(), glyph_pattern, false},
                     with_default_colours(block.style, call.work.foreground, call.work.background));
}

}  // namespace ovx
