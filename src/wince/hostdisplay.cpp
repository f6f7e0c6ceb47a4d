/*
 * Shows the machine's 16-bit picture on the handheld's screen: straight in the frame buffer,
 * halved from a full-size buffer, or by way of a base copy that shows through an overlay.
 * hostdisplay_open has to succeed first; then the renderer draws between hostdisplay_lock and
 * hostdisplay_unlock, and the unlock does the halving, the surroundings and the overlay. The
 * global hostdisplay holds the shared state, and nothing reaches the screen while its state is not
 * 0. Stylus positions are turned into area coordinates here as well, and the direction pad can be
 * turned to suit the area.
 */
#include "wince/hostdisplay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/hosttext.h"
#include "common/lzbmp.h"
#include "platform/gapi.h"
#include "screen/screen.h"
#include "ui/overlay.h"
#include "ui/platform_settings.h"
#include "ui/screen_profile.h"
#include "ui/softkbd.h"
#include "wince/hostkey.h"

namespace ovx {

extern const LzBlob background_picture;

namespace {

// Also fixes the row length of full_size_picture: its rows are 640 pixels apart even when the
// picture is narrower.
constexpr Size largest_picture{640, 480};
constexpr Size portrait_area{480, 480};
constexpr int menu_corner_size = 32;
constexpr uint16_t black = 0;

// Where the renderer draws for a screen that shows its picture at half size.
std::vector<uint16_t> full_size_picture;

// The 1 lets a caller return the message as its own failure.
int fail(const char16_t* text) {
    MessageBoxW(nullptr, text, u"Error", MB_ICONERROR);
    return 1;
}

int fail(const char* format, Size size) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, size.width, size.height);
    std::array<char16_t, text.size()> wide{};
    hosttext_to_wide(wide, text.data());
    return fail(wide.data());
}

// For buffers without padding between rows only: at a width of 640 the rows are 1280 bytes apart.
PictureTarget packed_target(uint16_t* pixels, Size size) {
    constexpr int pixel_size = sizeof *pixels;
    return {reinterpret_cast<uint8_t*>(pixels), size.width, size.height, pixel_size, size.width * pixel_size};
}

// Takes its steps from the layout, not from the screen's pitches, so that x and y stay those of
// the area even when it lies turned on the screen.
PictureTarget area_in(uint8_t* frame_buffer) {
    const DisplayLayout& layout = hostdisplay.layout;
    return {frame_buffer + layout.start, layout.area.width, layout.area.height, layout.x_step, layout.y_step};
}

PictureTarget base_copy_target() { return packed_target(hostdisplay.base_copy->pixels16(), hostdisplay.layout.area); }

// The frame buffer, which can be written for as long as the object lives.
class Drawing {
public:
    // A borrowed frame buffer is asked for anew each time, since its address is only good until
    // GXEndDraw.
    Drawing()
        : pixels_(screen_profile->borrows_frame_buffer ? static_cast<uint8_t*>(GXBeginDraw())
                                                       : hostdisplay.screen.pixels) {}
    ~Drawing() {
        if (screen_profile->borrows_frame_buffer) GXEndDraw();
    }
    // A copy would call GXEndDraw a second time.
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    PictureTarget area() const { return area_in(pixels_); }

    PictureTarget whole() const {
        const FramebufferInfo& screen = hostdisplay.screen;
        return {pixels_, screen.width, screen.height, screen.x_pitch, screen.y_pitch};
    }

private:
    uint8_t* pixels_;
};

int picture_scale() { return screen_profile->halves_picture ? 2 : 1; }

// The part of the machine's picture that the area has room for.
Size visible_picture() {
    // Counted in the renderer's pixels, before any halving. With an area of 320x240 that halves, a
    // picture of 640x400 stays whole, as 640x480 would fit; without halving it is cut to 320x240.
    // Negative sizes become 0.
    const Size area = hostdisplay.layout.area, picture = hostdisplay.picture;
    return {std::clamp(picture.width, 0, std::min(largest_picture.width, area.width * picture_scale())),
            std::clamp(picture.height, 0, std::min(largest_picture.height, area.height * picture_scale()))};
}

