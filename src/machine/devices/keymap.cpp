/*
 * Holds the list of key codes behind each host key, and translates key names into codes.
 * keystat_default_table() fills the table first; keystat_load_keytxt() then replaces the lists of
 * the keys that the text file names, one line at a time. Both the key and its codes are looked up
 * by name in `key_names`, and keystat_set_codes() is where the length limits and the index check
 * are applied.
 */
#include "machine/devices/keymap.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "common/sjis.h"
#include "common/textfile.h"
#include "machine/devices/key_codes.h"
#include "machine/devices/keystat.h"

namespace ovx {
namespace {

constexpr size_t max_key_codes = 3, max_user_key_codes = 15;
constexpr size_t max_line = 256;

struct KeyCodes {
    uint8_t count;
    std::array<uint8_t, max_user_key_codes> codes;
};

using KeyCodeTable = std::array<KeyCodes, key_index::user_key2 + 1>;
KeyCodeTable table;

// Keys whose codes follow one another.
struct KeyNames {
    // For the user keys this is a key index, since they have no code of their own.
    uint8_t first_code;
    std::initializer_list<const char*> names;
};

// A name's code is its row's first code plus its position, so order matters: "XFER" is 12 places
// after "Z" (29h), which gives 35h. The first match wins.
constexpr KeyNames key_names[] = {
    {key_code::escape, {"ESC", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "^", "\\", "BS"}},
    {key_code::tab, {"TAB", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "@", "[", "RET"}},
    {key_code::letter('A'), {"A", "S", "D", "F", "G", "H", "J", "K", "L", ";", ":", "]"}},
    {key_code::letter('Z'), {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "_", "SPC", "XFER"}},
    {key_code::roll_up, {"RLUP", "RLDN", "INS", "DEL", "UP", "LEFT", "RIGHT", "DOWN", "HOME", "HELP"}},
    {key_code::pad_minus, {"[-]", "[/]", "[7]", "[8]", "[9]", "[*]", "[4]", "[5]", "[6]", "[+]"}},
    {key_code::pad(1), {"[1]", "[2]", "[3]", "[=]", "[0]", "[,]", "[.]"}},
    {key_code::nfer, {"NFER", "VF1", "VF2", "VF3", "VF4", "VF5"}},
    {key_code::stop, {"STOP", "COPY", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"}},
    {key_code::shift, {"SHIFT", "CAPS", "KANA", "GRPH", "CTRL"}},
    {0x77, {"LWIN", "RWIN", "APP"}},
    {key_code::right_shift, {"RSHIFT"}},

    // Second names.
    {key_code::enter, {"ENTER"}},
    {key_code::home, {"HMCR", "END"}},
    {key_code::pad_equals, {"[EQU]"}},
    {key_code::grph, {"ALT"}},

    {key_index::user_key1, {"userkey1", "userkey2"}},
};

bool is_user_key(uint8_t index) { return index >= key_index::user_key1; }

// Terminates the next word in place and moves `text` past it. The word is empty at the end of the text.
const char* take_word(char*& text) {
    text += sjis_skip_blanks(text) - text;
    const char* word = text;
    while (static_cast<uint8_t>(*text) > ' ') ++text;
    // At the end of the text the pointer stays on the terminator, so further calls return empty
    // words instead of running on.
    if (*text) *text++ = '\0';
    return word;
}

// Splits a line into a key and its codes. "F1 = CTRL C" sets index 62h to the codes 74h and 2Bh.
void load_line(char* line) {
    line += sjis_skip_blanks(line) - line;
    // A tab takes precedence over '='. In a line with a tab before the '=', the '=' falls into the
    // list, where it matches no name and is skipped.
    const char* separator = sjis_find_char(line, '\t');
    if (!separator) separator = sjis_find_char(line, '=');
    if (!separator) return;

    // The same place as `separator`, but through a writable pointer.
    char* list = line + (separator - line);
    *list++ = '\0';
    // An unknown key yields key_index::none, which lies beyond the table, so keystat_set_codes()
    // ignores the line.
    const uint8_t index = keystat_find_key(take_word(line), true);

    KeyCodes found{};
    while (*list && found.count < found.codes.size()) {
        const uint8_t code = keystat_find_key(take_word(list), false);
        // Unknown words take up no slot. If none is known the list is empty, and the key then
        // sends nothing.
        if (code != key_index::none) found.codes[found.count++] = code;
    }
    // Keys other than the user keys may still be cut to three codes here.
    keystat_set_codes(index, std::span(found.codes).first(found.count));
}

}  // namespace

void keystat_default_table() {
    table = {};
    for (uint8_t index = 0; index < key_index::first_locking; ++index) table[index] = {1, {index}};
    for (uint8_t index = key_index::first_locking; !is_user_key(index); ++index) {
        const auto modifier = static_cast<uint8_t>(key_code::shift + index - key_index::first_locking);
        // Index 129, for example, becomes 71h with the locking bit, F1h.
        table[index] = {1, {static_cast<uint8_t>(modifier | key_code::locking)}};
    }
}

void keystat_load_keytxt(const char* path) {
    const ScopedTextFile text = textfile_open_read(path);
    // Without the file the table stays as it was.
    if (!text) return;
    std::array<char, max_line + 1> line;
    while (textfile_read_line(*text, line) == 0) load_line(line.data());
}

void keystat_set_codes(uint8_t index, std::span<const uint8_t> codes) {
    if (index >= table.size()) return;
    const size_t count = std::min(codes.size(), is_user_key(index) ? max_user_key_codes : max_key_codes);
    table[index].count = static_cast<uint8_t>(count);
    std::ranges::copy(codes.first(count), table[index].codes.begin());
}

// The span points into the table, so a later change of the key's codes shows through it. A key
// remapped while down would be released by its new list.
std::span<const uint8_t> keystat_get_codes(uint8_t index) {
    if (index >= table.size()) return {};
    return std::span(table[index].codes).first(table[index].count);
}

uint8_t keystat_find_key(const char* name, bool allow_user_keys) {
    for (const KeyNames& row : key_names) {
        if (is_user_key(row.first_code) && !allow_user_keys) continue;
        uint8_t code = row.first_code;
        for (const char* candidate : row.names) {
            // Case does not matter, so "ctrl" finds "CTRL".
            if (sjis_equal_nocase(name, candidate)) return code;
            ++code;
        }
    }
    return key_index::none;
}

}  // namespace ovx
