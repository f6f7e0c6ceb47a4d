// What a fuzz target defines, and a way to take its input apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/bytes.h"
#include "support/bytes.h"

namespace ovx {

// Valid inputs to start from.
std::vector<Bytes> fuzz_seeds();

// Runs one input. The sanitizers, a time limit and `require` tell of a finding.
void fuzz_one(std::span<const uint8_t> input);

inline void require(bool holds) {
    if (!holds) std::abort();
}

// Hands out the input from the front; past its end, there are zeros.
class FuzzInput {
public:
    explicit FuzzInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool empty() const { return bytes_.empty(); }
    uint8_t byte() { return empty() ? 0 : take(1)[0]; }

    uint16_t word() {
        const uint8_t low = byte();
        return make_word(low, byte());
    }

    uint32_t dword() {
        const uint32_t low = word();
        return low | uint32_t{word()} << 16;
    }

    // At most `count` bytes.
    std::span<const uint8_t> take(size_t count) {
        const auto front = bytes_.first(std::min(count, bytes_.size()));
        bytes_ = bytes_.subspan(front.size());
        return front;
    }

    std::span<const uint8_t> rest() { return take(bytes_.size()); }

    template <class Choices>
    const auto& pick(const Choices& choices) {
        return choices[byte() % std::size(choices)];
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace ovx
