/*
 * Checks the little-endian loads and stores, unaligned and aligned, by comparing raw bytes after a
 * store and then reading them at other offsets and widths.
 */
#include "common/bytes.h"

#include <array>

#include <gtest/gtest.h>

namespace ovx {
namespace {

TEST(Bytes, WordsAreLittleEndianAtAnyAlignment) {
    std::array<uint8_t, 10> bytes{};
    store_le<uint32_t>(&bytes[1], four_cc("RIFF"));
    EXPECT_EQ(bytes, (std::array<uint8_t, 10>{0, 'R', 'I', 'F', 'F', 0}));
    EXPECT_EQ(load_le<uint16_t>(&bytes[1]), 0x4952);

    store_le<uint64_t>(&bytes[1], 0x8877665544332211);
    EXPECT_EQ(bytes, (std::array<uint8_t, 10>{0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0}));
    EXPECT_EQ(load_le<uint64_t>(&bytes[1]), 0x8877665544332211);
    EXPECT_EQ(load_le<uint32_t>(&bytes[3]), 0x66554433U);
    // 8877h has its top bit set, so as a signed word it is 8877h - 10000h = -7789h.
    EXPECT_EQ(load_le<int16_t>(&bytes[7]), -0x7789);  // 8877h
    EXPECT_EQ(load_le<int32_t>(&bytes[5]), -0x778899AB);

    // Overwrites only the 33h and 44h with FEh and FFh; the 11h and 22h below them remain.
    store_le<int16_t>(&bytes[3], -2);
    EXPECT_EQ(load_le<uint32_t>(&bytes[1]), 0xFFFE2211U);
}

TEST(Bytes, AlignedWordsAreLittleEndian) {
    // The alignment makes offset 4 valid for a 32-bit access and offset 2 for a 16-bit one.
    alignas(4) std::array<uint8_t, 8> bytes{};
    store_aligned_le<uint32_t>(&bytes[4], 0x44332211);
    store_aligned_le<uint16_t>(&bytes[2], 0xBBAA);
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0, 0, 0xAA, 0xBB, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(load_aligned_le<uint16_t>(&bytes[4]), 0x2211);
    EXPECT_EQ(load_aligned_le<uint32_t>(&bytes[0]), 0xBBAA0000U);
}

}  // namespace
}  // namespace ovx
