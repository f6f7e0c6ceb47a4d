// From power-on, through the ROM's own code, to a running boot sector.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "disk/fdd.h"
#include "machine/devices/gdc.h"
#include "machine/devices/keyboard.h"
#include "support/disk_images.h"
#include "support/headless/booted_machine.h"

namespace ovx {
namespace {

// Powers on an emulated machine, runs the ROM until the CPU halts, and compares registers, guest
// memory and the text screen with what the start should have left. Settings and hard disk images
// go into EmulatorSettings before a TestMachine is built from them, while floppies are inserted
// into the built machine before it runs on. Boot sectors start with CLI and HLT, so a good boot
// ends in a halt, but so does the request for a system disk; the byte at 0x584, the loaded bytes
// or the screen tell the two apart.
constexpr uint8_t key_escape = 0x00, key_return = 0x1C, key_a = 0x1D, key_s = 0x1E, key_b = 0x2D, key_right = 0x3C,
                  key_down = 0x3D;
// 169 frames in 3 seconds are about 56.3 a second, so this number depends on the emulated frame
// rate.
constexpr int frames_in_3_seconds = 169;

// Queues the press of a key and then its release, which is the same code with bit 7 set: A goes in
// as 0x1D and 0x9D. The 8 frames after each key give the guest time to take it before the next
// one.
void type(TestMachine& machine, std::initializer_list<uint8_t> keys) {
    for (const uint8_t key : keys) {
        kbd_queue_key(key);
        kbd_queue_key(key | 0x80);
        machine.run_frames(8);
    }
}

// The text screen in Shift-JIS.
std::string screen_text() {
    std::string text;
    for (uint32_t cell = 0; cell < 80 * 25; ++cell) {
        const uint16_t code = peek16(0xA0000 + 2 * cell);
        if (code < 0x100) {
            text += static_cast<char>(code);
        } else {
            // The low byte of the cell is the JIS row less 0x20 and the high byte is the second
            // JIS byte. A cell of 0x3705 gives JIS 0x2537 and so Shift-JIS 0x8356, the first
            // character of insert_disk.
            const uint16_t sjis = sjis_from_jis(make_word(high_byte(code), low_byte(code) + 0x20));
            text += {static_cast<char>(high_byte(sjis)), static_cast<char>(low_byte(sjis))};
            // A wide character fills two cells and adds two bytes, so skipping its second cell
            // keeps a position in the string equal to the cell number.
            ++cell;
        }
    }
    return text;
}

bool shows(const std::string& text) { return screen_text().find(text) != std::string::npos; }

// "システムディスクをセットしてください"
const std::string insert_disk =
    "\x83\x56\x83\x58\x83\x65\x83\x80\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xF0\x83\x5A\x83\x62\x83\x67\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

// CLI and HLT, then bytes that tell one disk from another.
Bytes boot_code(uint32_t seed) {
    // With interrupts off, the HLT is final: no timer or keyboard interrupt can wake the CPU and
    // run it into the pattern bytes behind it.
    Bytes code = disk_pattern(2048, seed);
    code[0] = 0xFA;
    code[1] = 0xF4;
    return code;
}

// Writes the image to the folder and opens it in the drive. A failed ASSERT_EQ leaves only this
// helper, so the calling test records the failure and carries on without the disk.
void insert(const TempFolder& folder, uint32_t drive, const std::string& name, const Bytes& image) {
    ASSERT_EQ(fdd_open(drive, folder.write(name, image).c_str(), FloppyType::by_extension, false), 0);
}

// Fills `chosen` from the test's parameters but builds no machine, so that a test can still change
// settings or add a hard disk first.
class EveryMachine : public testing::TestWithParam<std::tuple<const char*, bool>> {
protected:
    EveryMachine() {
        sjis_copy(chosen.model, std::get<0>(GetParam()));
        chosen.power_on_test = std::get<1>(GetParam());
    }

    EmulatorSettings chosen;
    TempFolder folder;
};

// Three models, each without and with the initial test, make six runs of every TEST_P. The suffix
// keeps their names apart, as in VM and VMTested; GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Boot, EveryMachine, testing::Combine(testing::Values("VM", "VX", "EPSON"), testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param)) + (std::get<1>(test.param) ? "Tested" : "");
                         });

