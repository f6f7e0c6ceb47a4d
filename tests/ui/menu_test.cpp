/*
 * Opens menus from small constant templates in a test program, drives them by pen and by keys, and
 * checks the command ids that come out and the rectangles and pixels of each level. Each round
 * goes through the fixture's show, which closes what is open, empties the shared list of commands
 * and opens a fresh menu whose callback fills that list again. Level 0 is the bar, and a level's
 * right and bottom edges are exclusive.
 */
#include "ui/menu/menu.h"

#include <string>
#include <vector>

#include "ui/pictures.h"
#include "ui/user.h"

namespace ovx {
namespace {

using Commands = std::vector<uint16_t>;
Commands commands;

constexpr MenuTemplate inner[] = {{"Deep", 20}};
constexpr MenuTemplate first_popup[] = {
    {"One", 1},
    menu_separator,
    {"Grey", 2, menu_flag::greyed},
    submenu("More", inner),
    submenu("Shut", inner, menu_flag::greyed),
    {"Sticky", 3, menu_flag::ignores_pen_up},
};
constexpr MenuTemplate bar[] = {submenu("First", first_popup), submenu("Second", inner)};

class Menu : public testing::Test {
protected:
    // A failed ASSERT leaves only this function; the calling test goes on.
    static void show(std::span<const MenuTemplate> templates, uint16_t options = 0, Point pen = {}) {
        overlay_close();
        commands.clear();
        menu_create(templates, record, IconId::program, "Title");
        menu_set_options(options);
        ASSERT_EQ(menu_open(pen), 0);
    }

    static Rect level_rect(int level) { return surface_get_rect(*menu.levels[level].surface); }

private:
    static void record(uint16_t id) {
        // The menu has to be closed before its command runs, not after.
        EXPECT_FALSE(overlay_is_open());
        commands.push_back(id);
    }

