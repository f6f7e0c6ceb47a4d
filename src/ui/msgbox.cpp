/*
 * Lays out and runs a modal message box. `msgbox_show` has the text wrapped and everything
 * measured into the shared `box`, creates a dialog of that size and waits in the overlay's modal
 * loop. `msgbox_proc` gets no context of its own, so it builds the controls from `box` and stores
 * the pressed button there. `box` therefore has to stay untouched until the loop has ended and the
 * answer is read.
 */
#include "ui/msgbox.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "ui/dialog/dialog.h"
#include "ui/surface/frames.h"
#include "ui/surface/text.h"

namespace ovx {
namespace {

constexpr size_t max_lines = 8;  // the last one stays empty

// By `Answer`.
constexpr std::array<const char*, 8> button_texts{
    "",
    "OK",
    cancel_text,
    "\x92\x86\x8E\x7E",          // 中止
    "\x8D\xC4\x8E\x8E\x8D\x73",  // 再試行
    "\x96\xB3\x8E\x8B",          // 無視
    "\x82\xCD\x82\xA2",          // はい
    "\x82\xA2\x82\xA2\x82\xA6",  // いいえ
};

struct MessageBoxLayout {
    IconId icon;
    std::vector<Answer> buttons;
    int button_width;
    std::vector<std::string> lines;
    int line_height;
    Size size;
    Answer answer;

    bool has_icon() const { return icon != IconId::none; }
    int text_height() const { return static_cast<int>(lines.size()) * line_height; }
};

MessageBoxLayout box;

const MessageBoxMetrics& metrics() { return ui_metrics().message_box; }
int width_of(const char* text) { return text_extent(overlay.font, text).width; }
// The answer is the index, so `button_texts` has to keep the order of the enum.
const char* text_of(Answer button) { return button_texts[static_cast<size_t>(button)]; }

std::vector<Answer> buttons_of(uint32_t style) {
    switch (style & msgbox_style::buttons_mask) {
        case msgbox_style::ok_cancel: return {Answer::ok, Answer::cancel};
        case msgbox_style::abort_retry_ignore: return {Answer::abort, Answer::retry, Answer::ignore};
        case msgbox_style::yes_no_cancel: return {Answer::yes, Answer::no, Answer::cancel};
        case msgbox_style::yes_no: return {Answer::yes, Answer::no};
        case msgbox_style::retry_cancel: return {Answer::retry, Answer::cancel};
        // Values without a case, such as 0x0F, get a lone OK button, so the row is never empty.
        default: return {Answer::ok};
    }
}

// Breaks between any two characters.
std::vector<std::string> wrap(const char* text, int limit) {
    std::vector<std::string> lines(1);
    int width = 0;
    while (const int length = sjis_char_len(text)) {
        const std::string character(text, length);
        text += length;
        const bool printable = static_cast<uint8_t>(character[0]) >= ' ';
        const int advance = printable ? width_of(character.c_str()) : 0;
        // With a limit of 100 and characters 8 wide, twelve fit (96) and the thirteenth (104)
        // opens a new line. A two-byte character moves as a whole.
        const bool full = width + advance > limit || std::ssize(lines.back()) + length > metrics().line_bytes;
        // Of the control characters only a line feed breaks the line; others, such as a carriage
        // return, are dropped.
        if (printable ? full : character == "\n") {
            lines.emplace_back();
            width = 0;
            // Leaves before the character is stored, so text beyond the seventh line is cut. The
            // empty eighth line still counts in `text_height`.
            if (lines.size() == max_lines) break;
        }
        if (printable) lines.back() += character;
        width += advance;
    }
    return lines;
}

// Counts a gap after the last button too, which `msgbox_add_controls` allows for when it centres
// the row.
int button_row_width() { return static_cast<int>(box.buttons.size()) * (box.button_width + metrics().button_gap); }

void msgbox_layout(const char* text, uint32_t style) {
    const MessageBoxMetrics& m = metrics();
    // This also sets the answer to `closed`, the enum's zero, which remains if no button is
    // pressed.
    box = {};
    box.icon = static_cast<IconId>((style & msgbox_style::icon_mask) >> 4);
    box.buttons = buttons_of(style);
    box.lines = wrap(text, box.has_icon() ? m.line_limit_with_icon : m.line_limit);
    box.line_height = text_line_height(overlay.font);

    // No legible font gets three wide characters into the compact buttons, so they grow with their labels.
    box.button_width = m.button.width;
    for (const Answer button : box.buttons) {
        box.button_width = std::max(box.button_width, width_of(text_of(button)) + 2 * (frame_width + 1));
    }

    Size content{0, box.text_height()};
    for (const std::string& line : box.lines) content.width = std::max(content.width, width_of(line.c_str()));
    if (box.has_icon()) content = {content.width + m.icon_column, std::max(content.height, m.icon_text_height)};
    box.size = {std::max(content.width + m.margins.width, button_row_width() + m.button_row_margin),
                content.height + m.margins.height};
}

void msgbox_add_controls() {
    const MessageBoxMetrics& m = metrics();
    Point at = m.text;
    if (box.has_icon()) {
        dialog_add_control(ControlType::icon, 0, 0, box.icon,
                           {m.icon.left, m.icon.top, m.icon.width(), m.icon.height()});
        // Text lower than `icon_text_height` is centred on it: 12 in 32 moves down by 10. Taller
        // text stays at the top.
        at = at + Point{m.icon_column, std::max(m.icon_text_height - box.text_height(), 0) / 2};
    }
    for (const std::string& line : box.lines) {
        dialog_add_control(ControlType::left_text, 0, 0, line.c_str(),
                           {at.x, at.y, box.size.width - at.x, box.line_height});
        at.y += box.line_height;
    }

    // Two buttons 60 wide with gaps of 10 count as 140. In a box of 200 they start at (200 - 140 +
    // 10) / 2 = 35, which leaves 35 on the right as well.
    at = {(box.size.width - button_row_width() + m.button_gap) / 2, box.size.height - m.button_rise};
    for (const Answer button : box.buttons) {
        dialog_add_control(ControlType::button, static_cast<uint16_t>(button), 0, text_of(button),
                           {at.x, at.y, box.button_width, m.button.height});
        at.x += box.button_width + m.button_gap;
    }
}

void msgbox_proc(DialogEvent event, uint16_t id) {
    if (event == DialogEvent::init) msgbox_add_controls();
    // The control's id is the `Answer` that `msgbox_add_controls` gave the button.
    if (event == DialogEvent::command) box.answer = static_cast<Answer>(id);
    if (event == DialogEvent::command || event == DialogEvent::close_request) overlay_close();
}

}  // namespace

Answer msgbox_show(const char* text, const char* title, uint32_t style) {
    msgbox_layout(text, style);
    dialog_create(box.size, title, msgbox_proc);
    overlay_modal_loop();
    return box.answer;
}

}  // namespace ovx
