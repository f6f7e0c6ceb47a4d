/*
 * Opens dialogs in a test program, works them with taps and drags of the pen, and checks the
 * values of the controls, the pixels on the screen and the events sent. The dialog's callback
 * appends to the global `events`, and `take_events` hands them over and empties the list, so each
 * check sees what has happened since the last one. A message box holds its caller until it is
 * answered, so those tests leave their taps with `when_modal` before they show it.
 */
#include "ui/dialog/dialog.h"

#include <string>
#include <utility>
#include <vector>

#include "ui/msgbox.h"
#include "ui/surface/text.h"
#include "ui/user.h"

namespace ovx {
namespace {

using enum ControlType;
using Events = std::vector<std::pair<DialogEvent, uint16_t>>;
Events events;

constexpr uint16_t id = 10;
const Events one_command{{DialogEvent::command, id}};

class Dialog : public testing::Test {
protected:
    Dialog() {
        dialog_create({300, 200}, "Title", [](DialogEvent event, uint16_t from) { events.emplace_back(event, from); });
        // The list is global, so what an earlier test or the creation itself has sent is dropped
        // here.
        events.clear();
    }

    static Events take_events() { return std::exchange(events, {}); }
    static int value(uint16_t of = id) { return dialog_send(dlgctl_get_value, of); }
    // Offsets count from the top left corner of the control, not of the window.
    static void tap(Point offset, uint16_t of = id) { TestProgram::tap(point_in(of, offset)); }
    static void drag_in(Point from, Point to) { drag(point_in(id, from), point_in(id, to)); }

