// The keyboard, text and graphics functions of INT 18h.
#include <numeric>

#include <gtest/gtest.h>

#include "machine/devices/crtc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/keyboard.h"
#include "machine/font_memory.h"
#include "support/headless/booted_machine.h"

namespace ovx {
namespace {

constexpr uint32_t data = BootedMachine::data;
constexpr uint8_t shift = 0x70, caps = 0x71, kana = 0x72, grph = 0x73, ctrl = 0x74, key_a = 0x1D;

// The keys arrive by interrupt while the guest waits, so its program must enable interrupts, and
// two frames must be enough to take all the codes.
void send_keys(TestMachine& machine, const Bytes& codes) {
    machine.load(Bytes{0xFB, 0xF4, 0xEB, 0xFD});  // sti; halt for ever
    for (const uint8_t code : codes) kbd_queue_key(code);
    machine.run_frames(2);
}

// BX goes in as FFFFh and must come back as 01FFh: BH says that a key was taken, and BL is left
// alone. The first other answer ends the loop, with the buffer empty.
std::vector<uint16_t> take_keys(BootedMachine& machine) {
    std::vector<uint16_t> keys;
    for (Registers r; (r = machine.call(0x18, {.ax = 0x0500, .bx = 0xFFFF})).bx == 0x01FF;) keys.push_back(r.ax);
    return keys;
}

TEST(KeyboardBios, TranslatesByTheShiftState) {
    // Caps acts on letters and not on digits: with it A gives 41h, with shift as well 61h, while
    // key 01h follows shift alone. Ctrl wins over grph, which is still held. Keys without a
    // character give a low byte of 0, and shift may change their high byte, as from 62h to 82h.
    const struct {
        Bytes codes;
        std::vector<uint16_t> keys;
    } cases[] = {
        {{key_a, key_a | 0x80}, {0x1D61}},
        {{shift, key_a, shift | 0x80, key_a}, {0x1D41, 0x1D61}},
        {{caps, key_a, 0x01, shift, key_a, 0x01}, {0x1D41, 0x0131, 0x1D61, 0x0121}},
        {{kana, caps, 0x03, shift, 0x03}, {0x03B1, 0x03A7}},
        {{kana, grph, key_a, ctrl, key_a}, {0x1D9E, 0x1D01}},
        {{0x62, 0x3E, 0x35, 0x51, 0x3A, 0x5E}, {0x6200, 0x3E00, 0x3500, 0x5100, 0x3A00, 0xAE00}},
        {{shift, 0x62, 0x6B, 0x3E, 0x33}, {0x8200, 0x8B00, 0xAE00, 0x335F}},
        {{0x33, 0x52, 0x60, 0x61, 0x7D, grph, 0x62}, {}},
    };
    BootedMachine machine;
    for (const auto& c : cases) {
        // Function 03h clears the shift states. Shift is still down after the third case, and
        // without this the fourth would begin with the shifted A7h.
        machine.call(0x18, {.ax = 0x0300});
        send_keys(machine, c.codes);
        EXPECT_EQ(take_keys(machine), c.keys);
    }
}

TEST(KeyboardBios, KeepsSixteenKeysInARing) {
    BootedMachine machine;
    send_keys(machine, {key_a, key_a});
    EXPECT_EQ(machine.call(0x18, {.ax = 0x0100}), (Registers{.ax = 0x1D61, .bx = 0x0100}));
    EXPECT_EQ(take_keys(machine).size(), 2U);
    EXPECT_EQ(machine.call(0x18, {.ax = 0x0100, .bx = 0xFFFF}), (Registers{.ax = 0x0100, .bx = 0x00FF}));

    Bytes codes(17);
    std::iota(codes.begin(), codes.end(), 0x10);
    send_keys(machine, codes);
    Bytes taken;
    for (const uint16_t key : take_keys(machine)) taken.push_back(high_byte(key));
    codes.pop_back();
    EXPECT_EQ(taken, codes);
    // Head and tail of the ring, which starts at 502h. The two keys taken first moved them to
    // 506h, and sixteen more of 2 bytes each go once round its 32 bytes and back to 506h.
    EXPECT_EQ(peek(0x524, 4), words({0x506, 0x506}));
}

TEST(KeyboardBios, ReportsHeldKeysAndCallsTheStopAndCopyVectors) {
    BootedMachine machine;
    poke(0x700, {0x2E, 0xFE, 0x06, 0x20, 0x07, 0xCF, 0x2E, 0xFE, 0x06, 0x21, 0x07, 0xCF});  // inc byte [cs:72nh]; iret
    // Interrupts 5 and 6 get one 6-byte handler each. In segment 0 their counters are 720h and
    // 721h: copy, 61h, counts once and stop, 60h, twice.
    poke(5 * 4, words({0x700, 0, 0x706, 0}));
    send_keys(machine, {shift, ctrl, 0x3A, 0x3D, 0xBD, 0x60, 0xE0, 0x60, 0x61});
    EXPECT_EQ(machine.call(0x18, {.ax = 0x0200}).al(), 0x11);
    // Keys come in groups of eight: 3Ah is 7 * 8 + 2, so bit 2 of group 7 is set. 3Dh, bit 5 of
    // the same group, has been released.
    EXPECT_EQ(machine.call(0x18, {.ax = 0x0417}).ah(), 0x04);
    EXPECT_EQ(guest_memory[0xA3FF6] & 0xE0, 0x20);
    EXPECT_EQ(peek(0x720, 2), (Bytes{1, 2}));
}

TEST(KeyboardBios, TakesTheXferCodeOfItsProgram) {
    EmulatorSettings chosen;
    chosen.xfer_key_code = 0xB5;
    BootedMachine machine(chosen);
    send_keys(machine, {0x35, caps, 0x35});
    EXPECT_EQ(take_keys(machine), (std::vector<uint16_t>{0xB500, 0x3500}));
}

TEST(TextBios, SetsTheModeForItsDisplay) {
    // A text row is bl - pl + 1 lines high, with pl a signed five-bit number: 11h + 2 + 1 = 20 for
    // 1Eh. The cursor's first byte is that height less one, and its last byte holds the same from
    // bit 3 up: 19 * 8 + 3 = 9Bh.
    const struct {
        uint8_t dip_switch_1, mode, stored, mode1;
        Bytes rows, cursor;
    } cases[] = {
        {0x3E, 0x00, 0x80, 0x98, {0x00, 0x0F, 0x10}, {0x0F, 0x00, 0x7B}},
        {0x3E, 0x4F, 0x8F, 0xBD, {0x1E, 0x11, 0x10}, {0x13, 0x00, 0x9B}},
        {0x3F, 0x02, 0x02, 0x84, {0x00, 0x07, 0x08}, {0x07, 0x00, 0x3B}},
        {0x3F, 0x05, 0x05, 0x81, {0x1F, 0x08, 0x08}, {0x09, 0x00, 0x4B}},
    };
    for (const auto& c : cases) {
        EmulatorSettings chosen;
        chosen.dip_switches[0] = c.dip_switch_1;
        BootedMachine machine(chosen);
        machine.call(0x18, {.ax = make_word(c.mode, 0x0A)});
        EXPECT_EQ(machine.call(0x18, {.ax = 0x0B00}).al(), c.stored);
        EXPECT_EQ(ioport_in8(0x68), c.mode1);
        EXPECT_EQ((Bytes{crtc.pl, crtc.bl, crtc.cl}), c.rows);
        EXPECT_EQ(Bytes(gdc.master.cursor_form.p.begin(), gdc.master.cursor_form.p.end()), c.cursor);
        EXPECT_EQ(guest_memory[0x53B], c.cursor[0]);
    }
}

TEST(TextBios, ShowsWhatDosWritesWithItsCursor) {
    BootedMachine machine;
    const auto after = [&](const Registers& call) {
        machine.call(0x18, call);
        machine.run_frames(2, true);
        return std::pair(headless.pixel(0, 0), headless.pixel(8 * 3, 16 * 2));
    };
    using Pixels = std::pair<uint16_t, uint16_t>;
    constexpr uint16_t red = 0xF800, black = 0;
    EXPECT_EQ(after({.ax = 0x1600, .dx = 0x4520}), Pixels(red, red)) << "reversed blanks";
    EXPECT_EQ(guest_memory[0xA3FE2], 0x48);
    after({.ax = 0x1001});
    after({.ax = 0x1300, .dx = 2 * (2 * 80 + 3)});
    EXPECT_EQ(after({.ax = 0x1100}), Pixels(red, black));
    // The screen now starts at the cursor's own cell, so the cursor appears at the top left. The
    // start is given in bytes, 326, and stored in words, 163.
    EXPECT_EQ(after({.ax = 0x0E00, .dx = 2 * (2 * 80 + 3)}), Pixels(black, red));
    EXPECT_EQ(peek(0x548, 4), words({163, 0x1900}));
    EXPECT_EQ(after({.ax = 0x1200}), Pixels(red, red));
    EXPECT_EQ(after({.ax = 0x0D00}), Pixels(black, black));
    EXPECT_EQ(after({.ax = 0x0C00}), Pixels(red, red));
}

TEST(TextBios, DividesTheScreenIntoFourAreasAtMost) {
    BootedMachine machine;
    // Pairs of byte address and text rows for three areas, to be set from area 2 on. Areas end at
    // 3, so the third pair is dropped. The GDC gets 140h / 2 = A0h words and 3 * 16 = 48 lines,
    // written from bit 4 up as 300h.
    poke(data + 8, words({0x0140, 3, 0x1000, 22, 0x2222, 9}));
    machine.call(0x18, {.ax = 0x0F00, .bx = Registers::data_segment, .cx = 8, .dx = 0x0203});
    EXPECT_EQ(Bytes(gdc.master.pram.begin(), gdc.master.pram.end()), words({0, 0, 0, 0, 0xA0, 0x300, 0x800, 0x1600}));
    EXPECT_EQ(gdc.master.pitch, 80);
    EXPECT_EQ(peek(0x53D, 5), (Bytes{3, 8, 0, 0x00, 0x30}));
    EXPECT_EQ(guest_memory[0x547], 2);
}

TEST(TextBios, ReadsAndDefinesGlyphs) {
    BootedMachine machine;
    const auto read = [&](uint16_t code) {
        // The largest answer is 2 + 32 bytes, so the last byte must keep its EEh, as must whatever
        // follows a smaller glyph.
        poke(data, Bytes(35, 0xEE));
        machine.call(0x18, {.ax = 0x1400, .bx = Registers::data_segment, .dx = code});
        return peek(data, 35);
    };
    const auto buffer = [](uint16_t size, const Bytes& pattern) {
        Bytes bytes = words({size}, pattern);
        bytes.resize(35, 0xEE);
        return bytes;
    };
    Bytes pattern(32);
    std::iota(pattern.begin(), pattern.end(), 1);
    const Bytes half(pattern.begin(), pattern.begin() + 16), quarter(pattern.begin(), pattern.begin() + 8);

    // Single-byte glyphs lie 16 bytes apart, 41h at 410h. Code 2A21h lies at 21h * 1000h + (2Ah -
    // 20h) * 10h = 210A0h.
    for (const uint32_t glyph : {0x82410, 0x80410, 0x210A0}) poke(0x110000 + glyph, half);
    EXPECT_EQ(read(0x0041), buffer(0x0101, quarter));
    EXPECT_EQ(read(0x8041), buffer(0x0102, half));
    EXPECT_EQ(read(0x2A21), buffer(0x0102, half));

    poke(data + 0x102, pattern);
    // Of the two only 7621h can be defined; 2121h reads back blank. The pattern holds left and
    // right bytes in turn, and right halves lie 800h above the left ones, hence 2, 4, 6 at 21D60h.
    for (const uint16_t code : {0x7621, 0x2121}) {
        machine.call(0x18, {.ax = 0x1A00, .bx = Registers::data_segment, .cx = 0x100, .dx = code});
    }
    EXPECT_EQ(read(0x7621), buffer(0x0202, pattern));
    EXPECT_EQ(peek(0x110000 + 0x21D60, 3), (Bytes{2, 4, 6})) << "the right half";
    EXPECT_EQ(read(0x2121), buffer(0x0202, Bytes(32)));
}

TEST(TextBios, WorksTheBeeperAndTheFontAccess) {
    BootedMachine machine;
    const struct {
        uint16_t ax;
        uint8_t port_c, mode1;
    } steps[] = {{0x1700, 0, 0}, {0x1B01, 0, 0x20}, {0x1800, 8, 0x20}, {0x1B02, 8, 0x20}, {0x1B00, 8, 0}};
    for (const auto& step : steps) {
        machine.call(0x18, {.ax = step.ax});
        EXPECT_EQ(ioport_in8(0x35) & 0x08, step.port_c);
        EXPECT_EQ(ioport_in8(0x68) & 0x20, step.mode1);
        EXPECT_EQ(guest_memory[0x53C] & 0x08, step.mode1 >> 2);
    }
}

TEST(GraphicsBios, ShowsTheChosenAreaAndPageAtEitherClock) {
    for (const uint8_t dip_switch_2 : {0x73, 0xF3}) {
        EmulatorSettings chosen;
        chosen.dip_switches[1] = dip_switch_2;
        BootedMachine machine(chosen);
        mem_write8(0xA8000 + 10 * 80, 0x80);
        mem_write8(0xB0000 + 210 * 80, 0x80);
        ioport_out8(0xA6, 1);
        mem_write8(0xB8000 + 30 * 80, 0x80);
        machine.call(0x18, {.ax = 0x4000});

        using Dots = std::vector<std::pair<int, uint16_t>>;
        const auto dots_with = [&](uint8_t mode) {
            machine.call(0x18, {.ax = 0x4200, .cx = make_word(0, mode)});
            machine.run_frames(2, true);
            Dots dots;
            for (int y = 0; y < 400; y += 2) {
                if (headless.pixel(0, y)) dots.emplace_back(y, headless.pixel(0, y));
            }
            return dots;
        };
        constexpr uint16_t blue = 0x001F, red = 0xF800, green = 0x07E0;
        EXPECT_EQ(dots_with(0xC0), (Dots{{10, blue}, {210, red}}));
        EXPECT_EQ(dots_with(0xD0), (Dots{{30, green}}));
        EXPECT_EQ(guest_memory[0x54D] & 0x04, dip_switch_2 == 0x73 ? 0x04 : 0);
        EXPECT_EQ(dots_with(0x80), (Dots{{20, blue}}));
        EXPECT_EQ(dots_with(0x40), (Dots{{20, red}}));

        // Two colours share a byte: the high digit of the third is colour 2, red, which becomes 4,
        // green. Mode 10h names no area, so the lower half of page 0 stays on show.
        poke(data + 4, {0x67, 0x45, 0x43, 0x01});
        machine.call(0x18, {.ax = 0x4300});
        EXPECT_EQ(dots_with(0x10), (Dots{{20, green}})) << "red is shown as green, and the page stays";
        machine.call(0x18, {.ax = 0x4100});
        EXPECT_EQ(dots_with(0x80), Dots{});
    }
}

TEST(GraphicsBios, ChoosesTheDrawingPeriodInBasicGraphicsModeOnly) {
    for (const bool is_basic : {false, true}) {
        EmulatorSettings chosen;
        set_bits(chosen.dip_switches[0], 0x80, is_basic);
        BootedMachine machine(chosen);
        machine.call(0x18, {.ax = 0x4A00, .cx = 0x1200});
        EXPECT_EQ(gdc.slave.sync.p[0], is_basic ? 0x12 : 0x06);
        EXPECT_EQ(guest_memory[0x54D] & 0x08, is_basic ? 0 : 0x08);
    }
}

struct Figure {
    uint8_t type = 0, direction = 0;
    uint16_t x1 = 8, y1 = 0, x2 = 0, y2 = 0, length = 0, skipped = 0, radius = 0;
    Bytes pattern = {0xFF, 0xFF};

