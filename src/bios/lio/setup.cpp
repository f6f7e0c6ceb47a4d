// The LIO entries that choose the screen, the view and the colours.
#include "bios/graphics.h"
#include "bios/lio/entries.h"
#include "bios/work_area.h"
#include "cpu/bus.h"
#include "machine/devices/gdc_palette.h"
#include "machine/devices/vram.h"

namespace ovx {
namespace {

using enum LioResult;

// A page number that leads to a bank past these is refused by the two functions that choose pages.
constexpr uint32_t banks = 2;

// The view spans 400 lines although the mode has 200; lio_prepare cuts it to the mode's height, so
// a later change to a 400-line mode needs no new view.
constexpr LioWorkArea initial_work_area = {
    .mode = LioMode::colour200,
    .active_page = 0,
    .shown_planes = 1,
    .foreground = 7,
    .background = 0,
    .reserved = 0,
    .palette = {0, 1, 2, 3, 4, 5, 6, 7},
    .view = {0, 0, 639, 399},
    .shown_bank = 0,
    .active_bank = 0,
};

// The screens that fit into one bank.
uint32_t pages_per_bank(const LioCall& call) {
    // A colour page takes all planes and a mono page just one, and the 200-line modes fit two
    // screens one above the other.
    switch (call.work.mode) {
        case LioMode::colour200: return 2;
        case LioMode::mono200: return 2 * call.plane_count();
        case LioMode::mono400: return call.plane_count();
        default: return 1;
    }
}

// Counts pages through the first bank and on into the second. With three planes, mono200 has six
// to a bank: page 7 is page 1 of bank 1, and page 12 would need bank 2 and fails. The mode must be
// final before this runs.
bool choose_active_page(LioCall& call, uint8_t page) {
    call.work.active_page = low_byte(page % pages_per_bank(call));
    call.work.active_bank = low_byte(page / pages_per_bank(call));
    return call.work.active_bank < banks;
}

// The low bits are a colour screen's number or a set of single planes; their top bit alone shows nothing.
bool choose_shown_page(LioCall& call, uint8_t page) {
    // With eight colours the number splits at 16: 17 is value 1 in bank 1, and 32 fails for want
    // of a bank 2. Value 8 is the one that shows nothing and passes in every mode, while 3 is too
    // high for colour200 but a valid set of two planes in mono400.
    const uint32_t none = call.colour_count();
    const std::array<uint32_t, 4> highest = {2, 2 * none, none, 1};
    call.work.shown_planes = low_byte(page % (2 * none));
    call.work.shown_bank = low_byte(page / (2 * none));
    const uint32_t planes = call.work.shown_planes;
    return call.work.shown_bank < banks && (planes <= highest[static_cast<size_t>(call.work.mode)] || planes == none);
}

// Works from the stored mode, pages and bank, so lio_screen calls it only once all of them are
// settled.
uint8_t graphics_mode_for(const LioCall& call) {
    using namespace graphics_mode;
    const LioCanvas canvas = lio_prepare(call);
    const uint8_t half = canvas.top_line ? lower_half : upper_half;
    return (call.work.mode <= LioMode::mono200 ? half : whole_screen) | (canvas.planes() == 1 ? monochrome : 0) |
           (call.work.shown_bank & 1 ? page : 0);
}

// Takes the raw byte, so numbers beyond the last mode are refused before they are cast. The
// comparison relies on the 200-line modes coming first in LioMode.
bool is_available(uint8_t mode) {
    const bool has_400_lines = work::display_flags & display_flag::high_resolution;
    return mode <= static_cast<uint8_t>(has_400_lines ? LioMode::colour400 : LioMode::mono200);
}

}  // namespace

LioResult lio_init(LioCall& call) {
    vramctl_set_access_bank(0);
    bios_graphics_set_mode(graphics_mode::upper_half);
    bios_graphics_start();
    ioport_out8(gdc_port::mode2, 0);
    gdc_default_palettes();
    call.work = initial_work_area;
    // Matches the 0 just written to the mode2 port; lio_color2 goes by this value to choose
    // between digital and analog colours.
    call.colour_mode = 0;
    return ok;
}

// A field that holds lio_default keeps its present setting. The mode comes first because both page
// choices depend on it, and the mode and bank are sent to the hardware only after both pages have
// been accepted.
LioResult lio_screen(LioCall& call) {
    struct Block {
        uint8_t mode, switches, active_page, shown_page;
    };
    constexpr uint8_t hidden = 0x02;
    auto block = lio_parameters<Block>();

    if (block.mode != lio_default) {
        if (!is_available(block.mode)) return illegal_argument;

        // The pages of the old mode mean nothing in the new one.
        if (const auto mode = static_cast<LioMode>(block.mode); mode != call.work.mode) {
            call.work.mode = mode;
            // Only the local copy of the block changes, so the caller's parameters stay as they
            // were.
            if (block.active_page == lio_default) block.active_page = 0;
            if (block.shown_page == lio_default) block.shown_page = 1;
        }
    }
    if (block.switches != lio_default) (block.switches & hidden ? bios_graphics_stop : bios_graphics_start)();
    if (block.active_page != lio_default && !choose_active_page(call, block.active_page)) return illegal_argument;
    if (block.shown_page != lio_default && !choose_shown_page(call, block.shown_page)) return illegal_argument;

    bios_graphics_set_mode(graphics_mode_for(call));
    ioport_out8(gdc_port::access_bank, call.work.active_bank);
    return ok;
}

LioResult lio_view(LioCall& call) {
    const auto view = lio_parameters<LioRect>();
    // Equal edges are refused too, so a view is at least two columns wide and two lines high.
    // Edges off the screen are accepted.
    if (view.left >= view.right || view.top >= view.bottom) return illegal_argument;
    call.work.view = view;
    return ok;
}

LioResult lio_color1(LioCall& call) {
    struct Block {
        uint8_t unused, background, border, foreground, colour_mode;
    };
    const auto block = lio_parameters<Block>();
    if (block.background != lio_default) call.work.background = block.background;
    if (block.foreground != lio_default) call.work.foreground = block.foreground;
    if (block.colour_mode == lio_default) return ok;

    // Without extended graphics a request for another colour mode still succeeds, but the mode
    // stays 0. With them and no 16-colour board the call fails, and the new foreground and
    // background are dropped with it.
    call.colour_mode = 0;
    if (work::display_flags & display_flag::extended_graphics) {
        if (!(work::display_flags & display_flag::colours16)) return illegal_argument;
        ioport_out8(gdc_port::mode2, block.colour_mode != 0);
        call.colour_mode = block.colour_mode;
    }
    return ok;
}

LioResult lio_color2(LioCall& call) {
    // A digital colour, or an analog one as the word 0GRBh.
    struct Block {
        uint8_t entry, low, high;
    };
    const auto block = lio_parameters<Block>();
    if (block.entry >= call.colour_count()) return illegal_argument;

    // For the word 035Ah, low is 5Ah and high is 03h, which gives blue 10, red 5 and green 3. Only
    // digital colours are also recorded in the work area.
    if (call.colour_mode == LioCall::analog16) {
        gdc_set_analog_palette(block.entry, component::blue, block.low & 0x0F);
        gdc_set_analog_palette(block.entry, component::red, block.low >> 4);
        gdc_set_analog_palette(block.entry, component::green, block.high & 0x0F);
    } else {
        call.work.palette[block.entry] = block.low & 7;
        gdc_set_digital_palette_nibble(block.entry, call.work.palette[block.entry]);
    }
    return ok;
}

}  // namespace ovx