    TestProgram program_;
};

TEST_F(Menu, OnlyEnabledCommandsRunAndCloseIt) {
    show(bar);
    // None of these closes the menu or runs a command. Sticky has the id 3, but a tap does not run
    // it, while the select key does. Depth 2 is the bar and the popup of First.
    tap_items({"First", "Grey", "", "Sticky", "Shut"});
    EXPECT_EQ(menu.depth, 2);
    tap_items({"More", "Deep"});
    EXPECT_EQ(commands, Commands{20});

    show(bar);
    drag(middle_of(shown_item("First").rect), {400, 300});
    EXPECT_FALSE(overlay_is_open());
    EXPECT_EQ(commands, Commands{});
}

TEST_F(Menu, PopupsFollowThePenUntilATapOnTheEmptyBar) {
    show(bar);
    const Point first = middle_of(shown_item("First").rect), second = middle_of(shown_item("Second").rect);
    // With no popup open, moving over the bar opens none. Once First and More are open, the same
    // move replaces both of their popups by that of Second, so the depth falls from 3 to 2.
    TestProgram::pen_move(second);
    EXPECT_EQ(menu.depth, 1);
    tap_items({"First", "More"});
    TestProgram::pen_move(second);
    EXPECT_EQ(menu.depth, 2);
    EXPECT_EQ(top_left(level_rect(1)), (Point{shown_item("Second").rect.left, 57}));

    TestProgram::tap({300, 45});
    TestProgram::pen_move(first);
    EXPECT_EQ(menu.depth, 1);
}

TEST_F(Menu, TitleBarHasItsButtonsAndThePopupOfItsIcon) {
    for (const auto& [x, id] : {std::pair{472, menu_id_minimize}, {554, menu_id_close}, {633, menu_id_close}}) {
        show(bar);
        TestProgram::tap({x, 36});
        EXPECT_EQ(commands, Commands{id});
    }
    show(bar, menu_option::bar_at_bottom);
    EXPECT_EQ(level_rect(0), (Rect{0, 419, 640, 480}));
    TestProgram::tap({20, 440});
    // The popup opens upwards here and covers the first 5 rows of the bar, which starts at 419.
    EXPECT_EQ(level_rect(1).bottom, 424);
    tap_items({"\x95\xC2\x82\xB6\x82\xE9"});  // 閉じる
    EXPECT_EQ(commands, Commands{menu_id_close});
}

TEST_F(Menu, TitleButtonsAreDrawnDownToTheirLastRow) {
    // The lower right corner of a raised button: its face inside the two rings of its frame.
    const Picture corner{"lls.", "lls.", "sss.", "...."};
    const struct {
        std::span<const MenuTemplate> items;
        Point minimize_end, close_end;  // one past the button's lower right pixel
    } cases[] = {
        {bar, {552, 37}, {634, 37}},  // reaching into the row of items
        {{}, {553, 36}, {635, 36}},   // down to the bar's own bottom
    };
    for (const auto& c : cases) {
        show(c.items);
        const Picture bar_picture = picture_of(*menu.levels[0].surface);
        for (const Point end : {c.minimize_end, c.close_end}) {
            Picture seen;
            for (int y = end.y - 4; y < end.y; ++y) seen.push_back(bar_picture[y].substr(end.x - 4, 4));
            EXPECT_EQ(seen, corner) << "case " << &c - cases << ", button ending at " << end.x;
        }
    }
}

TEST_F(Menu, WhatHasNoRoomIsLeftOutOrTurnedAround) {
    const std::vector<MenuTemplate> many(30, submenu("A row of some width", inner));
    const std::vector<MenuTemplate> wide(30, submenu("A bar item", many));
    show(wide);
    const MenuItem& last = *menu.levels[0].items.back();
    EXPECT_LT(last.rect.right, 636);
    EXPECT_GE(last.rect.right + last.rect.width(), 636);

    TestProgram::tap(middle_of(last.rect));
    // Items are 28 high inside a frame of 3, so 16 of them take 3 + 448 + 3 = 454 rows; 17 would
    // take 482 of the 480.
    EXPECT_EQ(menu.levels[1].items.size(), 16u);  // the next would start at 451
    EXPECT_EQ(level_rect(1).right, 640);
    EXPECT_EQ(level_rect(1).bottom, 480);

    // The last item covers the rows 449 to 476, so this opens its popup, which goes to the left
    // for want of room and overlaps its parent by the frame of 3.
    TestProgram::tap({600, 470});
    EXPECT_EQ(level_rect(2).right, level_rect(1).left + 3);
    EXPECT_EQ(level_rect(2).bottom, 477);
}

TEST_F(Menu, ContextItemOpensAtThePen) {
    const MenuTemplate context[] = {{.children = inner, .kind = MenuItemKind::context}};
    show(context, 0, {200, 10});
    // No tap was needed. The pen's column is kept, but its row 10 becomes 36.
    EXPECT_EQ(top_left(level_rect(1)), (Point{200, 36}));
    tap_items({"Deep"});
    EXPECT_EQ(commands, Commands{20});
}

TEST_F(Menu, KeysWalkTheEnabledItems) {
    using namespace nav_key;
    // The first down or select on the bar only opens the popup; the next key picks an item. In the
    // second case up wraps to Sticky, as Shut is greyed. In the fifth, right on One has no submenu
    // to enter and goes on to the popup of Second.
    const struct {
        std::vector<uint32_t> keys;
        uint16_t command;
    } cases[] = {
        {{right, right, down, down, select}, 1},  // the title icon comes first
        {{right, right, select, up, select}, 3},
        {{right, right, down, down, down, right, down, select}, 20},
        {{right, right, down, down, down, right, left, up, select}, 1},
        {{right, right, down, down, right, down, select}, 20},
        {{left, down, left, down, select}, 1},
        {{right, down, down, select}, menu_id_minimize},
    };
    for (const auto& c : cases) {
        show(bar);
        for (const uint32_t key : c.keys) overlay_keys(key);
        EXPECT_EQ(commands, Commands{c.command}) << "case " << &c - cases;
    }
}

TEST_F(Menu, ChangedItemsShowAtOnce) {
    show(bar);
    tap_items({"First"});
    const Screenshot before = TestProgram::screenshot();
    for (const auto& [command, usual] :
         {std::pair{ItemCommand::set_checked, false}, {ItemCommand::set_enabled, true}}) {
        // The call returns the state from before the change, so each call also confirms the one
        // before it.
        EXPECT_EQ(menu_item_state(command, 1, !usual), usual);
        EXPECT_FALSE(TestProgram::screenshot() == before);
        EXPECT_EQ(menu_item_state(command, 1, usual), !usual);
        EXPECT_TRUE(TestProgram::screenshot() == before);
    }
    EXPECT_FALSE(menu_item_state(ItemCommand::get_enabled, 999));

    menu_item_state(ItemCommand::set_hidden, 1, true);
    tap_items({"One", "Second", "First"});
    EXPECT_EQ(commands, Commands{});
    // Without One there remain the separator of 9 and four items of 28 between the two frames of
    // 3. First had to be opened again for this.
    EXPECT_EQ(level_rect(1).height(), 3 + 9 + 4 * 28 + 3);
}

}  // namespace
}  // namespace ovx