    // The pattern starts at 20h and may have 8 bytes at most, as the type follows at 28h. By
    // default x1 is 8, the first dot of the byte that column reads.
    void draw(BootedMachine& machine, uint16_t ax, uint8_t planes) const {
        poke(data, {0x05, 0, 0x03, direction});
        poke(data + 0x08, words({x1, y1, length}));
        poke(data + 0x16, words({x2, y2, skipped, radius, 2}, pattern));
        guest_memory[data + 0x28] = type;
        machine.call(0x18, {.ax = ax, .cx = make_word(0, planes)});
    }
};

// The second byte of each of the first lines from an address.
Bytes column(uint32_t linear, uint32_t lines = 5) {
    Bytes bytes;
    for (uint32_t y = 0; y < lines; ++y) bytes.push_back(guest_memory[linear + 80 * y + 1]);
    return bytes;
}

TEST(GraphicsBios, DrawsFigures) {
    const struct {
        uint16_t ax;
        Figure figure;
        Bytes dots;
    } cases[] = {
        {0x4700, {.type = 1, .x2 = 11, .y2 = 3}, {0x80, 0x40, 0x20, 0x10, 0}},
        {0x4700, {.type = 1, .x2 = 15, .pattern = {0x00, 0xCA}}, {0xCA, 0, 0, 0, 0}},
        {0x4700, {.type = 2, .x2 = 12, .y2 = 2}, {0xF8, 0x88, 0xF8, 0, 0}},
        {0x4800, {.type = 3, .length = 3, .radius = 101}, {0x80, 0x80, 0x80, 0x80, 0}},
        {0x4800, {.type = 4, .length = 3, .skipped = 2, .radius = 101}, {0, 0, 0x80, 0x80, 0}},
        {0x4900,
         {.direction = 2, .y1 = 1, .length = 8, .pattern = {0, 0, 0, 0, 0, 0, 0xC1, 0x83}},
         {0xC1, 0x83, 0, 0, 0}},
        {0x4900,
         {.direction = 2, .y1 = 7, .pattern = {0xFF, 0x81, 0x01, 0x80, 0x18, 0, 0, 0}},
         {0xFF, 0x81, 0x01, 0x80, 0x18}},
    };
    for (const auto& c : cases) {
        BootedMachine machine;
        c.figure.draw(machine, c.ax, 0x10);
        EXPECT_EQ(column(0xB0000), c.dots);
        EXPECT_EQ(column(0xA8000), Bytes(5));
        EXPECT_EQ(peek(0x54E, static_cast<uint32_t>(c.figure.pattern.size())), c.figure.pattern);
    }
}

TEST(GraphicsBios, DrawsInColourOnTheLowerHalf) {
    BootedMachine machine;
    constexpr uint32_t half = 200 * 80;
    guest_memory[0xB0000 + half + 1] = 0xFF;
    // The block's first byte asks for colour 5, blue and green. The red plane was filled
    // beforehand to show that its dots are cleared.
    Figure{.type = 1, .x2 = 11}.draw(machine, 0x4700, 0x70);
    EXPECT_EQ(column(0xA8000 + half, 1), Bytes{0xF0});
    EXPECT_EQ(column(0xB0000 + half, 1), Bytes{0x0F});
    EXPECT_EQ(column(0xB8000 + half, 1), Bytes{0xF0});
    EXPECT_EQ(gdc.slave.ead(), 0x80C000U + 200 * 40);
    EXPECT_EQ(guest_memory[0x54D] & 3, 3);
}

}  // namespace
}  // namespace ovx
