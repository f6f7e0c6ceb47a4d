// Bytes and words as the guest and the file formats lay them out: little-endian and possibly unaligned.
//
// The handheld's processor reaches a word only at a multiple of its size, and its compiler makes the copy of a word
// from any other address a call to the library. So there a word is built from its bytes and taken apart into them.
// A word known to lie at a multiple of its size goes through `load_aligned_le` and `store_aligned_le`, one instruction
// on every processor. Whether the processor divides in one step is told here too, beside what else sets it apart.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace ovx {

static_assert(std::endian::native == std::endian::little, "records are saved as they lie in memory");

// Where a word can be reached at any address, a copy of one is a single move.
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__ARM_FEATURE_UNALIGNED)
inline constexpr bool words_at_any_address = true;
#else
inline constexpr bool words_at_any_address = false;
#endif

// Where the processor has no divide instruction, a division is a call to the library.
#if defined(__arm__) && !defined(__ARM_FEATURE_IDIV)
inline constexpr bool divides_in_one_step = false;
#else
inline constexpr bool divides_in_one_step = true;
#endif

namespace byte_wise {

// Records, large or small, are copied as they are.
template <class Word>
inline constexpr bool applies = std::is_integral_v<Word> && !std::is_same_v<Word, bool> && !words_at_any_address;

template <class Word, size_t... index>
Word load(const uint8_t* bytes, std::index_sequence<index...>) {
    using Bits = std::make_unsigned_t<Word>;
    return static_cast<Word>(((static_cast<Bits>(bytes[index]) << 8 * index) | ...));
}

template <class Word, size_t... index>
void store(uint8_t* bytes, Word word, std::index_sequence<index...>) {
    const auto bits = static_cast<std::make_unsigned_t<Word>>(word);
    ((bytes[index] = static_cast<uint8_t>(bits >> 8 * index)), ...);
}

}  // namespace byte_wise

template <class Word>
Word load_le(const void* source) {
    if constexpr (byte_wise::applies<Word>) {
        return byte_wise::load<Word>(static_cast<const uint8_t*>(source), std::make_index_sequence<sizeof(Word)>());
    } else {
        Word word;
        std::memcpy(&word, source, sizeof word);
        return word;
    }
}

template <class Word>
void store_le(void* destination, std::type_identity_t<Word> word) {
    if constexpr (byte_wise::applies<Word>) {
        byte_wise::store<Word>(static_cast<uint8_t*>(destination), word, std::make_index_sequence<sizeof(Word)>());
    } else {
        std::memcpy(destination, &word, sizeof word);
    }
}

// For a word whose address is a multiple of its size, such as one at an even address of guest memory.
template <class Word>
Word load_aligned_le(const void* source) {
    Word word;
    std::memcpy(&word, std::assume_aligned<sizeof(Word)>(source), sizeof word);
    return word;
}

template <class Word>
void store_aligned_le(void* destination, std::type_identity_t<Word> word) {
    std::memcpy(std::assume_aligned<sizeof(Word)>(destination), &word, sizeof word);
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
