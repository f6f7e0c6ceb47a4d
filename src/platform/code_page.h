// The handheld's conversions between its system code page, 932 (Shift-JIS), and wide strings.
#pragma once

#include "platform/types.h"

namespace ovx {

inline constexpr UINT CP_ACP = 0;

// What bytes that mean nothing become. No file has it in its name.
inline constexpr WCHAR replacement_character = 0xFFFD;

// Both take a length of -1 for a terminated text, whose terminator is converted too. They return the length of the
// result, or 0 when it does not fit; a capacity of 0 only counts. A character that the code page lacks becomes '?'.
int MultiByteToWideChar(UINT code_page, DWORD flags, const char* text, int length, WCHAR* result, int capacity);
int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* text, int length, char* result, int capacity,
                        const char* default_char, BOOL* used_default_char);

}  // namespace ovx
