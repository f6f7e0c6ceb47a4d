/*
 * Tests the EGC by writing its registers through ports and then reading and writing video memory
 * as the processor does. The block copies are compared with a plain copy made bit by bit in
 * ordinary memory, for many shifts, lengths, widths and both directions. Other tests fix the
 * raster operations, the choice of data for reads and writes, and the splitting of odd words. The
 * shifter keeps state from one access to the next, so the order of accesses and of register writes
 * matters throughout.
 */
#include "machine/devices/egc.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "machine/devices/display.h"
#include "support/headless/display_ports.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

class Egc : public testing::Test {
protected:
    // The machine is a member and so exists before this body runs, which egc_on relies on.
    Egc() { egc_on(); }

    static PlaneWords words_at(uint32_t offset, uint32_t bank = 0) {
        PlaneWords words;
        for (uint32_t p = 0; p < 4; ++p) words[p] = load_le<uint16_t>(vram_plane(bank, p) + offset);
        return words;
    }

    static void put_words(uint32_t offset, const PlaneWords& words, uint32_t bank = 0) {
        for (uint32_t p = 0; p < 4; ++p) store_le<uint16_t>(vram_plane(bank, p) + offset, words[p]);
    }

    TestMachine machine{settings_with_egc()};
    std::mt19937 random{1};
};

// The skips and the length are in pixels, and a skip is the distance from the edge where the copy
// begins. early() rounds up: a source skip of 3 and a destination skip of 0 with bytes give (3 +
// 7) / 8 = 1. Where the destination skip is the larger one it gives 0, as long as that skip is at
// most 8 * width.
struct Block {
    int width;  // of an access, in bytes
    bool descending;
    int source_skip, destination_skip, length;

    // When the first reads bring too few bits, the copy starts so many accesses early, and the EGC masks those writes.
    int early() const { return (source_skip - destination_skip + 8 * width - 1) / (8 * width); }

    // A byte must be written to the same half of a word that it was read from.
    int destination_byte() const { return 1280 + early() * width; }
};

// Each plane's stretch of memory holds a source in its first half and a destination in its second.
constexpr int stretch = 2048, source_byte = 256, block_bytes = 520;

// Pixels count from the left, or for a descending block from the right.
int pixel_of(const Block& block, int first_byte, int n) {
    return block.descending ? (first_byte + block_bytes) * 8 - 1 - n : first_byte * 8 + n;
}

void copy_bit_by_bit(Bytes& plane, const Block& block) {
    for (int n = 0; n < block.length; ++n) {
        const int from = pixel_of(block, source_byte, block.source_skip + n);
        const int to = pixel_of(block, block.destination_byte(), block.destination_skip + n);
        // The source bit may stand elsewhere in its byte than the destination bit, so it is passed
        // as zero or nonzero rather than as a value already in place.
        set_bits(plane[to / 8], 0x80 >> to % 8, plane[from / 8] & 0x80 >> from % 8);
    }
}

void copy_with_egc(const Block& block) {
    const auto address_of = [&](int first_byte, int access) {
        // The distance may be negative: with early accesses the first writes lie ahead of the
        // destination's first byte.
        const int distance = access * block.width;
        return address::plane_b + first_byte + (block.descending ? block_bytes - block.width - distance : distance);
    };
    // A destination skip of 3 and a length of 7 with bytes give (3 + 7 - 1) / 8 + 1 = 2 writes,
    // and the early ones are added to these.
    const int accesses = (block.destination_skip + block.length - 1) / (8 * block.width) + 1 + block.early();
    for (int i = 0; i < accesses; ++i) {
        const uint32_t from = address_of(source_byte, i), to = address_of(block.destination_byte(), i - block.early());
        if (block.width == 2) {
            // The planes hold different noise, which one word from the processor could not carry
            // for all four. The data passes through the EGC's shifter, and the read is needed to
            // fill it.
            mem_write16(to, mem_read16(from));
        } else {
            mem_write8(to, mem_read8(from));
        }
    }
}

