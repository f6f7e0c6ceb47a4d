/*
 * Runs a program to its end in a temporary folder so that it leaves ovx.sav behind, then starts a
 * second program on the same folder. The tests look at two things: whether the old machine came
 * back, and what became of the file. A mark in the global guest memory tells a resumed machine
 * from a fresh one.
 */
#include "wince/resume.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "cpu/memory.h"
#include "disk/diskmedia.h"
#include "disk/fdd.h"
#include "support/disk_images.h"
#include "support/file_size_limit.h"
#include "support/program/test_program.h"
#include "support/state_file.h"

namespace ovx {
namespace {

constexpr uint32_t mark_address = 0x50000;

// A program folder with the resume file of a machine that has a mark in its memory and a disk in its drive.
class Resume : public testing::Test {
protected:
    Resume() {
        setup.platform.resume = true;
        setup.folder = &folder;

        TestProgram first(vga_profile, setup);
        diskmedia_insert_fdd(0, folder.write("game.fdi", fdi_image({})).c_str());
        guest_memory[mark_address] = 0x5A;
    }

    static bool was_resumed() { return guest_memory[mark_address] == 0x5A; }

    // What the program says while `action` runs.
    static std::string errors_of(auto action) {
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }

    // Declared before setup, which holds a pointer to it, so the folder is destroyed last.
    TempFolder folder;
    ProgramSetup setup;
};

TEST_F(Resume, TheFileDoesNotOutliveTheSetting) {
    TestProgram program(vga_profile, setup);
    EXPECT_TRUE(was_resumed());
    // Changed only after the start, so the file has been loaded already and it is the stop that
    // must remove it.
    platform_settings.resume = false;
    program.stop();
    EXPECT_FALSE(folder.has("ovx.sav"));
}

TEST_F(Resume, ALoadThatFailsPartWayGivesAFreshMachine) {
    ParsedState saved(folder.read("ovx.sav"));
    saved["FMBOARD"].resize(100);  // after memory and drives, and unseen by the check
    folder.write("ovx.sav", saved.bytes());

    const std::string errors = errors_of([&] {
        TestProgram program(vga_profile, setup);
        EXPECT_EQ(program.start_result(), StartResult::started);
        EXPECT_FALSE(was_resumed());
        EXPECT_FALSE(fdd_has_image(0));
        // The machine must also run after the half-finished load, not merely look empty.
        program.run_frames(3);
    });
    EXPECT_NE(errors.find("Couldn't restart"), std::string::npos);
}

TEST_F(Resume, AFullDiskLeavesNoFileAndSaysSo) {
    TestProgram program(vga_profile, setup);
    const std::string errors = errors_of([&] {
        // The limit has to stay below the size of a saved state, or the save would succeed.
        const FileSizeLimit full(1500000);
        program.stop();
    });
    EXPECT_NE(errors.find("could not save"), std::string::npos);
    EXPECT_FALSE(folder.has("ovx.sav"));
    EXPECT_FALSE(folder.has("ovx.sav.tmp"));
}

TEST_F(Resume, ClosingTheWindowOverTheConflictBoxKeepsTheFile) {
    const Bytes before = folder.read("ovx.sav");
    // With its disk image gone, the saved machine no longer matches the folder, which brings up
    // the box that when_modal closes.
    std::filesystem::remove(folder.host_path("game.fdi"));
    setup.when_modal = [] { TestProgram::send(WM_CLOSE); };

    TestProgram program(vga_profile, setup);
    EXPECT_EQ(program.start_result(), StartResult::declined);
    program.stop();
    EXPECT_TRUE(folder.read("ovx.sav") == before);
}

}  // namespace
}  // namespace ovx
