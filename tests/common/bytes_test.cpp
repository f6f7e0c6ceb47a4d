#include "common/bytes.h"

#include <array>

#include <gtest/gtest.h>

namespace ovx {
namespace {

TEST(Bytes, WordsAreLittleEndianAtAnyAlignment) {
    std::array<uint8_t, 6> bytes{};
    store_le<uint32_t>(&bytes[1], four_cc("RIFF"));
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0, 'R', 'I', 'F', 'F', 0}));
    EXPECT_EQ(load_le<uint16_t>(&bytes[1]), 0x4952);
}

}  // namespace
}  // namespace ovx
