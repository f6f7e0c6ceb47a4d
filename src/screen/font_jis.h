// How the machine's character set, JIS C 6226-1978 with additions, differs from what a host font holds.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace ovx {

// Whether the machine has a character at this JIS code that a host font can supply.
bool font_is_valid_cell(uint16_t code);

using CodePair = std::pair<uint16_t, uint16_t>;

// The code's partner in either column, or else the code itself.
uint16_t font_swap_code(uint16_t code, std::span<const CodePair> pairs);

// Where the revision of 1983 has the character that the machine shows at `code`.
uint16_t font_revised_code(uint16_t code);

}  // namespace ovx
