// The two headers of an uncompressed BMP picture, laid out as in the file.
#pragma once

#include <cstdint>

namespace ovx {

inline constexpr uint16_t bmp_signature = 'B' | 'M' << 8;

#pragma pack(push, 1)
struct BmpFileHeader {
    uint16_t signature;
    uint32_t file_size;
    uint32_t reserved;
    uint32_t data_offset;
};
#pragma pack(pop)

struct BmpInfoHeader {
    uint32_t header_size;
    int32_t width, height;
    uint16_t planes, bits_per_pixel;
    uint32_t compression;
    uint32_t image_size;
    int32_t x_pixels_per_metre, y_pixels_per_metre;
    uint32_t colours_used, colours_important;
};

struct BmpPaletteEntry {
    uint8_t blue, green, red, reserved;
};

static_assert(sizeof(BmpFileHeader) == 14 && sizeof(BmpInfoHeader) == 40 && sizeof(BmpPaletteEntry) == 4);

inline constexpr uint32_t bmp_palette_offset = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader);

struct BmpImageInfo {
    int32_t width;
    int32_t height;  // negative: the top row comes first
    uint32_t bits_per_pixel;
};

uint32_t bmp_row_stride(const BmpInfoHeader& header);

// Returns the size of the image.
uint32_t bmp_build_info_header(BmpInfoHeader& header, const BmpImageInfo& image);

// Returns the size of the file, also when there is no header to fill.
uint32_t bmp_build_file_header(BmpFileHeader* file_header, const BmpInfoHeader& info_header);

// 0, or 1 for a header that is not that of a plain picture.
int bmp_read_info_header(const BmpInfoHeader& header, BmpImageInfo& image);

}  // namespace ovx