    // With room for five rows of 16 pixels, and its scroll bar from column 82.
    static void add_list(int rows) {
        dialog_add_control(list_box, id, 0, {}, {10, 10, 100, 84});
        for (int i = 0; i < rows; ++i) dialog_send(dlgctl_add_item, id, "row");
    }
    static int first_row() { return std::get<ListBox>(dialog_find_control(id)->data).first_row; }

private:
    TestProgram program_;
};

TEST_F(Dialog, ButtonsActWhenReleasedInside) {
    // The window is 306 by 225 around an inside of 300 by 200, and is centred on 640 by 480: (640
    // - 306) / 2 = 167.
    EXPECT_EQ(surface_get_rect(*dialog.window), (Rect{167, 127, 473, 352}));
    dialog_add_control(button, id, 0, "Go", {10, 10, 50, 20});
    // Column 50 is the first outside a button 50 wide. Neither leaving nor entering with the pen
    // down counts as a press.
    drag_in({5, 5}, {50, 5});
    drag_in({50, 5}, {5, 5});
    EXPECT_EQ(take_events(), Events{});
    tap({49, 19});
    EXPECT_EQ(take_events(), one_command);

    // A disabled button stays silent. The tap at (285, 4) in the window hits the close box, which
    // sends a request and leaves the dialog open; closing it is what sends `destroy`.
    dialog_send(dlgctl_set_enabled, id, false);
    tap({5, 5});
    TestProgram::tap({167 + 285, 127 + 4});
    EXPECT_EQ(take_events(), (Events{{DialogEvent::close_request, 0}}));
    overlay_close();
    EXPECT_EQ(take_events(), (Events{{DialogEvent::destroy, 0}}));
}

TEST_F(Dialog, OnlyTheTitleBarDragsTheWindow) {
    drag({300, 250}, {320, 270});
    // The pen moves by (-50, 10), and the window goes from (167, 127) to (117, 137). The first
    // drag began below the title bar and moved nothing.
    drag({300, 135}, {250, 145});
    EXPECT_EQ(dialog.window->place, (Point{117, 137}));
}

TEST_F(Dialog, RadioButtonsAndCheckBoxesEndWithTheirLabels) {
    dialog_add_control(radio, 11, control_flag::new_group, "a", {10, 10, 200, 13});
    dialog_add_control(radio, 12, 0, "b", {10, 30, 200, 13});
    dialog_add_control(radio, 13, control_flag::new_group, "c", {10, 50, 200, 13});
    dialog_add_control(check_box, 14, 0, "label", {10, 70, 200, 13});
    // 11 and 12 form one group and 13 another, so 12 clears 11 and leaves 13 on. A second tap on
    // 12 does not clear it.
    for (const uint16_t each : {11, 13, 12, 12}) tap({5, 5}, each);
    // Still inside the 200 columns of the control, but beyond its short label, so 12 stays chosen.
    tap({100, 5}, 11);
    EXPECT_EQ((std::array{value(11), value(12), value(13)}), (std::array{0, 1, 1}));

    const int end = 18 + text_extent(overlay.font, "label").width;
    // `end` is the first column past the label and misses, the one before it sets the box, and
    // column 0 clears it again.
    for (const auto& [x, expected] : {std::pair{end, 0}, {end - 1, 1}, {0, 0}}) {
        tap({x, 5}, 14);
        EXPECT_EQ(value(14), expected);
    }
}

TEST_F(Dialog, SlidersStepAndDrag) {
    // The thumb is 7 long, and travels 100.
    const struct {
        SliderRange range;
        int start, pen_down, pen_up, expected;
    } cases[] = {
        {{100, 1000}, 100, 60, 60, 156}, {{1, 16}, 16, 10, 10, 15},     {{16, 1}, 16, 60, 60, 15},
        {{0, 200}, 100, 53, 63, 120},    {{0, 200}, 100, 49, 39, 80},   {{0, 200}, 100, 48, 0, 88},
        {{-5, 5}, 0, 53, -20, -5},       {{5, -5}, 0, 57, 150, -5},     {{0, 3}, 0, 0, 17, 1},
        {{0, 3}, 0, 0, 16, 0},           {{0, 48}, 1000, 103, 103, 48}, {{7, 7}, 3, 3, 50, 0},
    };
    uint16_t next = id;
    for (const auto& c : cases) {
        for (const bool vertical : {false, true}) {
            // Reads `next` by reference, so it means the slider that was added last.
            const auto along = [&](int position) {
                return point_in(next, vertical ? Point{5, position} : Point{position, 5});
            };
            // All the sliders lie on the same spot and none is removed, so the pen has to reach
            // the newest one.
            dialog_add_control(slider, ++next, vertical ? control_flag::slider_vertical : 0, c.range,
                               {30, 30, vertical ? 13 : 107, vertical ? 107 : 13});
            dialog_send(dlgctl_set_value, next, c.start);
            drag(along(c.pen_down), along(c.pen_up));
            EXPECT_EQ(value(next), c.expected) << "case " << &c - cases;
        }
    }
}

TEST_F(Dialog, SecondTapOnARowActivatesIt) {
    add_list(5);
    tap({95, 20});  // without a scroll bar the rows reach the edge
    EXPECT_EQ(value(), 1);
    EXPECT_EQ(take_events(), one_command);

    // The row is already selected, so this press sends its command and the release activates it,
    // even outside the list.
    drag_in({10, 20}, {200, 20});
    EXPECT_EQ(take_events(), (Events{{DialogEvent::command, id}, {DialogEvent::activate, id}}));

    // Down on row 1, the selected one, and up on row 2: each row sends a command, and the change
    // of row prevents the activation.
    drag_in({10, 20}, {10, 40});
    EXPECT_EQ(value(), 2);
    EXPECT_EQ(take_events(), Events(2, one_command[0]));

    // The row disappears between press and release, so there is nothing left to activate.
    TestProgram::pen_down(point_in(id, {10, 40}));
    dialog_send(dlgctl_clear_list, id);
    TestProgram::pen_up(point_in(id, {10, 40}));
    EXPECT_EQ(value(), no_selection);
    EXPECT_EQ(take_events(), one_command);
}

TEST_F(Dialog, ListScrollsByArrowsPagesAndThumb) {
    add_list(20);  // the trough runs from 18 to 66, with a thumb of 12
    // The steps build on each other. An arrow moves one row and the trough a page of 5. The thumb
    // travels 48 - 12 = 36 pixels for 15 rows, so 24 pixels give 10. 15 is the last first row, as
    // 20 rows less 5 visible.
    const struct {
        int pen_down, pen_up, first_row;
    } steps[] = {
        {10, 10, 0}, {70, 70, 1}, {60, 60, 6}, {20, 20, 1}, {10, 10, 0}, {20, 44, 10}, {50, 150, 15}, {70, 70, 15},
    };
    for (const auto& step : steps) {
        drag_in({90, step.pen_down}, {90, step.pen_up});
        EXPECT_EQ(first_row(), step.first_row) << "step " << &step - steps;
    }
    EXPECT_EQ(take_events(), Events{});
    // Column 81 is the last before the scroll bar. Pixel 81 lies in the fifth visible row, and 15
    // + 4 = 19.
    tap({81, 81});
    EXPECT_EQ(value(), 19);
}

TEST_F(Dialog, TabsMissInTheirFirstColumns) {
    dialog_add_control(tab_strip, id, 0, {}, {10, 10, 200, 100});
    for (const char* tab : {"One", "Two"}) dialog_send(dlgctl_add_item, id, tab);
    const int second = text_extent(overlay.font, "One").width + 12;
    const std::pair<Point, int> taps[] = {
        {{3, 5}, no_selection}, {{4, 23}, no_selection}, {{4, 22}, 0},
        {{second + 3, 5}, 0},   {{second + 4, 5}, 1},    {{190, 5}, 1},
    };
    for (const auto& [pen, selected] : taps) {
        tap(pen);
        EXPECT_EQ(value(), selected) << pen.x;
    }
}

TEST_F(Dialog, HidingAnyControlRestoresWhatWasUnderIt) {
    // Far larger than the 60 by 40 of its control, so that drawing outside the control would
    // remain on the screen after hiding.
    const ScopedSurface picture = surface_create({500, 500});
    const std::pair<ControlType, ControlArgument> controls[] = {
        {button, "Text"},        {list_box, {}},      {slider, SliderRange{0, 9}},
        {tab_strip, {}},         {radio, "Text"},     {check_box, "Text"},
        {group, "Text"},         {value_box, "Text"}, {centre_text, "Text"},
        {icon, IconId::warning}, {line, {}},          {box, {}},
        {image, picture.get()},
    };
    dialog_add_control(value_box, 1, 0, "Under everything", {5, 5, 100, 30});
    const Screenshot before = TestProgram::screenshot();
    uint16_t next = id;
    for (const auto& [type, argument] : controls) {
        ASSERT_EQ(dialog_add_control(type, ++next, 0, argument, {10, 10, 60, 40}), 0);
        EXPECT_FALSE(TestProgram::screenshot() == before) << static_cast<int>(type);
        // Each control is hidden before the next is added, so `before` stays the right picture for
        // all of them.
        dialog_send(dlgctl_set_hidden, next, true);
        EXPECT_TRUE(TestProgram::screenshot() == before) << static_cast<int>(type);
    }
    EXPECT_EQ(dialog_add_control(static_cast<ControlType>(18), 99, 0, {}, {0, 0, 9, 9}), 1);
    EXPECT_EQ(dialog_send(dlgctl_set_value, 99, 1), 0);
    // A width of 0 is refused, and the dialog that was open is gone as well.
    EXPECT_EQ(dialog_create({0, 10}, "", nullptr), 1);
    EXPECT_FALSE(overlay_is_open());
}

std::vector<std::string> labels_of(ControlType type) {
    std::vector<std::string> labels;
    for (const DialogControl& control : dialog.controls) {
        if (control.type == type) labels.emplace_back(control.label.text.data());
    }
    return labels;
}

TEST(MessageBox, AnswersWithTheButtonThatWasPressed) {
    const TestProgram program;
    // The low four bits of the style choose the buttons; the 6 in 0xF6 gets a lone OK. The close
    // box gives `closed`, which is distinct from `cancel`.
    const struct {
        uint32_t style;
        size_t buttons;
        const char* pressed;
        Answer answer;
    } cases[] = {
        {0x23, 3, "\x82\xCD\x82\xA2", Answer::yes},  // はい
        {0x23, 3, cancel_text, Answer::cancel},
        {0x15, 2, "\x8D\xC4\x8E\x8E\x8D\x73", Answer::retry},  // 再試行
        {0xF6, 1, "OK", Answer::ok},
        {0x01, 2, nullptr, Answer::closed},
    };
    for (const auto& c : cases) {
        program.when_modal([&] {
            EXPECT_EQ(labels_of(button).size(), c.buttons);
            c.pressed ? tap_label(c.pressed) : TestProgram::tap(point_in(dialog_id::close_box, {5, 5}));
        });
        EXPECT_EQ(msgbox_show("Well?", "Title", c.style), c.answer);
    }
}

TEST(MessageBox, WrapsItsTextWithoutLosingAny) {
    for (const ScreenProfile* profile : all_profiles) {
        const TestProgram program(*profile);
        const auto lines_of = [&](const std::string& message) {
            // Filled while the box is open and returned after msgbox_show ends, because the labels
            // must be read before the dialog closes.
            std::vector<std::string> lines;
            program.when_modal([&] {
                lines = labels_of(text);
                EXPECT_LE(dialog.window->width, overlay.surface->width);
                overlay_close();
            });
            msgbox_show(message.c_str(), "Title", msgbox_style::warning_icon);
            return lines;
        };
        EXPECT_EQ(lines_of("a\r\n\nb"), (std::vector<std::string>{"a", "", "b"}));
        // Nine lines give eight labels: the first seven lines and an empty one.
        EXPECT_EQ(lines_of("1\n2\n3\n4\n5\n6\n7\n8\n9"),
                  (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", ""}));

        // There is no space to break at, and the letters go from narrow to wide, so a fixed number
        // of letters for each line would not fit both halves.
        const std::string long_word = std::string(130, 'i') + std::string(70, 'W');
        std::string joined;
        for (const std::string& line : lines_of(long_word)) joined += line;
        EXPECT_EQ(joined, long_word);
    }
}

}  // namespace
}  // namespace ovx
