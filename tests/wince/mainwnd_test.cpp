/*
 * Sends window messages to a running program and checks what reaches the guest keyboard, the menu,
 * the clock, the sound and the files. Key tests go through typed, which collects the codes that
 * the guest received. The later tests cover deactivation and closing, where the machine stands
 * still and pending work must be finished. Callbacks given to when_modal run inside a wait, so
 * they have to send whatever ends it.
 */
#include <gtest/gtest.h>

#include "cpu/state.h"
#include "disk/fdd.h"
#include "support/disk_images.h"
#include "support/program/test_program.h"
#include "ui/msgbox.h"
#include "ui/overlay.h"
#include "wince/hostkey.h"

namespace ovx {
namespace {

constexpr uint32_t extended = key_flag::extended;

// The keys that the guest sees go down. Each must come up again.
Bytes typed(TestProgram& program, const Bytes& virtual_keys, uint32_t flags = 0) {
    Bytes pressed;
    for (const uint8_t vk : virtual_keys) {
        program.type(vk, flags);
        const Bytes codes = program.keys_sent();
        // Some keys send nothing, so the result can be shorter than the list of keys.
        if (codes.empty()) continue;
        // A release is the code of the press with the top bit set: 1D, then 9D.
        EXPECT_EQ(codes, (Bytes{codes[0], static_cast<uint8_t>(codes[0] | 0x80)}));
        pressed.push_back(codes[0]);
    }
    return pressed;
}

TEST(MainWindow, TranslatesKeys) {
    const struct {
        Bytes virtual_keys;
        uint32_t flags;
        Bytes codes;
    } cases[] = {
        {to_bytes("AMPQZ019"), 0, {0x1D, 0x2F, 0x19, 0x10, 0x29, 0x0A, 0x01, 0x09}},
        {{0x60, 0x61, 0x65, 0x69, 0x6A, 0x6E, 0x92}, 0, {0x4E, 0x4A, 0x47, 0x44, 0x45, 0x50, 0x4D}},
        {{0x70, 0x74, 0x75, 0x76, 0x77, 0x79, 0x7B}, 0, {0x62, 0x66, 0x00, 0x73, 0x69, 0x6B}},
        {{0xBA, 0xBB, 0xDE, 0xDC, 0xC0, 0xE2}, 0, {0x27, 0x26, 0x27, 0x0D, 0x1A, 0x33}},
        {{0xC1, 0xC3, 0xC4, 0xC5, 0xC6, 0xCA}, 0, {0x64, 0x66, 0x69, 0x6A, 0x6B}},
        {{VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_INSERT, VK_DELETE}, extended, {0x37, 0x36, 0x3F, 0x3E, 0x38, 0x39}},
        {{VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_INSERT, VK_DELETE}, 0, {0x44, 0x4C, 0x4A, 0x42, 0x4E, 0x39}},
    };
    TestProgram program;
    for (const auto& c : cases) EXPECT_EQ(typed(program, c.virtual_keys, c.flags), c.codes);

    // Windows reports Alt with the system key messages, which take this separate path.
    program.send(WM_SYSKEYDOWN, VK_MENU);
    program.send(WM_SYSKEYUP, VK_MENU);
    EXPECT_EQ(program.keys_sent(), (Bytes{0x73, 0xF3}));
}

TEST(MainWindow, SmallScreenHasItsOwnPunctuation) {
    TestProgram program(qvga_profile);
    // The same two keys give 27 and 26 on the default screen.
    EXPECT_EQ(typed(program, {0xBA, 0xBB}), (Bytes{0x26, 0x0C}));
}

TEST(MainWindow, ArrowsFollowTheLayoutAndThePadItsMode) {
    const struct {
        int layout, dpad_mode;
        uint32_t flags;
        Bytes codes;
    } cases[] = {
        {0, 0, extended, {0x3A, 0x3D, 0x3B, 0x3C}}, {1, 0, extended, {0x3D, 0x3A, 0x3C, 0x3B}},
        {0, 1, 0, {0x3A, 0x3D, 0x3B, 0x3C}},        {0, 0, 0, {0x43, 0x4B, 0x46, 0x48}},
        {0, 2, 0, {0x43, 0x4B, 0x46, 0x48}},        {0, 2, extended, {0x3A, 0x3D, 0x3B, 0x3C}},
    };
    TestProgram program;
    for (const auto& c : cases) {
        hostdisplay_set_layout(c.layout);
        hostkey_set_dpad_mode(c.dpad_mode);
        EXPECT_EQ(typed(program, {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT}, c.flags), c.codes) << &c - cases;
    }
}

TEST(MainWindow, RebindingAButtonLetsGoOfItsKey) {
    const Bytes buttons{VK_APP1, VK_APP2, VK_APP3, VK_APP5};
    TestProgram program(vga_profile, {.platform{.button_mode = 1}});
    // In this mode two of the four buttons send nothing.
    EXPECT_EQ(typed(program, buttons), (Bytes{0x1C, 0x34}));

    hostkey_set_button_mode(2);
    program.key_down(VK_APP1);
    // The button is still held here. Its key, 29, must be released as A9 at once, because the
    // button means another key from now on and the guest would never see 29 come up.
    hostkey_set_button_mode(0);
    EXPECT_EQ(program.keys_sent(), (Bytes{0x29, 0xA9}));
    EXPECT_EQ(typed(program, buttons), (Bytes{0x64, 0x65, 0x66, 0x69}));
}

TEST(MainWindow, KeepsAtMost32NavigationBindings) {
    hostkey_bind_defaults();
    // Tries to add 32 more to the defaults. The first 25 fit, up to 0x118, so the defaults take 7
    // of the 32 places.
    for (uint16_t vk = 0x100; vk < 0x120; ++vk) hostkey_bind_set(vk, 1);
    // A key that is bound already is changed in place, so this works even when the table is full.
    hostkey_bind_set(VK_UP, 8);
    EXPECT_EQ(hostkey_bind_get(VK_UP), 8U);
    EXPECT_EQ(hostkey_bind_get(VK_RIGHT), 0x80U);
    EXPECT_EQ(hostkey_bind_get(0x100 + 24), 1U);
    // There was no room for this one, and a key without a binding reads as 0.
    EXPECT_EQ(hostkey_bind_get(0x100 + 25), 0U);
}

TEST(MainWindow, F11TogglesTheMenuOncePerPress) {
    TestProgram program;
    program.key_down(VK_F11);
    // Windows repeats the message while a key is held. Taken as a new press, it would close the
    // menu again.
    program.key_down(VK_F11, key_flag::repeated);
    EXPECT_TRUE(overlay_is_open());
    program.type(VK_F11);
    EXPECT_FALSE(overlay_is_open());
}

TEST(MainWindow, LiftingThePenInTheCornerOpensTheMenu) {
    const struct {
        const ScreenProfile& profile;
        Point down, up;
        bool opens;
    } cases[] = {
        {vga_profile, {300, 300}, {31, 448}, true},   {vga_profile, {5, 470}, {32, 448}, false},
        {vga_profile, {5, 470}, {31, 447}, false},    {wvga_profile, {0, 479}, {0, 479}, true},
        {qvga_profile, {200, 100}, {200, 100}, true},
    };
    for (const auto& c : cases) {
        TestProgram program(c.profile);
        program.pen_down(c.down);
        EXPECT_FALSE(overlay_is_open());
        program.pen_up(c.up);
        EXPECT_EQ(overlay_is_open(), c.opens) << &c - cases;
    }
}

TEST(MainWindow, MachineIsStillAndSilentInTheBackground) {
    const TestProgram program(vga_profile, {.platform{.no_wait = true}});
    // The clock moves only if the step executed guest code.
    const auto runs_a_frame = [] {
        const auto before = cpu.clock();
        winmain_step();
        return cpu.clock() != before;
    };
    // Called for the mask that it returns: the reasons that still mute the sound.
    const auto mute_mask = [] { return hostsound_unmute(Mute::busy); };

    TestProgram::send(WM_ACTIVATE, 0);
    EXPECT_FALSE(runs_a_frame());
    EXPECT_EQ(mute_mask(), 2U);

    TestProgram::send(WM_ACTIVATE, 1);
    EXPECT_TRUE(runs_a_frame());
    EXPECT_EQ(mute_mask(), 0U);
}

TEST(MainWindow, SavedSectorDoesNotWaitWhileTheMachineIsStill) {
    const TestProgram program;
    const TempFolder& folder = program.folder();
    ASSERT_EQ(fdd_open(0, folder.write("a.d88", d88_image({})).c_str(), FloppyType::d88, false), 0);
    const auto save = [](uint8_t byte) {
        fdc.id = {0, 0, 1, 3};
        fdc.buffer[0] = byte;
        EXPECT_EQ(fdd_write_sector(), 0);
    };

    save(1);
    TestProgram::send(WM_ACTIVATE, 0);
    // The sector must be in the file as soon as the program is deactivated, before it becomes
    // active again.
    EXPECT_EQ(d88_contents(folder.read("a.d88")).at(0), 1);
    TestProgram::send(WM_ACTIVATE, 1);

    save(2);
    // A message box stops the machine as well, so the second byte has to be in the file while the
    // box is open. Closing the window then ends the box, which would otherwise go on waiting.
    program.when_modal([&] {
        EXPECT_EQ(d88_contents(folder.read("a.d88")).at(0), 2);
        TestProgram::send(WM_CLOSE);
    });
    msgbox_show("", "", msgbox_style::ok);
}

TEST(MainWindow, ClosingEndsAModalWaitAndOnlyChangedSettingsAreSaved) {
    for (const uint32_t changes : {changed::floppy, changed::view}) {
        TestProgram program(qvga_profile);
        program.when_modal([] { TestProgram::send(WM_CLOSE); });
        // Closing must cut the ten minutes short, and false tells the caller that the wait did not
        // run to its end.
        EXPECT_FALSE(winmain_wait_ms(600'000));

        // Assigned rather than added, so that exactly one kind of change is pending when the
        // program stops. A change of floppy alone does not write the file.
        settings_changed = changes;
        program.stop();
        EXPECT_EQ(program.folder().has("ovx.cfg"), changes == changed::view);
    }
}

}  // namespace
}  // namespace ovx
