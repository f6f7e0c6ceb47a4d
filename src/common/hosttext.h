// Text between the system code page (Shift-JIS), the wide strings of the operating system and UTF-8.
//
// A source is either counted or terminated. The output of a terminated source is always terminated too, and its
// terminator counts in the result. Output that does not fit is cut between characters. An empty destination only
// counts.
#pragma once

#include <cstddef>
#include <span>

namespace ovx {

inline constexpr int nul_terminated = -1;

// These four take a length of 0 as `nul_terminated` too.
size_t hosttext_to_wide(std::span<char16_t> destination, const char* text, int length = nul_terminated);
size_t hosttext_to_ansi(std::span<char> destination, const char16_t* text, int length = nul_terminated);
size_t hosttext_ansi_to_utf8(std::span<char> destination, const char* text, int length = nul_terminated);
size_t hosttext_utf8_to_ansi(std::span<char> destination, const char* text, int length = nul_terminated);

// These two terminate the output of a counted source too, where there is room. Decoding ends at the first byte that
// is not part of a character of up to three bytes.
size_t ucs_to_utf8(std::span<char> destination, const char16_t* text, int length = nul_terminated);
size_t ucs_from_utf8(std::span<char16_t> destination, const char* text, int length = nul_terminated);

}  // namespace ovx