TEST_P(EveryMachine, AsksForTheSystemDiskWithinThreeSeconds) {
    TestMachine machine(chosen);
    ASSERT_TRUE(machine.run_to_halt(frames_in_3_seconds));
    // The message is 36 bytes long and 982 + 36 + 982 = 2000, the whole screen. It therefore
    // starts at row 12, column 22, counted from 0, and nothing of the initial test may remain
    // around it.
    EXPECT_EQ(screen_text(), std::string(982, ' ') + insert_disk + std::string(982, ' '));
    EXPECT_TRUE(display.text_flags & layer_flag::shown);
    EXPECT_EQ(ioport_in8(0x35) & 0xB0, 0xB0);
}

TEST_P(EveryMachine, BootsEveryKindOfImage) {
    const Bytes code = boot_code(1);
    // 26 sectors of 128 bytes, with only the first track in FM. The boot expects 512 bytes from
    // it, which is four of these sectors.
    D88TestTracks single_density = d88_tracks(code, {77, 26, 128, 0x20, 0x90});
    for (D88TestSector& sector : single_density[0]) sector.fm = true;

    const struct {
        const char* name;
        Bytes image;
        uint8_t device;
        uint32_t size;
        uint16_t equipment;
    } cases[] = {
        {"1m.d88", d88_image(code), 0x91, 1024, 0x0003},
        {"1m.fdi", fdi_image(code), 0x91, 1024, 0x0003},
        {"1m.xdf", headerless_image(code), 0x91, 1024, 0x0003},
        {"2hc.img", headerless_image(code, floppy_1200k), 0x91, 1024, 0x0003},
        {"basic.d88", d88_file(single_density), 0x91, 512, 0x0003},
        {"640k.d88", d88_image(code, floppy_640k), 0x71, 1024, 0x3000},
        {"640k.fdi", fdi_image(code, floppy_640k), 0x71, 1024, 0x3000},
        {"144.d88", d88_image(code, floppy_1440k), 0x31, 512, 0x0003},
        {"144.fdi", fdi_image(code, floppy_1440k), 0x31, 512, 0x0003},
        {"144.img", headerless_image(code, floppy_1440k), 0x31, 512, 0x0003},
        {"disk.thd", thd_image(code), 0x80, 1024, 0x0103},
        {"disk.nhd", nhd_image(code), 0x80, 1024, 0x0103},
        {"disk.hdi", hdi_image(code), 0x80, 1024, 0x0103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chosen.floppy_144 = c.device == 0x31;
        // The path stays in `chosen` for the rows that follow, so the hard disk rows have to come
        // last; a floppy row after them would start with a hard disk too.
        if (c.device == 0x80) sjis_copy(chosen.hdd_image[0], folder.write(c.name, c.image).c_str());
        TestMachine machine(chosen);
        if (c.device != 0x80) insert(folder, 1, c.name, c.image);

        ASSERT_TRUE(machine.run_to_halt());
        // The sector is loaded so that it ends at 0x20000: 1024 bytes start at 0x1FC00 and give CS
        // 0x1FC0, 512 bytes start at 0x1FE00 and give CS 0x1FE0.
        EXPECT_EQ(cpu.cs(), (0x20000 - c.size) >> 4);
        EXPECT_EQ(peek(0x20000 - c.size, c.size), slice(code, 0, c.size));
        EXPECT_EQ(guest_memory[0x584], c.device);
        EXPECT_EQ(peek16(0x55C), c.equipment);
    }
}

TEST_P(EveryMachine, ServesAProgramAsDosAndGamesUseIt) {
    Bytes contents = disk_pattern(floppy_1250k.size());
    std::ranges::copy(guest_program("bios_tour"), contents.begin());
    TestMachine machine(chosen);
    insert(folder, 0, "tour.d88", d88_image(contents));

    ASSERT_FALSE(machine.run_to_halt(300)) << "it waits for a key";
    type(machine, {key_a});
    ASSERT_TRUE(machine.run_to_halt());

    const Bytes loaded = slice(contents, 1024, 31 * 1024);
    EXPECT_NEAR(peek16(0x20004), 120, 1) << "ten ticks are 100 ms";
    // The third word is a measured time, so it is compared with itself here; the EXPECT_NEAR above
    // holds its real check. 0x1D61 is the typed key, scan code 0x1D with the character 0x61.
    EXPECT_EQ(peek(0x20000, 16),
              words({0x90, 0x1D61, peek16(0x20004), make_word(loaded[0], loaded[1]), 0, 5, 0x0100, 0x0100}));
    EXPECT_EQ(peek(0x30000, 31 * 1024), loaded);
    EXPECT_EQ(peek(0x40000, 31 * 1024), loaded);

    fdd_eject(0);
    // Tracks count both heads, so number 11 is cylinder 5, head 1.
    const auto track = parse_d88(folder.read("tour.d88")).at(11);
    ASSERT_EQ(track.size(), 8U);
    EXPECT_EQ(track[0].data, slice(loaded, 0, 1024));
    EXPECT_EQ(track[7].data, Bytes(1024, 0xE5));
}

TEST(Boot, FollowsMemorySwitch5) {
    const struct {
        uint8_t value, device;
    } cases[] = {{0x01, 0x70}, {0x61, 0x70}, {0x21, 0x70}, {0x41, 0x91}, {0xA1, 0x80},
                 {0xB1, 0x81}, {0xC1, 0x70}, {0x81, 0x00}, {0x11, 0x00}};
    const TempFolder folder;
    EmulatorSettings chosen;
    // Each image has the device code it should boot as for its seed, so the loaded bytes prove
    // which disk was read, independently of the code at 0x584.
    sjis_copy(chosen.hdd_image[0], folder.write("1.hdi", hdi_image(boot_code(0x80))).c_str());
    sjis_copy(chosen.hdd_image[1], folder.write("2.nhd", nhd_image(boot_code(0x81))).c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.value});
        chosen.memory_switches[4] = c.value;
        TestMachine machine(chosen);
        insert(folder, 0, "a.fdi", fdi_image(boot_code(0x70), floppy_640k));
        insert(folder, 1, "b.fdi", fdi_image(boot_code(0x91)));

        ASSERT_TRUE(machine.run_to_halt());
        EXPECT_EQ(guest_memory[0x584], c.device);
        EXPECT_EQ(shows(insert_disk), c.device == 0);
        // When no device is accepted, the load area must still be zero, which shows that no sector
        // was read on the way to the message.
        EXPECT_EQ(peek(0x1FC00, 1024), c.device ? slice(boot_code(c.device), 0, 1024) : Bytes(1024));
    }
}