// Where that part is in the area.
Rect picture_rect() {
    // Counted in the area's pixels: 640x400 halved gives 320x200, and an odd last row or column is
    // dropped.
    const Size visible = visible_picture();
    return {0, 0, visible.width / picture_scale(), visible.height / picture_scale()};
}

// Of two pairs of pixels. With green in the upper half of a word, all three colours have room to be summed at once.
constexpr uint16_t mean_of(uint32_t upper, uint32_t lower) {
    // Selects green in the upper half and red and blue in the lower half. The gaps above the
    // fields take the carries: four blues of 31 and the rounding make 126, which needs seven bits
    // and stays below red at bit 11.
    constexpr uint32_t fields = 0x07E0F81F, one_in_each_field = 0x00200801;
    // The first term has one pixel's red and blue and the other's green; the rotation supplies the
    // rest, so both pixels are summed in full.
    constexpr auto sum = [](uint32_t pair) { return (pair & fields) + (std::rotl(pair, 16) & fields); };
    // Adding 2 to each sum of four rounds to nearest, with halves going up: blues of 0, 0, 1 and 1
    // give (2 + 2) >> 2 = 1. The mask then removes bits shifted down from the field above.
    const uint32_t mean = (sum(upper) + sum(lower) + 2 * one_in_each_field) >> 2 & fields;
    // Green moves down between red and blue, and the cast drops its copy in the upper half.
    return static_cast<uint16_t>(mean | mean >> 16);
}

void halve_picture(const PictureTarget& target) {
    const Rect rect = picture_rect();
    for (int y = 0; y < rect.bottom; ++y) {
        // Area row y comes from rows 2y and 2y + 1, so the last of 240 rows reads rows 478 and
        // 479. Each load below takes two neighbouring pixels in one word.
        const uint16_t* upper = &full_size_picture[2 * y * largest_picture.width];
        const uint16_t* lower = upper + largest_picture.width;
        for (int x = 0; x < rect.right; ++x) {
            target.at(x, y) = mean_of(load_le<uint32_t>(&upper[2 * x]), load_le<uint32_t>(&lower[2 * x]));
        }
    }
}

// A PaletteConverter.
void hostdisplay_bgrx_to_565(std::span<uint16_t> values, std::span<const BmpPaletteEntry> colours, int bits_per_pixel) {
    // Leaves the values as they were for any other depth. There must be room for as many values as
    // there are colours.
    if (bits_per_pixel != 16) return;
    std::ranges::transform(colours, values.begin(), [](BmpPaletteEntry c) {
        return hostdisplay_rgb_to_565(c.red << 16 | c.green << 8 | c.blue);
    });
}

void hostdisplay_draw_picture(std::span<const uint8_t> bmp_file, const PictureTarget& target) {
    scrdraw_bmp4(target, bmp_file, hostdisplay_bgrx_to_565, picture_align::centre | picture_align::middle);
}

// A larger picture or a closed menu may have left pixels around the picture.
void draw_surroundings(const PictureTarget& area) {
    // The picture itself is left out, so a finished frame is not painted over. Black goes first
    // because the keyboard band belongs to the surroundings wherever the picture does not reach
    // it.
    rect_subtract(picture_rect(), area.bounds(), [&](const Rect& rect) { scrdraw_fill_rect(area, rect, black); });
    if (!hostdisplay.keyboard_band.empty()) {
        softkbd_draw(area.part(hostdisplay.keyboard_band), hostdisplay_bgrx_to_565, true);
    }
}

void set_picture_size(Size size) {
    // Compares and stores in one step, so a renderer that repeats the same size causes no redraw
    // of the surroundings.
    if (std::exchange(hostdisplay.picture, size) != size) hostdisplay_request_keyboard_redraw();
}

// To the area and to the surface. 0, or 1 after a message box when nothing is left.
int hostdisplay_clip(Rect& rect, const Surface& surface) {
    rect = surface_clip_rect(surface, intersection(rect, rect_at({0, 0}, hostdisplay.layout.area)));
    return rect.empty() ? fail(u"calc ?? ...") : 0;
}

