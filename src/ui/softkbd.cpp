/*
 * Shows the keyboard picture and turns pen positions into key presses. The picture is unpacked
 * once at init, and bits in `changes` record what the next `softkbd_draw` has to handle. A pen
 * point is looked up in constant tables, first by row and then by runs of equal keys. The code
 * found is kept in `held_key`, so that lifting the pen releases the key that was pressed, wherever
 * the pen is by then.
 */
#include "ui/softkbd.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "common/lzbmp.h"
#include "machine/devices/key_codes.h"
#include "machine/devices/keystat.h"
#include "machine/host.h"

namespace ovx {

extern const LzBlob keyboard_picture;

namespace {

struct SoftKeyboardState {
    uint8_t held_key = softkbd_no_key;
    uint8_t lamps = 0;  // the picture has none to show them with
    uint8_t changes = 0;
    std::vector<uint8_t> file;  // empty without a picture
    // Its rows point into `file`, so it may be used only while `file` is not empty.
    Bmp4Info picture{};
};

SoftKeyboardState softkbd;

// Keys of one width that stand side by side and whose codes count up.
struct KeyRun {
    uint8_t first_code;
    int key_width;
    int count = 1;
};

// `top` is inside the row and `bottom` is not, so adjoining rows share no line.
struct KeyRow {
    int top, bottom;
    std::span<const KeyRun> runs;
};

// The count has to stay 1: `key_in_row` adds the position in the run to the code, and only 0
// leaves `softkbd_no_key` intact.
constexpr KeyRun gap(int width) { return {softkbd_no_key, width}; }

using namespace key_code;

// The same keys are drawn from assets/pictures/keyboard.txt.
constexpr int first_column = 376;

// clang-format off
constexpr KeyRun function_row[] = {
    {stop, 12}, gap(3), {copy, 12}, gap(3), {function(1), 15, 5}, gap(3), {function(6), 17, 4}, {function(10), 10},
    {vf1, 17, 4}, {vf5, 10}};
// In each row the main block adds up to 186, here 15 + 13 * 12 + 15, so the keys to its right
// start at the same x. A changed width shifts all keys after it.
constexpr KeyRun digit_row[] = {
    {escape, 15}, {digit1, 12, 13}, {backspace, 15},
    {insert, 12}, {del, 12}, gap(4), {home, 12, 4}};
constexpr KeyRun upper_row[] = {
    {tab, 21}, {letter('Q'), 12, 12}, {enter, 21},
    {roll_up, 12}, {roll_down, 12}, gap(4), {pad(7), 12, 4}};
constexpr KeyRun middle_row[] = {
    {ctrl, 12}, {caps | locking, 12}, {letter('A'), 12, 12}, {enter, 18},
    {up, 24}, gap(4), {pad(4), 12, 4}};
constexpr KeyRun lower_row[] = {
    {shift, 30}, {letter('Z'), 12, 11}, {shift, 24},
    {left, 12}, {right, 12}, gap(4), {pad(1), 12, 4}};
constexpr KeyRun space_row[] = {
    gap(24), {kana | locking, 12}, {grph, 12}, {nfer, 18}, {space, 78}, {xfer, 18}, gap(24),
    {down, 24}, gap(4), {pad(0), 12, 3}, {enter, 12}};
// clang-format on

constexpr KeyRow rows[] = {
    {2, 14, function_row}, {14, 28, digit_row}, {28, 40, upper_row},
    {40, 52, middle_row},  {52, 64, lower_row}, {64, 76, space_row},
};

uint8_t key_in_row(const KeyRow& row, int x) {
    for (const KeyRun& run : row.runs) {
        // In the digit row, x = 40 is 25 after Escape, and 25 / 12 = 2 gives the code `digit1` +
        // 2.
        if (x < run.key_width * run.count) return static_cast<uint8_t>(run.first_code + x / run.key_width);
        x -= run.key_width * run.count;
    }
    return softkbd_no_key;
}

void softkbd_load_image() {
    softkbd.file = lzbmp_unpack(keyboard_picture);
    // Dropping the file on failure makes an empty `file` the one sign of a missing picture.
    if (scrdraw_parse_bmp4(softkbd.picture, softkbd.file) != 0) softkbd_free();
    softkbd.changes |= softkbd_change::picture;
}

}  // namespace

void softkbd_init() {
    softkbd = {};
    softkbd_load_image();
}

// Assigning a new vector gives the memory back, which `clear` would not do.
void softkbd_free() { softkbd.file = std::vector<uint8_t>(); }

int softkbd_get_size(Size& size) {
    if (softkbd.file.empty()) return 1;
    size = {softkbd.picture.width, softkbd.picture.height};
    return 0;
}

uint8_t softkbd_dirty() { return softkbd.changes; }

bool softkbd_draw(const PictureTarget& target, PaletteConverter convert, bool force) {
    if (force) softkbd.changes = softkbd_change::lamps | softkbd_change::picture;
    // The bits are used up even if no picture can be drawn. A change of lamps alone draws nothing
    // but still returns true.
    const uint8_t changes = std::exchange(softkbd.changes, 0);
    if (!(changes & softkbd_change::picture) || softkbd.file.empty() || !convert) {
        return changes & softkbd_change::lamps;
    }

    Bmp4Info visible = softkbd.picture;
    // Narrowing the copy crops the right side only, as rows are found by `row_step`. Without it,
    // `scrdraw_bmp4` would refuse a picture wider than the target.
    visible.width = std::min(visible.width, target.width);
    scrdraw_bmp4(target, visible, convert, picture_align::top_left);
    return true;
}

uint8_t softkbd_hit_test(Point pen) {
    if (pen.x < first_column) return softkbd_no_key;
    for (const KeyRow& row : rows) {
        if (row.top <= pen.y && pen.y < row.bottom) return key_in_row(row, pen.x - first_column);
    }
    return softkbd_no_key;
}

void softkbd_pen_down(Point pen) {
    // Releases the previous key if two pen-downs come without a pen-up between them.
    softkbd_pen_up();
    softkbd.held_key = softkbd_hit_test(pen);
    if (softkbd.held_key != softkbd_no_key) keystat_press({&softkbd.held_key, 1}, key_holder::soft_keyboard);
}

void softkbd_pen_up() {
    // Cleared as it is read, so a second pen-up releases nothing.
    const uint8_t key = std::exchange(softkbd.held_key, softkbd_no_key);
    if (key != softkbd_no_key) keystat_release({&key, 1}, key_holder::soft_keyboard);
}

void softkbd_set_lock_state(uint8_t lamps) {
    softkbd.lamps = lamps;
    softkbd.changes |= softkbd_change::lamps;
}

}  // namespace ovx