TEST_F(Egc, BlockCopyEqualsBitByBitCopy) {
    // The low byte is the raster code, and F0h gives the source unchanged.
    ioport_out16(egc_port::operation, 0x08F0);
    Bytes noise(4 * stretch);
    std::ranges::generate(noise, [&] { return low_byte(random()); });

    const auto check = [&](const Block& block) {
        // The planes are filled anew for each run, because the copy before has changed the
        // destination.
        for (uint32_t p = 0; p < 4; ++p) std::copy_n(&noise[p * stretch], stretch, vram_plane(0, p));
        copy_with_egc(block);
        for (uint32_t p = 0; p < 4; ++p) {
            // The expected plane starts as the whole stretch of noise, so a write outside the
            // block fails the comparison too.
            Bytes expected(&noise[p * stretch], &noise[p * stretch] + stretch);
            copy_bit_by_bit(expected, block);
            if (!std::equal(expected.begin(), expected.end(), vram_plane(0, p))) return false;
        }
        return true;
    };
    for (const int width : {1, 2}) {
        // The counter packs three choices: bits 0 to 3 are the source skip, bits 4 to 7 the
        // destination skip, and from 256 the block descends. So 0x135 is a descending block with
        // skips of 5 and 3, and the register gets 0x1035.
        for (int shift = 0; shift < 2 * 16 * 16; ++shift) {
            for (const int length : {1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 100, 640, 4095, 4096}) {
                const Block block = {width, shift >= 256, shift % 16, shift / 16 % 16, length};
                // Byte accesses make no progress with a destination skip above 8, as a later test
                // shows. For words the limit is 16, which no skip reaches.
                if (block.destination_skip > 8 * width) continue;
                ioport_out16(egc_port::shift, shift % 256 | block.descending << 12);
                // The register holds one less than the length, so 4096 pixels are written as 4095.
                ioport_out16(egc_port::length, length - 1);

                // The second block relies on the shifter having set itself up again.
                ASSERT_TRUE(check(block) && check(block))
                    << width << " bytes, shift " << shift << ", length " << length;
            }
        }
    }
}

// A copy routine takes a byte where a word does not fit, at either end of the block, and words in between.
TEST_F(Egc, BlockCopyMayMixBytesAndWords) {
    ioport_out16(egc_port::operation, 0x08F0);
    Bytes noise(stretch);
    for (const bool descending : {false, true}) {
        for (int shift = 0; shift < 256; ++shift) {
            const int source_skip = shift % 16, destination_skip = shift / 16;
            // A larger source skip would need early accesses, and a destination skip above 7 would
            // leave the first byte without a pixel. This loop makes neither.
            if (source_skip > destination_skip || destination_skip > 7) continue;
            for (const int length : {9, 17, 40, 333}) {
                for (const int odd : {0, 1}) {
                    const int from = source_byte + odd, to = 1280 + odd, bytes = (destination_skip + length + 7) / 8;
                    std::ranges::generate(noise, [&] { return low_byte(random()); });
                    // Video memory must get the noise before the loop below turns the same buffer
                    // into the expected result.
                    std::ranges::copy(noise, vram_plane(0, 0));
                    const auto pixel = [&](int first, int n) {
                        return descending ? (first + bytes) * 8 - 1 - n : first * 8 + n;
                    };
                    for (int n = 0; n < length; ++n) {
                        const int a = pixel(from, source_skip + n), b = pixel(to, destination_skip + n);
                        set_bits(noise[b / 8], 0x80 >> b % 8, noise[a / 8] & 0x80 >> a % 8);
                    }

                    ioport_out16(egc_port::shift, shift | descending << 12);
                    ioport_out16(egc_port::length, length - 1);
                    for (int done = 0; done < bytes;) {
                        const int at = descending ? bytes - 1 - done : done;
                        // A word must lie at an even address. Going down, the next byte is the
                        // upper half of its word, so it must be at an odd address. Source and
                        // destination are both even or both odd, so testing the source is enough.
                        const bool word_fits = done + 1 < bytes && (from + at) % 2 == (descending ? 1 : 0);
                        if (word_fits) {
                            const int low = descending ? at - 1 : at;
                            mem_write16(address::plane_b + to + low, mem_read16(address::plane_b + from + low));
                        } else {
                            mem_write8(address::plane_b + to + at, mem_read8(address::plane_b + from + at));
                        }
                        done += word_fits ? 2 : 1;
                    }
                    ASSERT_TRUE(std::equal(noise.begin(), noise.end(), vram_plane(0, 0)))
                        << (descending ? "descending" : "ascending") << ", shift " << shift << ", length " << length
                        << (odd ? ", odd start" : ", even start");
                }
            }
        }
    }
}