// Visits the pixels of a rectangle on the screen, each with its index in the overlay and in the base copy.
template <class Visitor>
void for_overlay_pixels(Rect rect, Visitor visit) {
    // Both surfaces are needed, as the visitors read the overlay's mask and the base copy by the
    // same index.
    if (hostdisplay.state || !overlay.surface || !hostdisplay.base_copy) return;
    // An empty rectangle has to be caught before hostdisplay_clip, which would answer it with a
    // message box.
    if (rect.empty() || hostdisplay_clip(rect, *overlay.surface) != 0) return;

    // Borrowed only after the checks, and held until the last pixel has been visited.
    const Drawing drawing;
    const PictureTarget area = drawing.area();
    for (int y = rect.top; y < rect.bottom; ++y) {
        // The index follows the overlay's rows but is used for the base copy too, so the two must
        // have the same size.
        const int row = overlay.surface->offset_of({0, y});
        for (int x = rect.left; x < rect.right; ++x) visit(area.at(x, y), row + x);
    }
}

// Shows the base copy wherever the overlay is clear.
void hostdisplay_compose_overlay() {
    if (!overlay.surface || !hostdisplay.base_copy) return;
    // Taken only when both surfaces exist; until then the request stays for a later frame. When it
    // is set, draw_surroundings has just changed the base copy outside the picture, so the whole
    // area has to be shown.
    const bool whole_area = std::exchange(hostdisplay.redraw_keyboard, false);
    const uint8_t* mask = overlay.surface->alpha;
    const uint16_t* base = hostdisplay.base_copy->pixels16();
    for_overlay_pixels(whole_area ? hostdisplay.base_copy->bounds() : picture_rect(), [=](uint16_t& pixel, int index) {
        if (mask[index] == overlay_mask::emulated) pixel = base[index];
    });
}

void hostdisplay_query_framebuffer(FramebufferInfo& info) {
    // There is no lasting address to report here, so pixels stays null and Drawing fetches one for
    // each use.
    if (screen_profile->borrows_frame_buffer) {
        const GXDisplayProperties p = GXGetDisplayProperties();
        const int width = static_cast<int>(p.cxWidth), height = static_cast<int>(p.cyHeight);
        info = {nullptr, width, height, p.cbxPitch, p.cbyPitch, p.cBPP, p.ffFormat};
        return;
    }
    // Starts as zeros, so a driver that fills nothing in reports 0 bits per pixel, which
    // hostdisplay_open refuses. A format other than 565 or 555 likewise ends up as 0.
    RawFrameBufferInfo raw{};
    HDC dc = GetDC(nullptr);
    ExtEscape(dc, GETRAWFRAMEBUFFER, sizeof raw, &raw);
    ReleaseDC(nullptr, dc);

    const uint32_t format = raw.wFormat == FORMAT_565 ? kfDirect565 : (raw.wFormat == FORMAT_555 ? kfDirect555 : 0);
    auto* pixels = static_cast<uint8_t*>(raw.pFramePointer);
    info = {pixels, raw.cxPixels, raw.cyPixels, raw.cxStride, raw.cyStride, raw.wBPP, format};
}

}  // namespace

// ---- Opening and closing

void hostdisplay_set_default_size() {
    hostdisplay = {};
    hostdisplay.picture = largest_picture;
}

// Until every check has passed, state keeps the closed bit, so a failed opening leaves drawing
// switched off. hostdisplay.type must be set beforehand, because the placement depends on it.
int hostdisplay_open(HWND window, Size area) {
    if (area.width <= 0 || area.height <= 0) return fail("??? w%d x h%d...", area);
    if (!GXOpenDisplay(window, GX_FULLSCREEN)) return fail(u"Couldn't GAPI Object");

    FramebufferInfo& screen = hostdisplay.screen;
    hostdisplay_query_framebuffer(screen);
    if (screen.bits_per_pixel != 16) return fail(u"Only 16bit color support...");
    if (!(screen.format & kfDirect565)) return fail(u"Only 16bit(565) support...");
    if (!display_place(hostdisplay.layout, hostdisplay.type, area, screen)) return fail("Required w%d x h%d...", area);

    // Stays empty for a screen that does not halve, where hostdisplay_lock never hands it out.
    full_size_picture.assign(screen_profile->halves_picture ? largest_picture.width * largest_picture.height : 0,
                             black);
    // Must come before the clearing, which does nothing while a state bit is set.
    hostdisplay.state = 0;
    hostdisplay_clear(true);

    Size keyboard{};
    if (screen_profile->has_keyboard) {
        softkbd_init();
        softkbd_get_size(keyboard);
    }
    // A keyboard 80 high in an area 240 high gets the rows from 160 to 240. Without a keyboard the
    // band starts at its own bottom, so it is empty and draw_surroundings skips it.
    hostdisplay.keyboard_band = {0, std::max(area.height - keyboard.height, 0), area.width, area.height};
    return 0;
}

