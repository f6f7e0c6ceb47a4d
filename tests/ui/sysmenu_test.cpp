/*
 * Drives the system menu and its dialogs as a user would, by labels and pen, and compares the
 * outcome with the global settings and the screen. The first tests check that a choice reaches its
 * setting, raises the right change flags and shows when the menu is opened again. The EveryScreen
 * tests repeat the dialogs on several screen profiles, looking for cut-off text, pixels left
 * behind, surfaces kept too long and crashes. They share visit_dialogs, whose callback has to
 * close each dialog it is given.
 */
#include "ui/sysmenu.h"

#include <functional>
#include <random>

#include "disk/diskmedia.h"
#include "machine/devices/display.h"
#include "machine/frame.h"
#include "screen/screen.h"
#include "support/disk_images.h"
#include "support/guest_program.h"
#include "ui/dialogs/dialogs.h"
#include "ui/msgbox.h"
#include "ui/surface/text.h"
#include "ui/sysmenu_tree.h"
#include "ui/user.h"
#include "wince/hostdisplay.h"

namespace ovx {
namespace {

TEST(SystemMenu, ItemsChangeTheirSettingsAndAreCheckedAfterwards) {
    const TestProgram program;
    constexpr uint32_t machine = changed::configuration, view = changed::view;
    // Where popup is null, the item stands directly in the popup of the bar. The cases run in one
    // program, so each starts from the settings left by those before it.
    const struct {
        const char *bar, *popup, *item;
        std::function<bool()> in_force;
        uint32_t change;
    } cases[] = {
        {"Screen", nullptr, "Real Palettes", [] { return settings.raster_palette; }, machine},
        {"Screen", nullptr, "No Wait", [] { return platform_settings.no_wait; }, machine},
        {"Screen", nullptr, "1/4 frame", [] { return platform_settings.frame_skip == 4; }, machine},
        {"Device", "Cursor", "Tenkey", [] { return platform_settings.dpad_mode == 2; }, view},
        {"Device", "Button", "RET/SPACE", [] { return platform_settings.button_mode == 1; }, view},
        {"Device", "Keyboard", "Mouse-Key", [] { return settings.key_mode == KeyMode::mouse; }, machine},
        {"Device", "Keyboard", "mechanical GRPH", [] { return settings.modifier_latches == 4; }, machine},
        {"Device", "Beep", "low", [] { return settings.beep_volume == 1; }, machine},
        {"Device", "SoundBoard", "PC-9801-86 + ADPCM", [] { return settings.sound_board == SoundBoardType{20}; },
         machine},
        {"Device", "SoundBoard", "AMD-98", [] { return settings.sound_board == SoundBoardType{128}; }, machine},
        {"Device", "SoundBoard", "JAST SOUND", [] { return platform_settings.printer_dac; }, view},
        {"Device", "Memory", "7.6MB", [] { return settings.extended_memory_mb == 7; }, machine},
        {"Other", nullptr, "Joy Reverse", [] { return settings.joystick_swap; }, machine},
        {"Other", nullptr, "Joy Rapid", [] { return settings.joystick_rapid; }, machine},
    };
    for (const auto& c : cases) {
        // Leaves the menu open at the item, so that the tap that follows can hit it; after the
        // last look the menu has to be closed by hand.
        const auto show_item = [&] {
            choose({c.bar});
            if (c.popup) tap_items({c.popup});
            return shown_item(c.item).item->has(menu_flag::checked);
        };
        // Cleared for each case, so that the comparison shows just the flags raised by this item.
        settings_changed = 0;
        EXPECT_FALSE(show_item()) << c.item;
        tap_items({c.item});
        EXPECT_TRUE(c.in_force()) << c.item;
        EXPECT_EQ(settings_changed, c.change) << c.item;
        EXPECT_TRUE(show_item()) << c.item;
        overlay_close();
    }
    choose({"Emulate", "Exit"});
    EXPECT_FALSE(winmain_running);
}

// Every start is upright, whichever layout was chosen last.
TEST(SystemMenu, ChecksTheLayoutInForce) {
    // The stored layout 1 must not be in force after the start.
    ProgramSetup setup;
    setup.platform.screen_layout = 1;
    const TestProgram program(qvga_profile, setup);
    const auto checked = [](const char* item) {
        choose({"Scr2"});
        const bool is_checked = shown_item(item).item->has(menu_flag::checked);
        overlay_close();
        return is_checked;
    };
    EXPECT_TRUE(checked("320x240  0\x81\x4B"));
    EXPECT_FALSE(checked("320x240 180\x81\x4B\x94\xBD\x93\x5D"));

    choose({"Scr2", "320x240 "});
    EXPECT_TRUE(checked("320x240 "));
    // Set up beforehand, because the message box keeps choose from returning until a key closes
    // it.
    TestProgram::when_modal([] { TestProgram::type(VK_RETURN); });
    choose({"Scr2", "240x320 90\x81\x4B\x8F\x63"});  // refused: the compact screen is too small
    EXPECT_TRUE(checked("320x240 "));
    // The earlier choice of layout 2 stays in force and stored.
    EXPECT_EQ(platform_settings.screen_layout, 2);
}

TEST(Configure, StoresOnlyWhatDiffersOnOk) {
    ProgramSetup setup;
    setup.machine.model = {"vm"};
    const TestProgram program(vga_profile, setup);
    // Returns the flags raised so far. Without a closing label the dialog stays open, which the
    // last part uses to look at its labels before it taps OK.
    const auto edit = [](std::initializer_list<const char*> labels) {
        settings_changed = 0;
        choose({"Emulate", "Configure..."});
        for (const char* label : labels) tap_label(label);
        return settings_changed;
    };
    EXPECT_EQ(edit({"EPSON", "44KHz", cancel_text}), 0u);
    EXPECT_EQ(edit({"Resume", "OK"}), changed::view);
    // The model keeps its spelling, as OK does not write back what was not changed.
    EXPECT_STREQ(settings.model.data(), "vm");
    EXPECT_FALSE(sound_rebuild_requested);

    // Neither value survives the dialog: 20 becomes 16 and 32000 becomes 22050, though no label
    // for them is tapped. The clock shown is 1.9968 MHz x 16 = 31.9488 MHz.
    settings.clock_multiple = 20;
    settings.sample_rate = 32000;
    edit({"1.9968MHz", "EPSON"});
    EXPECT_TRUE(labelled("x16") && labelled("31.9488MHz") && labelled("500ms"));
    tap_label("OK");
    EXPECT_EQ(settings_changed, changed::configuration);
    EXPECT_EQ(std::tuple(settings.base_clock, settings.clock_multiple, settings.sample_rate),
              std::tuple(1996800, 16, 22050));
    EXPECT_STREQ(settings.model.data(), "EPSON");
    EXPECT_TRUE(sound_rebuild_requested);
}

TEST(ScreenOption, AppliesEveryPageOnOk) {
    constexpr uint16_t tabs = 9, vram_wait = 24, palette_timing = 28;
    ProgramSetup setup;
    setup.machine.lcd_mode = 3;
    const TestProgram program(vga_profile, setup);
    choose({"Screen", "Screen option..."});
    // OK without any edit must raise no flag.
    tap_label("OK");
    EXPECT_EQ(settings_changed, 0u);

    choose({"Screen", "Screen option..."});
    for (const char* label : {"Liquid Crystal Display", "Reverse", "Use skipline revisions"}) tap_label(label);
    // Only the labels of the page in front can be found, so each page has to be opened by its tab
    // before its controls are tapped.
    EXPECT_FALSE(labelled("EGC"));
    program.tap(point_in(tabs, {60, 10}));
    for (const char* label : {"uPD72020", "EGC", "Enable 16color (PC-9801-24)"}) tap_label(label);
    program.tap(point_in(tabs, {110, 10}));
    // Dragging beyond the left end of the slider stops at 0, which sets both the display and the
    // blank wait.
    drag(point_in(vram_wait, {17, 5}), point_in(vram_wait, {-10, 5}));
    program.tap(point_in(palette_timing, {2, 5}));
    EXPECT_TRUE(labelled("-4"));
    // Cleared so that the bits 0x0C found later can only have been set after this point.
    display.graphics_flags = 0;
    tap_label("OK");

    EXPECT_EQ(settings.lcd_mode, 2);  // "Reverse" was greyed by the time it was tapped
    EXPECT_TRUE(settings.skipline && settings.upd72020 && !settings.sixteen_colours);
    EXPECT_EQ(settings.graphic_charger, GraphicCharger::egc);
    EXPECT_EQ(display.graphics_flags & 0x0C, 0x0C);
    EXPECT_EQ(std::tuple(settings.vram_waits.graphics.display, settings.vram_waits.graphics.blank), std::tuple(0, 0));
    // The stored value is 32 above the one shown: -4 is kept as 28.
    EXPECT_EQ(settings.raster_palette_timing, 28);
    EXPECT_EQ(settings_changed, changed::configuration);
}

// ---- All that the user can open, on every screen

// Calls `look` with each dialog open, and leaves it to close it.
void visit_dialogs(const std::function<void()>& look) {
    // These three return with their dialog still open, so look runs after them.
    for (const auto open : {about_open, configure_open, screen_option_open}) {
        open();
        look();
    }
    // The file dialog and the message boxes return only once they are closed, so look has to be
    // registered before each of them; registering it afterwards would leave nobody to close them.
    TestProgram::when_modal(look);
    sysmenu_command(command_id::fdd1_open);
    for (const uint32_t style : {msgbox_style::yes_no_cancel, msgbox_style::abort_retry_ignore}) {
        TestProgram::when_modal(look);
        msgbox_show("Conflict!\n\nContinue?", "Resume", style | msgbox_style::question_icon);
    }
}

// What a text inks, from the point at which it is drawn.
Rect ink_of(const char* text) {
    // The text is drawn at the sheet's corner with the value 255, so each pixel that is not zero
    // is ink. Ink beyond 400 x 32 would not be counted, and a blank text gives an empty rectangle.
    // The font is the overlay's.
    const ScopedSurface sheet = surface_create({400, 32}, Alpha::without, 8);
    surface_draw_text(*sheet, overlay.font, text, 255, {});
    RectAccumulator ink;
    for (int i = 0; i < sheet->pixel_count; ++i) {
        const Rect pixel = rect_at({i % sheet->width, i / sheet->width}, {1, 1});
        if (sheet->pixels[i]) rect_accum_add(ink, &pixel);
    }
    return ink.bounds;
}

// Where a control's text may go, from the point at which it is drawn.
Rect room_for_label(const DialogControl& control) {
    const ControlMetrics& m = ui_metrics().controls;
    // The control is moved to the origin, and then back by the offset of its text, so that the
    // result compares directly with ink_of.
    const Rect rect = rect_at({}, size_of(control.rect));
    switch (control.type) {
        case ControlType::radio: return moved(rect, {-m.radio_label_x, 0});
        case ControlType::check_box: return moved(rect, {-m.check_label_x, 0});
        // The text starts 3 pixels inside the box but may come within 2 of its edge: a box of 60 x
        // 20 leaves the room from (-1, -1) to (55, 15).
        case ControlType::value_box: return moved(shrunk(rect, 2), {-3, -3});
        case ControlType::button: return moved(shrunk(rect, 1), Point{} - centred(label_extent(control), rect));
        default: return rect;
    }
}

void expect_whole_dialog() {
    const Rect window = surface_get_rect(*dialog.window);
    // An intersection equal to the first rectangle means that it lies wholly inside the second.
    EXPECT_EQ(intersection(window, overlay.surface->bounds()), window);
    for (const DialogControl& control : dialog.controls) {
        // Controls are placed relative to their window, hence bounds here and not the window's
        // place on the screen.
        EXPECT_EQ(intersection(control.rect, dialog.window->bounds()), control.rect);
        const Rect ink = ink_of(control.label.text.data());
        EXPECT_TRUE(ink.empty() || intersection(ink, room_for_label(control)) == ink)
            << control.label.text.data() << " on " << overlay.surface->width << " columns";
    }
    // Closing is left to the callback by visit_dialogs, and a modal dialog would not return
    // without it.
    overlay_close();
}

TEST(EveryScreen, NothingIsCutOff) {
    const std::pair<const ScreenProfile*, int> screens[] = {{&vga_profile, 0}, {&vga_profile, 3}, {&qvga_profile, 0}};
    for (const auto& [profile, layout] : screens) {
        const TestProgram program(*profile);
        hostdisplay_set_layout(layout);
        visit_dialogs(expect_whole_dialog);
        sysmenu_open({});
        // A bar leaves out the items for which it has no room, so equal counts mean that all are
        // shown.
        EXPECT_EQ(menu.levels[0].items.size(), menu.root.size());
    }
}

// A picture in which a misplaced pixel shows, and which no frame draws again.
Screenshot show_still_picture(TestProgram& program) {
    settings.power_on_test = false;
    // The disk has to be in place before the reset, which starts the guest program from it.
    diskmedia_set_hdd_image(0, program.folder().write("card.thd", thd_image(guest_program("test_card"))).c_str());
    sysmenu_command(command_id::reset);
    program.run_frames(120, false);  // by then the guest only waits for a key

    std::minstd_rand random;
    // The generator has its default seed, so the noise is the same on every run. It is passed by
    // reference to go on from plane to plane; a copy would fill all three alike. 32000 bytes are
    // 640 x 400 pixels at one bit each.
    for (uint32_t plane = 0; plane < 3; ++plane) std::generate_n(vram_plane(0, plane), 32000, std::ref(random));
    // The planes were written directly, so the whole screen is rebuilt before the picture is
    // taken.
    screen_force_rebuild();
    program.run_frames(2);
    Screenshot shot = program.screenshot();
    // On a nearly black screen the later comparisons would prove little.
    EXPECT_GT(std::ranges::count_if(shot.pixels, std::identity()), std::ssize(shot.pixels) / 4);
    return shot;
}

TEST(EveryScreen, DraggingAndClosingLeaveNoTrace) {
    for (const ScreenProfile* profile : all_profiles) {
        TestProgram program(*profile);
        const Screenshot still = show_still_picture(program);
        // Counts the pixels outside the window that differ from the still picture. For a window
        // that is not empty something must also have changed, or a dialog that was never drawn
        // would pass; an empty one demands the exact picture.
        const auto only_shows = [&](const Rect& window) {
            const Screenshot now = program.screenshot();
            int strays = 0;
            for (int i = 0; i < std::ssize(now.pixels); ++i) {
                strays += now.pixels[i] != still.pixels[i] && !rect_contains(window, i % now.width, i / now.width);
            }
            return strays == 0 && (window.empty() || !(now == still));
        };

        choose({"Device", "SoundBoard", "Screen", "HDD", "SASI2"});
        // A tap at the right edge, away from the popups, closes the menu; nothing of its levels
        // may remain.
        program.tap({program.screenshot().width - 2, 200});
        EXPECT_TRUE(only_shows({}));

        visit_dialogs([&] {
            for (const Point to : {Point{0, 0}, {310, 230}, {150, 100}}) {
                // The window is taken 40 pixels in and 8 down from its corner, and drawn at three
                // places in turn, so that each move has to restore what the last one covered.
                drag(dialog.window->place + Point{40, 8}, to);
                EXPECT_TRUE(only_shows(surface_get_rect(*dialog.window)));
            }
            // The key closes the dialog, as visit_dialogs requires, and the picture must be whole
            // again.
            program.type(VK_F11);
            EXPECT_TRUE(only_shows({}));
        });
    }
}

TEST(EveryScreen, NoBaseCopyOutlivesItsLayoutOrTheProgram) {
    TestProgram program;
    about_open();
    // Changing the layout with a dialog open has to close it and drop the copy of the picture
    // beneath it.
    sysmenu_command(command_id::layout + 3);
    EXPECT_FALSE(overlay_is_open() || hostdisplay.base_copy);
    configure_open();
    // In this layout the screen is turned, so its width is 480.
    EXPECT_EQ(hostdisplay.base_copy->width, 480);
    // Stopped by hand, so that the globals can be looked at before the destructor runs.
    program.stop();
    EXPECT_FALSE(overlay_is_open() || hostdisplay.base_copy);
}

// Crashes and the sanitizers do the checking here.
TEST(EveryScreen, AnyInputIsSafe) {
    for (const ScreenProfile* profile : {&vga_profile, &qvga_profile}) {
        const TestProgram program(*profile);
        // Forty folders give the file dialog a long list to scroll and enter.
        for (int i = 0; i < 40; ++i) program.folder().write("folder" + std::to_string(i) + "/disk.d88", "");
        // The default seed repeats the same input on every run, so a failure can be reproduced.
        std::mt19937 random;
        // Yields from up to to - 1; an empty range would divide by zero.
        const auto within = [&](int from, int to) { return from + static_cast<int>(random() % (to - from)); };
        const auto scribble = [&](const Rect& area) {
            // About one point in 16 may lie anywhere in the range of int, far off the screen; the
            // others fall inside the given area.
            const bool wild = random() % 16 == 0;
            const Point pen{wild ? static_cast<int>(random()) : within(area.left, area.right),
                            wild ? static_cast<int>(random()) : within(area.top, area.bottom)};
            overlay_pointer(pen, static_cast<PenAction>(random() % 3));
            // About three calls in four pass no key, the rest random bits.
            overlay_keys(random() % 4 ? 0 : random());
        };
        for (int round = 0; round < 5; ++round) {
            visit_dialogs([&] {
                // Input may close the dialog at any time, so this is asked before its window is
                // used again.
                for (int i = 0; i < 300 && overlay_is_open(); ++i) scribble(surface_get_rect(*dialog.window));
                overlay_close();
            });
        }
        // Without a callback the random choices do not reach the commands, of which one ends the
        // program and another resets the machine.
        menu.callback = nullptr;
        for (int i = 0; i < 1500; ++i) {
            // Reopened first, because the next line picks one of the open levels and needs a depth
            // of at least 1.
            if (!overlay_is_open()) menu_open({});
            scribble(surface_get_rect(*menu.levels[random() % menu.depth].surface));
        }
    }
}

}  // namespace
}  // namespace ovx
