// Font files and the cache, in every state of repair: they are loaded, and then some text is drawn with them.
//
// The files are far larger than an input should be, so the input gives each one's size and its first bytes, which is
// where the headers are. The rest is ink.

#include "common/bmp.h"
#include "common/host_path.h"
#include "machine/font_memory.h"
#include "screen/font.h"
#include "screen/font_bitmap.h"
#include "screen/font_rom.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"
#include "support/target.h"

namespace ovx {
namespace {

constexpr uint32_t bitmap_size = 62 + 0x80000;
constexpr uint32_t largest_file = 0x90000;
constexpr uint8_t ink = 0x5A;

constexpr struct {
    const char* name;
    uint32_t size;
} font_files[] = {
    {"font.tmp", bitmap_size},         {"FONT.BMP", bitmap_size},       {"chosen.bmp", bitmap_size},
    {font_file::fontrom, 0x46800},     {font_file::pc88_ank, 0x1800},   {font_file::pc88_level1, 0x20000},
    {font_file::pc88_level2, 0x20000}, {font_file::subsys_ank8, 0x800}, {font_file::subsys_kanji, 0x20000},
    {font_file::x1_ank8, 0x800},       {font_file::x1_ank16, 0x1000},   {font_file::x1_kanji, 0x4AC00},
    {font_file::cgrom, 0x3B800},
};

// One machine serves all inputs, with a screen of two rows: starting it and filling 25 would take most of the time.
void prepare_machine(const TempFolder& program_folder) {
    static const TestMachine machine;
    hostfile_set_program_folder(program_folder.path("ovx").c_str());
    headless.glyphs_drawn = 0;
    for (const GdcPorts& ports : {text_gdc, graphics_gdc}) ports.send(0x0E, {0x10, 0x4E, 7, 0x25, 7, 7, 32, 0x64});
}

void write_file(const TempFolder& folder, FuzzInput& input) {
    const auto& file = input.pick(font_files);
    const uint32_t size = (file.size + input.dword()) % largest_file;
    const auto head = input.take(input.byte());
    std::string bytes(head.begin(), head.end());
    bytes.resize(size, ink);
    folder.write(file.name, bytes);
}

// A file's name, after as many harmless steps as it takes to reach the longest path and beyond.
std::string configured_path(const TempFolder& folder, FuzzInput& input) {
    std::string name = input.pick(font_files).name;
    for (int steps = input.byte(); steps > 0; --steps) name.insert(0, "./");
    return folder.path(name);
}

bool is_blank(uint32_t glyph) {
    return std::ranges::count(font_memory.subspan(glyph, font_offset::glyph_size), 0) == font_offset::glyph_size;
}

void check_reserved_glyphs() {
    require(is_blank(font_offset::blank) && is_blank(font_offset::last_blank));
    for (uint32_t cell = 0; cell < 0x80; ++cell) {
        for (const uint32_t row : {font_row::first_user_defined, font_row::first_user_defined + 1}) {
            const uint32_t left = font_offset::kanji(row, cell);
            require(is_blank(left) && is_blank(left + font_offset::right_half));
        }
    }
}

void draw_text(FuzzInput& input) {
    const uint8_t flip_flops = input.byte();
    for (int number = 0; number < 7; ++number) ioport_out8(0x68, 2 * number + (flip_flops >> number & 1));
    ioport_out8(0x68, 0x0F);
    for (uint32_t cell = 0; cell < 160; ++cell) {
        mem_write16(0xA0000 + 2 * cell, input.word());
        mem_write8(0xA2000 + 2 * cell, input.byte());
    }
    text_gdc.start();
    draw_screen();
}

Bytes bitmap_headers() {
    BmpFileHeader file_header;
    BmpInfoHeader header;
    bmp_build_info_header(header, {2048, 2048, 1});
    bmp_build_file_header(&file_header, header);
    Bytes bytes(bytes_of(file_header).begin(), bytes_of(file_header).end());
    bytes.insert(bytes.end(), bytes_of(header).begin(), bytes_of(header).end());
    return bytes;
}

}  // namespace

// Each file alone and whole, as the configured one.
std::vector<Bytes> fuzz_seeds() {
    std::vector<Bytes> seeds;
    for (uint8_t file = 0; file < std::size(font_files); ++file) {
        const Bytes head = font_files[file].size == bitmap_size ? bitmap_headers() : Bytes{};
        Bytes seed = {1, file, 0, 0, 0, 0, static_cast<uint8_t>(head.size())};
        seed.insert(seed.end(), head.begin(), head.end());
        seed.insert(seed.end(), {file, 0, file == 0, 0x08, 'A', 0x00, 0xE1, 0x10, 0x21, 0xE1, 0x10, 0xA1, 0xE1});
        seeds.push_back(seed);
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    FuzzInput input(bytes);
    const TempFolder folder;
    prepare_machine(folder);

    for (int count = input.byte() % 8; count > 0; --count) write_file(folder, input);
    const std::string path = configured_path(folder, input);
    headless.has_font = input.byte() == 1;  // seldom, since drawing the cache is slow
    font_load(path.c_str(), true);

    check_reserved_glyphs();
    const bool drew_cache = headless.glyphs_drawn > 0;
    if (drew_cache) require(font_read_bmp(folder.path("font.tmp").c_str(), font_bitmap_parts) == 0);
    draw_text(input);
}

}  // namespace ovx