// The bit is added, not assigned, so a suspended display remains marked as suspended too.
void hostdisplay_close() {
    hostdisplay.state |= display_state::closed;
    GXCloseDisplay();
    softkbd_free();
}

// The picture keeps its size: the renderer would not tell it again, and a taller one would cover the keyboard.
void hostdisplay_set_layout(int layout) {
    const auto reopen = [](LayoutType type, Size area) {
        hostdisplay.type = type;
        hostdisplay_close();
        return hostdisplay_open(nullptr, area);
    };

    // The overlay and the base copy have the old area's size.
    overlay_close();

    const LayoutType previous = hostdisplay.type, type = static_cast<LayoutType>(layout);
    // When the new layout cannot be opened, the previous one is opened again with the area still
    // in the layout, which a failed attempt therefore must not change. The setting goes back with
    // it, so that it names the layout in use.
    if (reopen(type, type == LayoutType::portrait ? portrait_area : screen_profile->area) != 0) {
        reopen(previous, hostdisplay.layout.area);
        platform_settings.screen_layout = static_cast<uint8_t>(previous);
    }
    // Opening has cleared the screen, so everything has to be drawn again.
    screen_redraw_all();
}

uint8_t hostdisplay_set_active(bool active) {
    const uint8_t previous = hostdisplay.state;
    // The bit must be cleared before the overlay is shown, or for_overlay_pixels would return at
    // once. A closed display still shows nothing.
    set_bits(hostdisplay.state, display_state::suspended, !active);

    // The overlay may have changed while nothing could be drawn.
    if (active) hostdisplay_overlay_show(rect_at({0, 0}, hostdisplay.layout.area));
    return previous;
}

void hostdisplay_clear(bool with_background_picture) {
    if (hostdisplay.state) return;
    const Drawing drawing;
    // Covers the whole screen, including what lies outside the area; the background picture then
    // goes into the area alone.
    scrdraw_fill_rect(drawing.whole(), drawing.whole().bounds(), black);
    if (with_background_picture) hostdisplay_draw_picture(lzbmp_unpack(background_picture), drawing.area());
}

// ---- For the renderer

void hostdisplay_set_width(int width) { set_picture_size({width, hostdisplay.picture.height}); }
void hostdisplay_set_height(int height) { set_picture_size({hostdisplay.picture.width, height}); }
// Only leaves a request, which a later hostdisplay_unlock carries out.
void hostdisplay_request_keyboard_redraw() { hostdisplay.redraw_keyboard = true; }

// Null while closed or suspended, which hostdisplay_unlock accepts. Otherwise the renderer gets
// the full-size buffer if the screen halves, else the base copy if there is one, else the frame
// buffer.
const DisplayLock* hostdisplay_lock() {
    if (hostdisplay.state) return nullptr;

    // A frame buffer that has to be borrowed is never behind a lock: its screen is one that halves the picture.
    const PictureTarget target = [] {
        if (screen_profile->halves_picture) return packed_target(full_size_picture.data(), largest_picture);
        return hostdisplay.base_copy ? base_copy_target() : area_in(hostdisplay.screen.pixels);
    }();
    const Size size = visible_picture();

    // Each call overwrites the same object, so only one lock can be in use at a time.
    static DisplayLock lock;
    lock = {target.pixels, target.x_step, target.y_step, size.width, size.height, target.bits_per_pixel};
    return &lock;
}