TEST(Boot, PassesOverADiskThatTheDriveCannotRead) {
    TestMachine machine;
    insert(machine.folder(), 0, "144.img", headerless_image(boot_code(1), floppy_1440k));
    ASSERT_TRUE(machine.run_to_halt());
    EXPECT_TRUE(shows(insert_disk));
    EXPECT_EQ(ioport_in8(0xBE) & 1, 1) << "the 1 MB interface is selected again";
}

TEST(Boot, LoadsTheSectorForAProgramThatStartsItItself) {
    BootedMachine machine;
    insert(machine.folder(), 0, "a.fdi", fdi_image(boot_code(1)));
    machine.load(Bytes{0x9A, 0xEC, 0x27, 0x80, 0xFD, 0xF4});  // call FD80:27EC; hlt
    cpu.sp() = 0x8000;                                        // below where the sector goes
    ASSERT_TRUE(machine.run_to_halt());
    // The call has to come back to the HLT behind it. A jump into the loaded sector would halt as
    // well, but with another CS.
    EXPECT_EQ(cpu.cs(), TestMachine::code_segment);
    EXPECT_EQ(peek(0x1FC00, 1000), slice(boot_code(1), 0, 1000));
}

TEST(Boot, ShowsAParityErrorAtAnNmi) {
    BootedMachine machine;
    machine.call(0x02, {});
    EXPECT_TRUE(screen_text().starts_with("PARITY ERROR - BASE MEMORY "));
    // 0xA2000 holds the attribute of the first cell on the screen.
    EXPECT_EQ(guest_memory[0xA2000], 0x43);
}

TEST(Boot, CallsExpansionRomsInThreePasses) {
    TestMachine machine;

    // Each entry is a near jump to code that logs its segment and offset. The first sets the flags at BX.
    const auto add_rom = [](uint16_t segment, uint8_t flags) {
        const uint32_t base = address::linear(segment, 0);
        poke(base + 9, {0x55, 0xAA});
        for (const uint8_t entry : {0x0C, 0x0F, 0x12}) {
            // The entries lie 3 bytes apart, just enough for a near jump, so the code sits at 16
            // times the entry: 0x0C jumps to 0xC0. The displacement counts from the end of the
            // jump, 0xC0 - 0x0C - 3 = 0xB1.
            const auto target = static_cast<uint16_t>(entry * 16);
            poke(base + entry, {0xE9, low_byte(target - entry - 3), high_byte(target - entry - 3)});
            // The word at 0x700 is the length of the log that starts at 0x702. Each stub returns
            // with DS changed to its own segment, so the ROM's scan must not rely on DS after a
            // call.
            poke(base + target, {0xC6,  0x07, flags,        // mov byte [bx], flags
                                 0x8B,  0x1E, 0x00,  0x07,  // mov bx, [700h]
                                 0xC7,  0x87, 0x02,  0x07, high_byte(segment),
                                 entry,                           // mov word [bx+702h], ...
                                 0x83,  0x06, 0x00,  0x07, 0x02,  // add word [700h], 2
                                 0x0E,  0x1F, 0xCB});             // push cs; pop ds; retf
        }
    };
    add_rom(0xD000, 0x80);
    add_rom(0xDF00, 0x40);
    ASSERT_TRUE(machine.run_to_halt());
    // Four calls of 2 bytes make the length 8. Flag 0x80 brings the ROM at D000 no further call,
    // while 0x40 brings the one at DF00 both later passes.
    EXPECT_EQ(peek(0x700, 10), (Bytes{8, 0, 0xD0, 0x0C, 0xDF, 0x0C, 0xDF, 0x0F, 0xDF, 0x12}));
}