TEST_F(Egc, ByteAccessesNeverGetPastADestinationOffsetOfMoreThanAByte) {
    ioport_out16(egc_port::operation, 0x0CF0);
    // The destination skips are 9, 12 and 15, the last one in a descending block. Eight writes of
    // ones must leave all eight bytes zero.
    for (const uint16_t shift : {0x0090, 0x00C0, 0x10F3}) {
        ioport_out16(egc_port::shift, shift);
        for (uint32_t i = 0; i < 8; ++i) mem_write8(address::plane_b + i, 0xFF);
        EXPECT_EQ(Bytes(vram_plane(0, 0), vram_plane(0, 0) + 8), Bytes(8)) << shift;
    }
}

TEST_F(Egc, RasterOperationsFollowTheirTruthTables) {
    // Bit k of these has source, destination and pattern as the bits of k, so each result spells its own code.
    constexpr uint16_t source = 0xF0F0, destination = 0xCCCC, pattern = 0xAAAA;
    put_words(2, {pattern, pattern, pattern, pattern});
    ioport_out16(egc_port::operation, 0x0500);
    // The value read is dropped: under operation 0x0500 the read itself loads the pattern
    // register, which then serves all 256 codes.
    mem_read16(address::plane_b + 2);

    for (uint16_t code = 0; code < 256; ++code) {
        put_words(0, {destination, destination, destination, destination});
        ioport_out16(egc_port::operation, 0x0C00 | code);
        mem_write16(address::plane_b, source);
        // Both bytes of the result equal the code. Code C0h is source AND destination, and F0h AND
        // CCh is indeed C0h.
        const uint16_t spelt = code * 0x0101;
        ASSERT_EQ(words_at(0), (PlaneWords{spelt, spelt, spelt, spelt}));
    }
}

TEST_F(Egc, WritesWhatTheRegistersChoose) {
    const struct {
        const char* name;
        // A set bit among the low four of access protects its plane, so 0xFFFA writes planes 0 and
        // 2. With mask 0x0FF0, 0x1111 then becomes 0x1BC1, the middle digits of 0xABCD. Code ACh
        // takes the pattern where the source is set and keeps the destination elsewhere.
        uint16_t access, mask, select, operation;
        PlaneWords expected;
    } cases[] = {
        {"CPU data", 0xFFF0, 0xFFFF, 0, 0x0000, {0xABCD, 0xABCD, 0xABCD, 0xABCD}},
        {"two planes, masked", 0xFFFA, 0x0FF0, 0, 0x0000, {0x1BC1, 0x2222, 0x3BC3, 0x4444}},
        {"foreground", 0xFFF0, 0x00FF, 0x4000, 0x1000, {0x11FF, 0x2200, 0x33FF, 0x4400}},
        {"background", 0xFFF0, 0xFFFF, 0x2000, 0x1000, {0x0000, 0x0000, 0xFFFF, 0xFFFF}},
        {"shifted CPU data", 0xFFF0, 0xFFFF, 0, 0x1400, {0xABCD, 0xABCD, 0xABCD, 0xABCD}},
        {"foreground where S", 0xFFF0, 0xFFFF, 0x4000, 0x0CAC, {0xBBDD, 0x0022, 0xBBFF, 0x4400}},
        {"not P, loaded by the write", 0xFFF0, 0xFFFF, 0, 0x0E55, {0xEEEE, 0xDDDD, 0xCCCC, 0xBBBB}},
        {"P is S when reads load it", 0xFFF0, 0xFFFF, 0, 0x0DAA, {0xABCD, 0xABCD, 0xABCD, 0xABCD}},
    };
    ioport_out8(0xA6, 1);
    // Colour 5 sets planes 0 and 2, and colour 0Ch sets planes 2 and 3.
    ioport_out8(egc_port::foreground, 0x05);
    ioport_out16(egc_port::background, 0x0C);
    for (const auto& c : cases) {
        put_words(80, {0x1111, 0x2222, 0x3333, 0x4444}, 1);
        // The colour left selected by the case before would make the EGC ignore the new mask, so
        // the selection is cleared first.
        ioport_out16(egc_port::select, 0);
        ioport_out16(egc_port::access, c.access);
        ioport_out16(egc_port::mask, c.mask);
        ioport_out16(egc_port::select, c.select);
        ioport_out16(egc_port::operation, c.operation);
        if (c.select) ioport_out16(egc_port::mask, 0);  // ignored while a colour is selected
        // The address lies in the green plane, yet every unprotected plane is written: the access
        // register decides, not the address.
        mem_write16(address::plane_g + 80, 0xABCD);
        EXPECT_EQ(words_at(80, 1), c.expected) << c.name;
    }
    EXPECT_EQ(words_at(80, 0), PlaneWords{});
}

