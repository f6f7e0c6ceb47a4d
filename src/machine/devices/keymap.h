// What each host key stands for: a short list of key codes, which the user can change in "key.txt".
//
//   F1 = CTRL C
//   userkey1 = SHIFT F1 F2
//
// Key indexes 0-127 start as the key with that code, 128-143 as the locking form of 70h-7Fh, the user keys as nothing.
#pragma once

#include <cstdint>
#include <span>

namespace ovx {

namespace key_index {
inline constexpr uint8_t first_locking = 128;
inline constexpr uint8_t locking_caps = 129;
inline constexpr uint8_t locking_kana = 130;
inline constexpr uint8_t user_key1 = 144;
inline constexpr uint8_t user_key2 = 145;
inline constexpr uint8_t none = 0xFF;
}  // namespace key_index

void keystat_default_table();
void keystat_load_keytxt(const char* path);

// A key keeps three codes at most, a user key fifteen.
void keystat_set_codes(uint8_t index, std::span<const uint8_t> codes);
std::span<const uint8_t> keystat_get_codes(uint8_t index);

// The key with this name, or key_index::none.
uint8_t keystat_find_key(const char* name, bool allow_user_keys);

}  // namespace ovx
