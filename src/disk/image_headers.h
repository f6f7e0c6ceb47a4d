// The first bytes of the image formats that store their sectors in plain order.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

// Read and written as raw bytes, so the order and width of the fields are the file format.
struct HdiHeader {
    uint32_t reserved;
    uint32_t type;
    uint32_t header_size;
    uint32_t image_size;
    uint32_t sector_size;
    uint32_t sectors, surfaces, cylinders;
};
static_assert(sizeof(HdiHeader) == 32);

using FdiHeader = HdiHeader;

// Only the cylinders vary.
struct ThdHeader {
    // The struct holds only the two bytes of cylinders; these constants supply the rest, and the
    // sectors start at byte 256.
    static constexpr uint32_t size = 256, sector_size = 256, sectors = 33, surfaces = 8;

    uint16_t cylinders;
};

struct NhdHeader {
    // The 14 characters and their terminating null fill the 15 bytes exactly, and the null is
    // compared too.
    static constexpr std::array<char, 15> expected_signature = {"T98HDDIMAGE.R0"};

    std::array<char, 15> signature;
    std::array<char, 257> comment;
    uint32_t header_size;
    uint32_t cylinders;
    uint16_t surfaces, sectors, sector_size;
    std::array<uint8_t, 226> reserved;
};
static_assert(sizeof(NhdHeader) == 512);

struct VhdHeader {
    // Spelled out by character because a string literal would need a sixth byte for its null.
    static constexpr std::array<char, 5> expected_signature = {'V', 'H', 'D', '1', '.'};

    std::array<char, 5> signature;
    std::array<char, 3> minor_version;
    std::array<char, 132> comment;
    uint16_t megabytes;
    uint16_t sector_size;
    uint8_t sectors, surfaces;
    uint16_t cylinders;
    uint32_t total_sectors;
    std::array<uint8_t, 68> reserved;
};
static_assert(sizeof(VhdHeader) == 220);

}  // namespace ovx
