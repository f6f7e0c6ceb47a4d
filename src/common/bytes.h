// Bytes and words as the guest and the file formats lay them out: little-endian and possibly unaligned.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace ovx {

static_assert(std::endian::native == std::endian::little, "records are saved as they lie in memory");

template <class Word>
Word load_le(const void* source) {
    Word word;
    std::memcpy(&word, source, sizeof word);
    return word;
}

template <class Word>
void store_le(void* destination, std::type_identity_t<Word> word) {
    std::memcpy(destination, &word, sizeof word);
}

constexpr uint8_t low_byte(uint32_t word) { return static_cast<uint8_t>(word); }
constexpr uint8_t high_byte(uint32_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr uint16_t make_word(uint8_t low, uint8_t high) { return static_cast<uint16_t>(low | high << 8); }

// Sets or clears the bits of `mask` in `word`.
template <class Word>
constexpr void set_bits(Word& word, uint32_t mask, bool on) {
    word = static_cast<Word>(on ? word | mask : word & ~mask);
}

// A record seen as the bytes that a file or the guest holds of it.
template <class Record>
requires std::is_trivially_copyable_v<Record>
auto bytes_of(Record& record) {
    using Byte = std::conditional_t<std::is_const_v<Record>, const uint8_t, uint8_t>;
    return std::span<Byte>(reinterpret_cast<Byte*>(&record), sizeof record);
}

// Four characters as one word, the first in the low byte.
constexpr uint32_t four_cc(const char (&text)[5]) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<uint8_t>(text[i]);
    return word;
}

}  // namespace ovx