// Must follow the drawing of each frame: on a halving screen, or with a base copy, the renderer's
// pixels are not visible before this.
void hostdisplay_unlock(const DisplayLock* lock) {
    if (!lock) return;
    const auto finish = [](const PictureTarget& area) {
        if (screen_profile->halves_picture) halve_picture(area);
        if (hostdisplay.redraw_keyboard) draw_surroundings(area);
    };
    // The copy is completed first and composed after that, so the screen gets the new frame.
    // hostdisplay_compose_overlay also takes back the redraw request, which the direct path does
    // itself.
    if (hostdisplay.base_copy) {
        finish(base_copy_target());
        if (overlay.surface) hostdisplay_compose_overlay();
    } else {
        // The temporary Drawing lives to the end of the statement, so the frame buffer is given
        // back only after finish has returned.
        finish(Drawing().area());
        hostdisplay.redraw_keyboard = false;
    }
}

// ---- For the overlay

int hostdisplay_overlay_create(OverlayFormat& format) {
    const Size area = hostdisplay.layout.area;
    // Has to exist before the redraw, so that the renderer is handed the copy and fills it.
    hostdisplay.base_copy = surface_create(area);
    if (!hostdisplay.base_copy) return 1;

    // This brings the keyboard along.
    screen_redraw_all();
    format = {area.width, area.height, hostdisplay.base_copy->bits_per_pixel};
    return 0;
}

// From here on hostdisplay_lock leads past the copy again.
void hostdisplay_overlay_destroy() { hostdisplay.base_copy.reset(); }

// Covered pixels show the overlay. A pixel that is no longer covered gets the base copy once and
// is marked as emulated, after which hostdisplay_compose_overlay keeps it up to date. Pixels
// already marked are left alone.
void hostdisplay_overlay_show(const Rect& rect) {
    for_overlay_pixels(rect, [](uint16_t& pixel, int index) {
        uint8_t& mask = overlay.surface->alpha[index];
        if (mask & overlay_mask::covered) {
            pixel = overlay.surface->pixels16()[index];
        } else if (mask != overlay_mask::emulated) {
            pixel = hostdisplay.base_copy->pixels16()[index];
            mask = overlay_mask::emulated;
        }
    });
}

// ---- Input

bool screen_is_landscape() { return GetSystemMetrics(SM_CXSCREEN) >= GetSystemMetrics(SM_CYSCREEN); }

// On a frame buffer 240 wide and 320 high, a landscape pen at (0, 0) becomes (0, 319), and one at
// (319, 239) becomes (239, 0).
Point hostdisplay_map_stylus(Point pen) {
    // A system in landscape counts from the frame buffer's bottom-left corner.
    const Point pixel = screen_is_landscape() ? Point{pen.y, hostdisplay.screen.height - 1 - pen.x} : pen;
    const auto [x, y] = hostdisplay.layout.area_point(pixel);
    const auto [width, height] = hostdisplay.layout.area;
    // Both sides map to the same value: in an area 320 wide, x = -5 and x = 400 both give 320,
    // while 319 stays.
    return {x < 0 ? width : std::min(x, width), y < 0 ? height : std::min(y, height)};
}

// Only shifts the origin; a pen above the band gets a negative y.
Point hostdisplay_to_keyboard_coords(Point pen) { return pen - top_left(hostdisplay.keyboard_band); }

bool hostdisplay_is_menu_corner(Point pen) {
    const int bottom = hostdisplay.layout.area.height;
    // In an area 240 high the corner begins at y = 208.
    return rect_contains({0, bottom - menu_corner_size, menu_corner_size, bottom}, pen);
}

void hostdisplay_swap_dpad() {
    if (!hostdisplay.layout.rotated_only) return;
    auto& [up, down, left, right] = gapi_keys.directions;
    // A quarter turn: up takes left's key, left takes down's, down takes right's and right takes
    // up's. The exchanges run from the innermost outwards, so no key is lost. Each call turns
    // further, and four calls restore the start.
    up.vk = std::exchange(left.vk, std::exchange(down.vk, std::exchange(right.vk, up.vk)));
}

}  // namespace ovx
