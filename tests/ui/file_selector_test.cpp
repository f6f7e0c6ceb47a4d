/*
 * Runs the file selector as a user would, first on its own and then from the drive menus, and
 * checks what it lists, which path it returns and which drive receives the image. The selector
 * holds its caller until it closes, so `run` leaves the user's actions with `when_modal` before it
 * starts the dialog. Names and paths in the dialog are Shift-JIS, where the second byte of a
 * character may equal a backslash.
 */
#include "ui/dialogs/file_selector.h"

#include <string>
#include <vector>

#include "disk/fdd.h"
#include "machine/peripherals.h"
#include "support/disk_images.h"
#include "ui/user.h"

namespace ovx {
namespace {

using Names = std::vector<std::string>;

constexpr uint16_t folder_box = 9, up_button = 10, list = 11, name_box = 12;
constexpr const char* extensions[] = {"d88", "fdi"};

Names rows() {
    Names names;
    for (const DialogLabel& row : std::get<ListBox>(dialog_find_control(list)->data).rows) {
        names.emplace_back(row.text.data());
    }
    return names;
}

std::string text_in(uint16_t id) { return dialog_find_control(id)->label.text.data(); }
void press(uint16_t id) { TestProgram::tap(point_in(id, {5, 5})); }
// Rows are 16 pixels high, so 10 falls well inside row 0.
void tap_row(int row) { TestProgram::tap(point_in(list, {30, 10 + 16 * row})); }

// The first tap selects and the second opens. On a row that is already selected the first tap
// would open it, and the second would land in whatever follows.
void open_row(int row) {
    tap_row(row);
    tap_row(row);
}

// The chosen path, or none. Closes the dialog if `user` leaves it open.
std::string run(const std::string& start, const std::function<void()>& user) {
    TestProgram::when_modal([&] {
        user();
        overlay_close();
    });
    // A cancelled dialog has no path and gives an empty string.
    return filesel_run({"Title", "Images", extensions}, start.c_str()).value_or(HostPath{}).data();
}

TEST(FileSelector, ListsFoldersFirstAndWalksThem) {
    const TestProgram program;
    const TempFolder& folder = program.folder();
    for (const char* name : {"a.d88", "C.FDI", "b.D88", "a.d88.bak", "d88", "z/x.txt", "表/ソ.d88"}) {
        folder.write(name, "");
    }

    const std::string chosen = run("", [] {
        // Folders come first, then files regardless of case. a.d88.bak has another extension and
        // the file d88 has none, so both are left out.
        EXPECT_EQ(rows(), (Names{"z", "\x95\x5C", "a.d88", "b.D88", "C.FDI"}));
        // Nothing is chosen yet, so OK does nothing and the dialog stays open.
        press(dialog_id::ok);
        tap_row(2);
        // Selecting a folder leaves the file's name in its box, yet OK then opens the folder and
        // clears the name.
        tap_row(0);
        EXPECT_EQ(text_in(name_box), "a.d88");
        press(dialog_id::ok);
        EXPECT_EQ(std::tuple(rows(), text_in(folder_box), text_in(name_box)), std::tuple(Names{}, "z", ""));
        press(up_button);
        open_row(1);
        open_row(0);
    });
    EXPECT_EQ(chosen, folder.path("\x95\x5C\\\x83\x5C.d88"));  // both names end in the byte of the separator

    const auto go_to_root = [] {
        EXPECT_EQ(std::tuple(text_in(folder_box), text_in(name_box)), std::tuple("z", "gone.d88"));
        // More presses than there are folders above; those at the root have no effect.
        for (int i = 0; i < 30; ++i) press(up_button);
        EXPECT_EQ(std::ranges::count(rows(), "usr"), 1);
        press(dialog_id::cancel);
    };
    EXPECT_EQ(run(folder.host_path("z/gone.d88"), go_to_root), "");
    run(folder.path("no such folder\\a.d88"), [] { EXPECT_EQ(rows(), Names{}); });
}

TEST(FileSelector, NeverUsesAPathCutToFit) {
    const TestProgram program;
    const std::string deep(240 - program.folder().path("").size(), 'd');
    // The longest name that still fits behind this folder, with one place kept for the terminating
    // zero.
    const size_t room = max_path - 1 - program.folder().path(deep + "\\").size();
    const std::string fits = std::string(room - 4, 'a') + ".d88";
    // Listed as the folder of f's, the name that just fits, and the one that is a single letter
    // too long.
    for (const std::string& name : {std::string(room + 1, 'f') + "/x.d88", fits, "b" + fits}) {
        program.folder().write(deep + "/" + name, "");
    }
    const std::string chosen = run(program.folder().path(deep + "\\x"), [] {
        // Opening either of the long ones must leave the dialog open and the same three rows in
        // it.
        for (const int row : {0, 2}) {
            open_row(row);
            ASSERT_TRUE(overlay_is_open());
            ASSERT_EQ(rows().size(), 3u);
        }
        open_row(1);
    });
    EXPECT_EQ(chosen, program.folder().path(deep + "\\" + fits));
}

TEST(FileSelector, GivesTheImageToTheDriveOfTheMenu) {
    TestProgram program;
    const std::string floppy = program.folder().write("a.d88", d88_image({}));
    const std::string hard_disk = program.folder().write("b.hdi", hdi_image({}));

    // Row 0 serves for both images, since each selector lists just the kind that its drive takes.
    program.when_modal([] { open_row(0); });
    choose({"FDD2", "Open..."});
    program.when_modal([] { open_row(0); });
    choose({"HDD", "SASI2", "Open..."});
    program.run_frames(21);
    // Menu names count from 1 and drives from 0, so FDD2 is drive 1 and SASI2 is image 1.
    EXPECT_EQ(fdd_get_drive(1)->path.data(), floppy);
    EXPECT_EQ(settings.hdd_image[1].data(), hard_disk);

    choose({"FDD2", "Eject"});
    choose({"HDD", "SASI2", "Remove"});
    EXPECT_STREQ(fdd_get_drive(1)->path.data(), "");
    EXPECT_STREQ(settings.hdd_image[1].data(), "");
}

TEST(FileSelector, WhatTheGuestHasWrittenIsInTheImageWhileTheUserChooses) {
    const TestProgram program;
    const std::string image = program.folder().write("a.d88", d88_image({}));
    ASSERT_EQ(fdd_open(0, image.c_str(), FloppyType::by_extension, false), 0);
    fdc.unit = fdc.head = 0;
    fdc.mf = fdc_recording::mfm;
    fdc.id = {0, 0, 1, 3};
    fdc.buffer.fill(0x5A);
    ASSERT_EQ(fdd_write_sector(), 0);

    const auto first_byte = [&] { return d88_contents(program.folder().read("a.d88")).at(0); };
    // The written sector is still held in memory. Opening the selector brings it into the file
    // before the user acts, so an image copied or chosen at that moment is up to date.
    ASSERT_EQ(first_byte(), 0);
    run("", [&] { EXPECT_EQ(first_byte(), 0x5A); });
}

TEST(FileSelector, WaitEndsWithItsOwnDialogOrWithTheProgram) {
    TestProgram program;
    program.folder().write("a.d88", d88_image({}));

    // A quick user is choosing for another drive before the first wait has noticed that its dialog is gone.
    program.when_modal([&] {
        program.type(VK_F11);
        program.when_modal([] { open_row(0); });
        choose({"FDD2", "Open..."});
        program.type(VK_F11);
    });
    choose({"FDD1", "Open..."});
    EXPECT_EQ(overlay.mode, OverlayMode::menu);
    program.run_frames(21);
    // The first wait must not take the second dialog's choice for its own: drive 0 stays empty and
    // drive 1 gets the image.
    EXPECT_STREQ(fdd_get_drive(0)->path.data(), "");
    EXPECT_STRNE(fdd_get_drive(1)->path.data(), "");

    // Closing the program has to end the wait too, or this call would not return.
    program.when_modal([&] { program.send(WM_CLOSE); });
    tap_items({"FDD1", "Open..."});
    EXPECT_FALSE(overlay_is_open());
}

}  // namespace
}  // namespace ovx
