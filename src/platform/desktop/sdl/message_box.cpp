// The system's message box lies on the handheld's screen, where it needs no window manager and cannot get lost.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop/posix/unicode.h"
#include "platform/desktop/sdl/desk.h"
#include "platform/desktop/sdl/font.h"
#include "platform/desktop/sdl/queue.h"
#include "platform/desktop/sdl/system.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace ovx {
namespace {

constexpr uint16_t black = 0x0000, white = 0xFFFF, face_grey = 0xC618, error_red = 0x8000;
constexpr int line_height = 16, margin = 8;
constexpr int button_width = 56, button_height = 20;
constexpr DWORD poll_ms = 20;

// Works in landscape coordinates and drops what lies outside, so a box larger than the screen is
// cut off and does not write past the pixels.
void plot(int x, int y, uint16_t colour) {
    if (x >= 0 && x < frame_buffer.landscape_width() && y >= 0 && y < frame_buffer.landscape_height()) {
        frame_buffer.at_landscape(x, y) = colour;
    }
}

void fill(int left, int top, int width, int height, uint16_t colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) plot(x, y, colour);
    }
}

// Each fill leaves a line of the one before: black remains at the right and bottom, white at the
// left and top, which makes the panel look raised.
void panel(int left, int top, int width, int height) {
    fill(left, top, width, height, black);
    fill(left, top, width - 1, height - 1, white);
    fill(left + 1, top + 1, width - 2, height - 2, face_grey);
}

// Empty lines are kept, but a break at the very end adds none: "a\n\nb" gives three lines and
// "a\n" one. The views point into `text`, which must outlive them.
std::vector<std::u16string_view> split_lines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        end = std::min(text.find(u'\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The widest line sets the width, but never less than two buttons. Two lines of 100 pixels under a
// short caption give a width of 112 + 16 = 128 and a height of 3 * 16 + 20 + 24 = 92. The steps of
// `y` below have to add up to that same height.
void draw_box(const Font& font, std::u16string_view text, std::u16string_view caption) {
    const auto write = [&](int left, int top, std::u16string_view line, uint16_t colour) {
        font.draw(line, [&](int x, int y) { plot(left + x, top + y, colour); });
    };
    const auto lines = split_lines(text);
    int text_width = std::max(font.width(caption), 2 * button_width);
    for (const auto line : lines) text_width = std::max(text_width, font.width(line));

    const int width = text_width + 2 * margin;
    const int height = (static_cast<int>(lines.size()) + 1) * line_height + button_height + 3 * margin;
    const int left = (frame_buffer.landscape_width() - width) / 2;
    int y = (frame_buffer.landscape_height() - height) / 2;

    panel(left, y, width, height);
    fill(left + 2, y + 2, width - 4, line_height, error_red);
    write(left + margin, y + 4, caption, white);
    y += line_height + margin;
    for (const auto line : lines) {
        write(left + margin, y + 2, line, black);
        y += line_height;
    }
    panel(left + (width - button_width) / 2, y + margin, button_width, button_height);
    write(left + (width - font.width(u"OK")) / 2, y + margin + 4, u"OK", black);
}

// Releases and changes of focus stay in the queue: the program needs them when it goes on.
bool is_for_the_box(const MSG& message) {
    const UINT kind = message.message;
    return kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN || kind == WM_LBUTTONDOWN || kind == WM_LBUTTONUP ||
           kind == WM_CLOSE;
}

// Takes messages without dispatching them, so the window's procedure does not hear of them. The
// box goes when the pen is lifted, not when it comes down, or the release would be left for the
// program.
void wait_for_dismissal() {
    for (;;) {
        const std::optional<MSG> taken = take_message(is_for_the_box);
        if (!taken) {
            Sleep(poll_ms);
            continue;
        }
        const WPARAM key = taken->message == WM_KEYDOWN ? taken->wParam : 0;
        // The program must still learn that it is to close, so the message goes back into the
        // queue, at its end.
        if (taken->message == WM_CLOSE) post_message(*taken);
        if (taken->message == WM_CLOSE || taken->message == WM_LBUTTONUP) return;
        if (key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE) return;
    }
}

}  // namespace

void MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT) {
    if (!caption) caption = u"Error";
    std::fprintf(stderr, "%s: %s\n", desktop::to_utf8(caption).c_str(), desktop::to_utf8(text).c_str());

    // Before the main window is created and after it is destroyed there is no desk to draw on, so
    // the box opens one for itself and closes it again.
    const bool own_desk = !main_window.procedure;
    if (own_desk) {
        desk_open(desktop::to_utf8(caption).c_str(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }

    // Without a watched desk or a font the box could not be seen or dismissed, so nothing waits
    // and the line on the error stream has to do.
    if (const auto font = desk_is_watched() ? Font::create(line_height, false, false) : nullptr) {
        const std::vector<uint16_t> covered = frame_buffer.pixels;
        draw_box(*font, text, caption);
        wait_for_dismissal();
        // Copying into the existing storage keeps the pointer valid that GXBeginDraw gives out.
        std::ranges::copy(covered, frame_buffer.pixels.begin());
    }
    if (own_desk) desk_close();
}

}  // namespace ovx
