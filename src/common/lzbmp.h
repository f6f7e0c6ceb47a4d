// The compression of the built-in pictures. tools/lz.py packs it.
//
//   blob       decoded size (3 bytes, little-endian), length bits (1 byte), stream
//   stream     a flag byte, read from its top bit, before every eight items: 0 a literal byte, 1 a reference
//   reference  a big-endian word: distance - 1 above the length bits, length - 1 in them
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ovx {

using LzBlob = std::span<const uint8_t>;

// Both give no bytes for a stream that ends early or refers to something before its start.
std::vector<uint8_t> lzbmp_decode(unsigned length_bits, size_t decoded_size, std::span<const uint8_t> stream);
std::vector<uint8_t> lzbmp_unpack(LzBlob blob);

}  // namespace ovx
