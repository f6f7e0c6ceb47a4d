// The keyboard, from the host's keys to the bytes that the guest reads.
#include "machine/devices/keyboard.h"

#include <gtest/gtest.h>

#include "machine/devices/keystat.h"
#include "machine/devices/pic.h"
#include "pccore/pccore.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

// At the default clock this is 4915200 / 1920 = 2560 clocks, a little over half a millisecond.
int32_t character_clocks() { return static_cast<int32_t>(config.cpu_clock / 1920); }
bool interrupt_requested() { return pic.master.irr & irq_bit(Irq::keyboard); }

// Collects bytes until a millisecond brings none. That wait is longer than a character time, so a
// gap means that the keyboard has nothing more to send. A byte that waits to be read holds back
// the next, so none is lost between the reads.
Bytes receive(TestMachine& machine) {
    Bytes bytes;
    for (machine.pass_ms(1); ioport_in8(0x43) & 0x02; machine.pass_ms(1)) bytes.push_back(ioport_in8(0x41));
    return bytes;
}

// Hands over all keys before any time passes, so they queue up and arrive in order. Bit 7 of a
// host key marks its release.
Bytes type(TestMachine& machine, const Bytes& host_keys) {
    for (const uint8_t key : host_keys) keystat_host_key(key);
    return receive(machine);
}

// The command bytes follow each other with no time between them, so a reply to an early byte can
// still be replaced by the reply to a later one.
Bytes exchange(TestMachine& machine, const Bytes& command) {
    ioport_out8(0x43, 0x01);
    for (const uint8_t byte : command) ioport_out8(0x41, byte);
    return receive(machine);
}

TEST(Keyboard, SendsOneByteForEachCharacterTimeAndKeepsAnUnreadOne) {
    TestMachine machine;
    keystat_host_key(0x10);
    keystat_host_key(0x11);
    machine.pass_clocks(character_clocks() - 1);
    EXPECT_FALSE(interrupt_requested());
    machine.pass_clocks(1);
    EXPECT_TRUE(interrupt_requested());

    pic_lower_irq(Irq::keyboard);
    machine.pass_clocks(character_clocks());
    // The unread 0x10 requests its interrupt again after another character time, and 0x11 has to
    // wait. Reading the byte withdraws the request.
    EXPECT_TRUE(interrupt_requested());
    EXPECT_EQ(ioport_in8(0x41), 0x10);
    EXPECT_FALSE(interrupt_requested());
    EXPECT_EQ(ioport_in8(0x43), 0x85);

    // A reply overtakes the key that still waits.
    EXPECT_EQ(exchange(machine, {0x12}), (Bytes{0xFC, 0x11}));
}

TEST(Keyboard, ReportsAnOverrunAfter128Keys) {
    TestMachine machine;
    // No time passes here, so nothing leaves the queue: 128 keys fit, and the last one, number
    // 128, is dropped. The status gains the bit 0x10 until the control port clears it, and the
    // keys already queued survive.
    for (int i = 0; i < 129; ++i) kbd_queue_key(static_cast<uint8_t>(i));
    EXPECT_EQ(ioport_in8(0x43), 0x95);
    ioport_out8(0x43, 0x10);
    EXPECT_EQ(ioport_in8(0x43), 0x85);
    const Bytes received = receive(machine);
    EXPECT_TRUE(received.size() == 128 && received.back() == 127);
}

TEST(Keyboard, AnswersCommands) {
    const struct {
        Bytes sent, answer;
    } cases[] = {
        {{0x9F}, {0xFA, 0xA0, 0x80}}, {{0x9F, 0x12}, {0xFC}},  // a new reply replaces the last
        {{0x9C, 0x9F}, {0xFA}},       {{0x9D, 0x60}, {0xFA, 0x70}}, {{0x9D, 0x78, 0x9D, 0x60}, {0xFA, 0x78}},
    };
    // One machine serves all cases, so their order matters: 0x9D 0x60 reads back 0x70 only as long
    // as the last case has not yet set 0x78. In the third case 0x9F is taken as the parameter of
    // 0x9C and gets no answer of its own.
    TestMachine machine;
    for (const auto& c : cases) EXPECT_EQ(exchange(machine, c.sent), c.answer);
}

