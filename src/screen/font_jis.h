// How the machine's character set, JIS C 6226-1978 with additions, differs from what a host font holds.
#pragma once

#include <cstdint>

namespace ovx {

// Whether the machine has a character at this JIS code that a host font can supply.
bool font_is_valid_cell(uint16_t code);

// Where the revision of 1983 has the character that the machine shows at `code`.
uint16_t font_revised_code(uint16_t code);

}  // namespace ovx
