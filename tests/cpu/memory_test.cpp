/*
 * Calls the guest memory functions directly, with no instructions in between, and checks where
 * each byte goes and what it costs. A test first sets the state that steers an access, such as the
 * A20 mask, the ROM bank, the EMS windows or the wait counts. It then accesses memory by guest
 * address and compares the outcome with the raw array behind it. Many addresses straddle a border,
 * since the two bytes of a word may belong to different areas.
 */
#include "cpu/cpu_fixture.h"

namespace ovx {
namespace {

class GuestMemoryAccess : public CpuFixture {
protected:
    GuestMemoryAccess() { mem_set_extended_size(1 << 20); }

    static uint16_t word_at(uint32_t low, uint32_t high) { return make_word(guest_memory[low], guest_memory[high]); }
};

// FFFF:0021 is linear 100011h, which the mask folds to 000011h while A20 is off. The word at
// 0FFFFFh shows that the second byte of a straddling access is masked on its own.
TEST_F(GuestMemoryAccess, TheA20LineDecidesWhereHighMemoryIs) {
    for (const auto& [mask, start] : {std::pair{a20_off_mask, 0x000000}, {a20_on_mask, 0x100000}}) {
        cpu.address_mask = mask;
        mem_write16_seg(0xFFFF, 0x0021, 0x1234);
        mem_write16(0x0FFFFF, 0x56FF);
        EXPECT_EQ(word_at(start + 0x11, start + 0x12), 0x1234);
        EXPECT_EQ(mem_read16(0x100011), 0x1234);
        EXPECT_EQ(guest_memory[start], 0x56);
    }
}

TEST_F(GuestMemoryAccess, ExtendedMemoryEndsAtItsSize) {
    mem_write16(0x10FFFF, 0x1234);
    // The first 64 KB above 1 MB lie in guest_memory, and what follows is in extended_memory,
    // indexed from 100000h.
    EXPECT_EQ(make_word(guest_memory[0x10FFFF], cpu.extended_memory[0x10000]), 0x1234);
    EXPECT_EQ(mem_read16(0x10FFFF), 0x1234);

    mem_write_block_linear(0x1FFFFE, Bytes{1, 2, 3, 4});
    Bytes read(4);
    mem_read_block_linear(0x1FFFFE, read);
    EXPECT_EQ(read, (Bytes{1, 2, 0xFF, 0xFF}));
    EXPECT_EQ(mem_read16(0x1FFFFF), 0xFF02);

    // Setting the same size again keeps the contents.
    mem_set_extended_size(1 << 20);
    EXPECT_EQ(mem_read8(0x1FFFFF), 2);
    mem_set_extended_size(0);
    EXPECT_EQ(mem_read16(0x110000), 0xFFFF);
}

TEST_F(GuestMemoryAccess, EmsWindowsShowWholePagesOnly) {
    mem_map_ems_page(0, 0x1FC000);
    mem_map_ems_page(5, 0x50000);
    // Window 0 takes the last whole page, 1FC000h to 1FFFFFh. A page starting one byte later would
    // run past the end and is refused, so C8000h stays ordinary memory. Window 5 lands at C4000h,
    // the place of window 1.
    mem_map_ems_page(2, 0x1FC001);
    mem_write16(0xC3FFF, 0x1234);
    mem_write8(0xC8000, 0x56);
    EXPECT_EQ(make_word(mem_read8(0x1FFFFF), guest_memory[0x50000]), 0x1234);
    EXPECT_EQ(guest_memory[0xC8000], 0x56);

    mem_set_extended_size(1 << 20);
    EXPECT_EQ(mem_read16(0xC3FFF), 0);
}

TEST_F(GuestMemoryAccess, RomAreasFollowTheModelAndTheBank) {
    const struct {
        RomAreaMap map;
        uint32_t linear;
        bool banked, writable;
    } cases[] = {
        {RomAreaMap::nec, 0xD0000, false, false},  {RomAreaMap::nec, 0xE8000, false, false},
        {RomAreaMap::nec, 0xF7FFE, false, false},  {RomAreaMap::nec, 0xF8000, true, false},
        {RomAreaMap::epson, 0xDFFFE, false, true}, {RomAreaMap::epson, 0xE8000, true, true},
        {RomAreaMap::epson, 0xFFFFE, true, true},
    };
    for (const auto& c : cases) {
        for (const uint8_t bank : {0, 1}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.linear << " bank " << +bank);
            mem_set_rom_area_map(c.map);
            cpu.rom_bank = bank;
            poke_words(c.linear, {0x1111});
            poke_words(c.linear + 0x100000, {0x2222});
            EXPECT_EQ(mem_read16(c.linear), c.banked && bank ? 0x2222 : 0x1111);
            // Writes go to the first bank even while bank 1 is selected for reading.
            mem_write16(c.linear, 0x3333);
            mem_write8(c.linear, 0x44);
            EXPECT_EQ(word_at(c.linear, c.linear + 1), c.writable ? 0x3344 : 0x1111);
        }
    }
}

TEST_F(GuestMemoryAccess, TheFourthPlaneComesAndGoes) {
    mem_set_vram_access_mode(0x11);
    mem_write16(0xE0000, 0x1234);
    mem_set_vram_access_mode(0x01);
    mem_write16(0xE0000, 0x5678);
    EXPECT_EQ(mem_read16(0xE0000), 0xFFFF);
    EXPECT_EQ(word_at(0x1E0000, 0x1E0001), 0x1234);
}

TEST_F(GuestMemoryAccess, WaitsAreChargedForEachHandlerThatIsCalled) {
    cpu.text_wait = 1;
    cpu.vram_wait = 100;
    // Here reads are free up to A3FFFh, while writes already pay from A0000h. The word at A7FFFh
    // pays 1 for its text byte and 100 for its VRAM byte. The 20-byte block starts at 9FFF0h, so
    // its last 4 bytes are charged.
    const std::pair<void (*)(), int32_t> cases[] = {
        {[] { mem_read16(0x9FFFF); }, 0},
        {[] { mem_read16(0xA3FFE); }, 0},
        {[] { mem_read16(0xA3FFF); }, 1},
        {[] { mem_read16(0xA7FFF); }, 101},
        {[] { mem_write16(0x9FFFF, 0); }, 1},
        {[] { mem_write16(0xA7FFF, 0); }, 101},
        {[] { mem_write_block_seg(0x9FFF, 0, Bytes(20)); }, 4},
        {[] { mem_read_block_linear(0xA3FF8, guest_bytes(0x50000, 16)); }, 8},
    };
    for (const auto& c : cases) {
        cpu.remaining_clocks = 0;
        c.first();
        EXPECT_EQ(-cpu.remaining_clocks, c.second) << &c - cases;
    }
}

TEST_F(GuestMemoryAccess, BlocksWrapWithinTheirSegmentButWordsDoNot) {
    for (const uint16_t start : {0x8FFF, 0xB000}) {
        mem_write_block_seg(start, 0xFFFE, Bytes{1, 2, 3, 4});
        EXPECT_EQ(peek(start * 16 + 0xFFFE, 3), (Bytes{1, 2, 0}));
        EXPECT_EQ(peek(start * 16, 2), (Bytes{3, 4}));
        EXPECT_EQ(mem_read16_seg(start, 0xFFFF), 0x0002);

        // Longer than a whole segment: the read starts at FFFFh, goes once round, and ends with
        // offsets FFFEh, FFFFh, 0 and 1.
        Bytes read(0x10003);
        mem_read_block_seg(start, 0xFFFF, read);
        EXPECT_EQ(Bytes(read.end() - 4, read.end()), (Bytes{1, 2, 3, 4}));
    }
}

}  // namespace
}  // namespace ovx