TEST(Keyboard, TurnsHostKeysIntoMakeAndBreakCodes) {
    // A second press of a held key sends its break and make again, but a function key does not
    // repeat. Both shift keys share one code, which goes down and up once. CAPS and a latched CTRL
    // stay down when let go, and it takes another press to release them.
    const struct {
        const char* what;
        uint8_t latches;
        Bytes host_keys, codes;
    } cases[] = {
        {"repeat", 0, {0x1D, 0x1D, 0x9D, 0x9D}, {0x1D, 0x9D, 0x1D, 0x9D}},
        {"function key", 0, {0x62, 0x62, 0xE2}, {0x62, 0xE2}},
        {"both shift keys", 0, {0x70, 0x7D, 0xFD, 0xF0}, {0x70, 0xF0}},
        {"locking CAPS", 0, {0x71, 0xF1, 0x00, 0x71, 0xF1}, {0x71, 0x00, 0xF1}},
        {"momentary KANA", 0, {0x7A, 0xFA}, {0x72, 0xF2}},
        {"latched CTRL", modifier_latch::ctrl, {0x74, 0xF4, 0x70, 0xF0, 0x74}, {0x74, 0x70, 0xF0, 0xF4}},
        {"no such keys", 0, {0x75, 0x76, 0x7F, 0xFF}, {}},
    };
    for (const auto& c : cases) {
        TestMachine machine;
        settings.modifier_latches = c.latches;
        EXPECT_EQ(type(machine, c.host_keys), c.codes) << c.what;
    }
}

TEST(Keyboard, HeldKeysAndLampsOutlastAReset) {
    TestMachine machine;
    type(machine, {0x71, 0xF1, 0x20});
    pccore_reset();
    ioport_out8(0x43, 0x08);
    ioport_out8(0x43, 0x00);
    // Keys that are still down are sent again in the order of their codes, not of their presses:
    // 0x71 went down first but comes second.
    EXPECT_EQ(receive(machine), (Bytes{0x20, 0x71}));

    for (const uint8_t key : {0x20, 0x71, 0x79}) keystat_host_key_release(key);
    // Only 0x20 sends a break. CAPS is locked, so the host letting go of it changes nothing, and
    // its lamp still shows as the bit 0x04 in 0x74.
    EXPECT_EQ(receive(machine), Bytes{0xA0});
    EXPECT_EQ(exchange(machine, {0x9D, 0x60}), (Bytes{0xFA, 0x74}));
}

TEST(Keyboard, FollowsKeyTxt) {
    const TempFolder folder;
    // The lines end in CR LF, LF and a lone CR, and all three must work. Unknown words and unknown
    // keys are passed over. An ordinary key takes at most three codes, so F10 is dropped, while a
    // user key takes more. "W =" leaves W without a code, and "E R", which has no equals sign,
    // leaves E as it was.
    folder.write("key.txt",
                 "  f1 = CTRL nonsense C\r\n"
                 "[=]\tEND [EQU] alt F10\n"
                 "userkey2=SHIFT F1 F2 userkey1 \\\r"
                 "Q = A\nW =\nE R\nnokey = B\n");
    const struct {
        Bytes host_keys, codes;
    } cases[] = {
        {{0x62, 0xE2}, {0x74, 0x2B, 0xF4, 0xAB}},
        {{0x4D}, {0x3F, 0x4D, 0x73}},
        {{0x77}, {0x70, 0x62, 0x63, 0x0D}},
        {{0x11, 0x12}, {0x12}},
        {{0x10, 0x1D, 0x90, 0x00, 0x9D}, {0x1D, 0x9D, 0x1D, 0x00, 0x9D}},  // the last to press a key holds it
    };
    for (const auto& c : cases) {
        TestMachine machine({}, &folder);
        EXPECT_EQ(type(machine, c.host_keys), c.codes);
    }
}

TEST(Keyboard, JoystickModeDivertsItsKeys) {
    TestMachine machine;
    type(machine, {0x3A, 0x10});
    settings.key_mode = KeyMode::joystick1;
    keystat_release_mode_keys();
    // 0x3A was held when the mode changed, so its break is sent and the guest is not left with a
    // stuck key. Of the keys typed afterwards, only 0x71 still reaches the keyboard.
    EXPECT_EQ(type(machine, {0x46, 0x29, 0x71, 0x3D, 0xBD}), (Bytes{0xBA, 0x71}));
    // The bits are active low: two are clear for 0x46 and 0x29, which are still held, and 0x3D is
    // up again.
    EXPECT_EQ(keystat_get_joypad(), 0xEB);
}

}  // namespace
}  // namespace ovx
