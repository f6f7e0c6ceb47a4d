// Shift-JIS strings. A double-byte character is one unit: it is never cut in half, and its trail byte never
// matches an ASCII separator. Buffer sizes include the terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ovx {

constexpr bool sjis_is_lead(uint8_t byte) { return static_cast<uint8_t>((byte ^ 0x20) - 0xA1) < 60; }

// 1 or 2; 0 at the terminator and for a lead byte that has lost its trail.
int sjis_char_len(const char* text);

// Whether the byte at `position` (or the last of `length` bytes) is a lead byte, not the trail of one.
bool sjis_lead_parity(const char* text, size_t position);
bool sjis_lead_parity_n(const char* text, size_t length);

// Both always terminate the destination, and return whether the whole source fitted.
bool sjis_copy(std::span<char> destination, const char* source);
bool sjis_append(std::span<char> destination, const char* source);

// -1, 0 or 1.
int sjis_compare_nocase(const char* a, const char* b);
int sjis_compare_prefix_nocase(const char* text, const char* prefix);
int sjis_compare_alnum(const char* text, const char* prefix);

inline bool sjis_equal_nocase(const char* a, const char* b) { return sjis_compare_nocase(a, b) == 0; }

const char* sjis_find_char(const char* text, char wanted);
const char* sjis_skip_blanks(const char* text);
const char* sjis_nth_string(const char* list, int n);

// Splits in place at blanks outside double quotes, and returns the number of arguments.
int sjis_split_args(char* text, std::span<char*> arguments);

int sjis_hex_digit(char c);  // its value, or -1

// Both stop at the first byte that is no digit. Values too large for the type wrap.
uint32_t sjis_parse_hex(const char* text);
int32_t sjis_parse_int(const char* text);

// Codes are lead x 256 + trail, and row x 256 + cell.
uint16_t sjis_to_jis(uint16_t code);
uint16_t sjis_from_jis(uint16_t code);

}  // namespace ovx