TEST(Boot, DescribesTheMachineInTheWorkArea) {
    EmulatorSettings other;
    other.base_clock = 1996800;
    other.dip_switches = {0xBF, 0xDF, 0xFB};
    other.graphic_charger = GraphicCharger::egc;
    other.sixteen_colours = false;
    other.floppy_144 = true;
    other.memory_switches[2] = 0x03;
    other.memory_switches[4] = 0x21;

    const struct {
        uint32_t linear;
        uint8_t by_default, on_other;
    } bytes[] = {
        {0x401, 0x08, 0x00}, {0x480, 0x81, 0x00}, {0x493, 0xFF, 0xFF}, {0x500, 0x03, 0x01}, {0x501, 0x24, 0xE3},
        {0x54C, 0x4F, 0x0A}, {0x54D, 0x38, 0x58}, {0x55C, 0x03, 0x00}, {0x55D, 0x00, 0x30}, {0x5AE, 0x00, 0x03},
        {0x53B, 0x0F, 0x09}, {0x53C, 0x84, 0x07}, {0x5CA, 0xFF, 0xFF},
    };
    // Both columns are needed: a byte that the ROM wrote as a constant would pass for one set of
    // settings and fail for the other.
    for (const bool is_default : {true, false}) {
        TestMachine machine(is_default ? EmulatorSettings{} : other);
        insert(machine.folder(), 0, "a.fdi", fdi_image(boot_code(1), is_default ? floppy_1250k : floppy_640k));
        ASSERT_TRUE(machine.run_to_halt());
        for (const auto& b : bytes) {
            EXPECT_EQ(guest_memory[b.linear], is_default ? b.by_default : b.on_other) << std::hex << b.linear;
        }
        EXPECT_EQ(peek(0x522, 6), words({0x0E00, 0x0502, 0x0502}));
        EXPECT_EQ(peek(0x5C6, 4), words({0x0E00, 0xFD80}));
        EXPECT_EQ(peek(0x5CC, 4), words({0x1AD7, 0xFD80}));
        EXPECT_EQ(peek(0x5F8, 4), words({0x1AAF, 0xFD80}));
        EXPECT_EQ(peek(0x1E * 4, 8), words({0x0000, 0xE800, 0x00B0, 0xFD80}));
        EXPECT_EQ(make_word(ioport_in8(0x02), ioport_in8(0x0A)), 0x717D);
    }
}

TEST(Boot, WithoutTheInitialTestResetsTheMemorySwitches) {
    EmulatorSettings chosen;
    chosen.memory_switches.fill(0x11);
    BootedMachine machine(chosen);
    Bytes switches;
    // The eight switches lie 4 bytes apart from 0xA3FE2, so switch 5 is at 0xA3FF2. None may keep
    // the 0x11 set above.
    for (uint32_t linear = 0xA3FE2; linear < 0xA4000; linear += 4) switches.push_back(guest_memory[linear]);
    EXPECT_EQ(switches, (Bytes{0x48, 0x05, 0x04, 0x00, 0x01, 0x00, 0x00, 0x6E}));
}

TEST(Boot, TellsADiskThatWantsBasicAboutTheRom) {
    BootedMachine machine;
    // A far jump to E800:0002.
    machine.load(Bytes{0xEA, 0x02, 0x00, 0x00, 0xE8});
    ASSERT_TRUE(machine.run_to_halt());
    // "BASICの起動には BIOS.ROMが必要です"
    EXPECT_EQ(screen_text().find("BASIC\x82\xCC\x8B\x4E\x93\xAE\x82\xC9\x82\xCD BIOS.ROM"
                                 "\x82\xAA\x95\x4B\x97\x76\x82\xC5\x82\xB7"),
              983U);
}

// ---- The initial test program

