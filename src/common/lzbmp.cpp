/*
 * Unpacks pictures from an LZ77-style stream into a buffer whose final size is known beforehand.
 * lzbmp_unpack splits off the header and lzbmp_decode does the rest, stopping once the buffer is
 * full, so surplus input is ignored.
 */
#include "common/lzbmp.h"

#include <algorithm>

#include "common/bytes.h"

namespace ovx {
namespace {

constexpr size_t blob_header_size = 4;
constexpr unsigned reference_bits = 16;
constexpr uint8_t first_flag = 0x80;

}  // namespace

std::vector<uint8_t> lzbmp_decode(unsigned length_bits, size_t decoded_size, std::span<const uint8_t> stream) {
    if (length_bits > reference_bits) return {};
    std::vector<uint8_t> output(decoded_size);
    size_t taken = 0, made = 0;
    uint8_t flags = 0;
    for (uint8_t flag = 0; made < decoded_size; flag >>= 1) {
        // The flag is 0 at the start and after eight shifts. If the stream has ended it stays 0,
        // so the item counts as a literal and the size check below returns nothing.
        if (flag == 0 && taken < stream.size()) {
            flags = stream[taken++];
            flag = first_flag;
        }
        const bool is_reference = flags & flag;
        if (stream.size() - taken < (is_reference ? 2U : 1U)) return {};
        if (!is_reference) {
            output[made++] = stream[taken++];
            continue;
        }

        const unsigned word = make_word(stream[taken + 1], stream[taken]);
        taken += 2;
        // With 4 length bits, the word 0123h gives distance 13h and length 4.
        const size_t distance = (word >> length_bits) + 1;
        const size_t length = (word & ((1U << length_bits) - 1)) + 1;
        if (distance > made) return {};
        // Byte by byte, so that a reference that overlaps its own output repeats a pattern.
        for (const size_t end = std::min(made + length, decoded_size); made < end; ++made) {
            output[made] = output[made - distance];
        }
    }
    return output;
}

std::vector<uint8_t> lzbmp_unpack(LzBlob blob) {
    if (blob.size() < blob_header_size) return {};
    return lzbmp_decode(blob[3], load_le<uint32_t>(blob.data()) & 0xFFFFFF, blob.subspan(blob_header_size));
}

}  // namespace ovx