TEST_F(Egc, ReadsWhatTheRegistersChoose) {
    const struct {
        uint16_t operation, expected;
    } cases[] = {
        {0x0000, 0x6705},  // the green plane, moved four pixels right
        {0x0400, 0x7856},  // the green plane
        {0x2000, 0x3412},  // the plane addressed
    };
    // In memory the green word is the bytes 56h 78h. Four pixels to the right they become 05h 67h,
    // which is read as 0x6705.
    put_words(0, {0, 0x3412, 0x7856, 0});
    ioport_out16(egc_port::select, 0x0200);
    for (const auto& c : cases) {
        // Writing the shift register sets the shifter up again, so no pixels of an earlier case
        // enter the four that are left empty.
        ioport_out16(egc_port::shift, 0x0040);
        ioport_out16(egc_port::operation, c.operation);
        EXPECT_EQ(mem_read16(address::plane_r), c.expected);
    }
}

TEST_F(Egc, SplitsAnOddWordInTheDirectionOfTheTransfer) {
    // A block of eight pixels moved by four takes both bytes, and the one that goes first is its source.
    ioport_out16(egc_port::operation, 0x0CF0);
    ioport_out16(egc_port::length, 7);
    ioport_out16(egc_port::shift, 0x0040);
    // Going up, 12h at address 1 is the source and lands as 01h 20h in bytes 1 and 2. Going down,
    // 34h at address 4 goes first and moves left, giving 03h 40h in bytes 3 and 4.
    mem_write16(address::plane_b + 1, 0x3412);
    ioport_out16(egc_port::shift, 0x1040);
    mem_write16(address::plane_b + 3, 0x3412);
    EXPECT_EQ(Bytes(vram_plane(0, 0), vram_plane(0, 0) + 6), (Bytes{0, 0x01, 0x20, 0x03, 0x40, 0}));
}

TEST_F(Egc, ShifterStaysInItsBufferUnderAnyMixtureOfAccesses) {
    for (int round = 0; round < 600; ++round) {
        ioport_out16(egc_port::shift, static_cast<uint16_t>(random()));
        ioport_out16(egc_port::length, 4095 - random() % 16);
        for (int i = 0; i < 600; ++i) {
            // The offset is at most 0x7FFE, so the second byte of a word still lies in the plane.
            // Odd offsets are wanted.
            const uint32_t at = address::plane_b + random() % 0x7FFF;
            if (random() % 2) {
                mem_read8(at);
            } else {
                mem_read16(at);
            }
            // The state is tested after each access, since a later one could bring a bad position
            // back into range.
            ASSERT_TRUE(is_valid(egc));
        }
    }
}

}  // namespace
}  // namespace ovx