TEST(InitialTest, ShowsTheMachine) {
    EmulatorSettings chosen;
    sjis_copy(chosen.model, "VM");
    chosen.clock_multiple = 4;
    chosen.extended_memory_mb = 13;
    chosen.memory_switches[2] = 0x03;
    TestMachine machine(chosen);
    // The screen has to be read while the initial test still shows it, since the test clears it
    // before the boot goes on.
    machine.run_frames(70);
    for (const char* text : {"PC-9801 VM", "80286 at 10MHz", "640 x 400", " 512 KB", " 13312 KB", "Boot device"}) {
        EXPECT_TRUE(shows(text)) << text;
    }
    EXPECT_FALSE(shows("Bad"));
}

TEST(InitialTest, LeavesNoTraceInTheMachine) {
    for (const uint8_t dip_switch_1 : {0x3E, 0x3F}) {
        const auto state_after_start = [&](bool tested) {
            EmulatorSettings chosen;
            chosen.power_on_test = tested;
            chosen.dip_switches[0] = dip_switch_1;
            TestMachine machine(chosen);
            EXPECT_TRUE(machine.run_to_halt());
            // The tuple holds copies. The devices and guest memory are globals that the next
            // machine overwrites, so references would compare a state with itself.
            return std::tuple(gdc.mode1, gdc.mode2, gdc.digital_palette, gdc.analog_palette, gdc.vsync_irq_armed,
                              display.graphics_flags & layer_flag::shown, cpu.ems_window, peek(0, 0x300),
                              peek(0x400, 0xC0000 - 0x400));
        };
        EXPECT_TRUE(state_after_start(true) == state_after_start(false));
    }
}

TEST(InitialTest, AKeyStartsAtOnceAndDoesNotReachTheGuest) {
    TestMachine machine;
    machine.run_frames(5);
    type(machine, {key_return});
    // With the 8 frames that type() has already run, the halt must come within 13 frames of the
    // key.
    EXPECT_TRUE(machine.run_to_halt(5));
    EXPECT_EQ(guest_memory[0x528], 0);
}

TEST(InitialTest, RunsWhenAnInterruptHandlerRestartsTheMachine) {
    TestMachine machine;
    ASSERT_TRUE(machine.run_to_halt());
    // Points the keyboard interrupt at FFFF:0000, the reset entry, so the next key restarts the
    // machine from inside an interrupt.
    poke(0x09 * 4, words({0, 0xFFFF}));
    machine.load(Bytes{0xFB, 0xF4});  // sti; hlt
    type(machine, {key_a});
    ASSERT_TRUE(shows("Initial test"));
    ASSERT_TRUE(machine.run_to_halt(frames_in_3_seconds));
    EXPECT_TRUE(shows(insert_disk));
}

TEST(InitialTest, SetsDipSwitchesAndRestarts) {
    for (const uint8_t last_key : {key_escape, key_return}) {
        TestMachine machine;
        machine.run_frames(40);
        type(machine, {key_s, key_down, key_right, key_down, key_right, key_down, key_down, key_down, key_down,
                       key_right, key_down, key_right});
        EXPECT_TRUE(shows("V30"));
        type(machine, {last_key});

        const bool saved = last_key == key_return;
        // Return keeps the changes and Escape drops them. Bit 7 of the first switch, bit 2 of the
        // second and bit 7 of the third differ, and the beep volume goes from 3 to 0.
        EXPECT_EQ(config.dip_switches, (saved ? DipSwitches{0xBE, 0x77, 0xFB} : DipSwitches{0x3E, 0x73, 0x7B}));
        EXPECT_EQ(settings.beep_volume, saved ? 0 : 3);
        ASSERT_TRUE(machine.run_to_halt());
        EXPECT_TRUE(shows(insert_disk));
    }
}

TEST(InitialTest, ChoosesTheBootDevice) {
    const TempFolder folder;
    EmulatorSettings chosen;
    sjis_copy(chosen.hdd_image[0], folder.write("1.hdi", hdi_image(boot_code(1))).c_str());
    chosen.memory_switches[4] = 0x41;
    TestMachine machine(chosen);
    insert(folder, 0, "a.fdi", fdi_image(boot_code(2)));
    machine.run_frames(40);
    type(machine, {key_b, key_down, key_down, key_return});
    ASSERT_TRUE(machine.run_to_halt());
    // The menu changes the upper half of switch 5 from 4 to A and keeps the lower half, so the
    // boot passes over the floppy and takes the hard disk.
    EXPECT_EQ(guest_memory[0xA3FF2], 0xA1);
    EXPECT_EQ(guest_memory[0x584], 0x80);
}

}  // namespace
}  // namespace ovx
