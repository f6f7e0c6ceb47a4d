/*
 * Fills and checks the headers of uncompressed pictures. The info header comes first: the row
 * stride, the image size and the file size are all worked out from its fields, and the file header
 * is built from it.
 */
#include "common/bmp.h"

#include <algorithm>

namespace ovx {
namespace {

uint32_t palette_capacity(uint32_t bits_per_pixel) { return bits_per_pixel <= 8 ? 1U << bits_per_pixel : 0; }

// Negating as unsigned also holds for the lowest `int32_t`, which has no positive counterpart.
uint32_t bmp_image_size(const BmpInfoHeader& header) {
    const auto height = static_cast<uint32_t>(header.height);
    return (header.height < 0 ? 0 - height : height) * bmp_row_stride(header);
}

}  // namespace

// Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits and take 16 bytes. The 64-bit
// product cannot overflow.
uint32_t bmp_row_stride(const BmpInfoHeader& header) {
    const uint64_t bits = uint64_t{static_cast<uint32_t>(header.width)} * header.bits_per_pixel;
    return static_cast<uint32_t>((bits + 31) / 32 * 4);
}

uint32_t bmp_build_info_header(BmpInfoHeader& header, const BmpImageInfo& image) {
    header = {};
    header.header_size = sizeof header;
    header.width = image.width;
    header.height = image.height;
    header.planes = 1;
    header.bits_per_pixel = static_cast<uint16_t>(image.bits_per_pixel);
    // Reads the width, height and depth set above, so it has to follow them.
    header.image_size = bmp_image_size(header);
    header.colours_used = header.colours_important = palette_capacity(image.bits_per_pixel);
    return header.image_size;
}

uint32_t bmp_build_file_header(BmpFileHeader* file_header, const BmpInfoHeader& info_header) {
    const uint32_t colours = std::min(info_header.colours_used, palette_capacity(info_header.bits_per_pixel));
    const uint32_t data_offset = bmp_palette_offset + colours * uint32_t{sizeof(BmpPaletteEntry)};
    const uint32_t file_size = data_offset + bmp_image_size(info_header);
    if (file_header) *file_header = {bmp_signature, file_size, 0, data_offset};
    return file_size;
}

int bmp_read_info_header(const BmpInfoHeader& header, BmpImageInfo& image) {
    const bool plain = header.header_size == sizeof header && header.planes == 1 && header.compression == 0;
    if (!plain || header.width <= 0 || header.height == 0) return 1;
    image = {header.width, header.height, header.bits_per_pixel};
    return 0;
}

}  // namespace ovx
