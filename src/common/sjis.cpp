/*
 * Copies, compares, scans and splits Shift-JIS text, parses numbers, and converts character codes
 * to and from JIS. A trail byte can look like a letter, a backslash or another lead byte, so the
 * code either walks from the start of a character or counts the run of lead bytes before a
 * position. The procedures that write to a span cut a text that is too long and do not leave half
 * a character at the cut.
 */
#include "common/sjis.h"

#include <cstring>

namespace ovx {
namespace {

constexpr int max_hex_digits = 8;

uint8_t byte_at(const char* text) { return static_cast<uint8_t>(*text); }
// Control characters count as blanks. The cast keeps bytes from 80h up from counting too where
// char is signed.
bool is_blank(char c) { return c != '\0' && static_cast<uint8_t>(c) <= ' '; }
bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
uint8_t to_upper(uint8_t byte) { return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte; }
bool is_letter(uint8_t byte) { return to_upper(byte) >= 'A' && to_upper(byte) <= 'Z'; }
int order(uint8_t a, uint8_t b) { return (a > b) - (a < b); }

size_t bounded_length(const char* text, size_t limit) {
    size_t length = 0;
    while (length < limit && text[length]) ++length;
    return length;
}

// Compares the two up to the end of `guide`, whose bytes tell single characters from double ones.
int compare_along(const char* guide, const char* other) {
    for (bool is_trail = false; *guide; ++guide, ++other) {
        const uint8_t a = byte_at(guide), b = byte_at(other);
        // Trail bytes are compared without folding: 83h 41h and 83h 61h are different characters.
        // If `other` ends first, its zero differs from the byte in `guide`, so the walk stops
        // there.
        if (const int result = is_trail ? order(a, b) : order(to_upper(a), to_upper(b))) return result;
        is_trail = !is_trail && sjis_is_lead(a);
    }
    return 0;
}

// Takes the next letter or digit, in upper case; 0 at the end.
uint8_t take_alnum(const char*& text) {
    while (*text) {
        const uint8_t byte = byte_at(text++);
        if (is_digit(byte) || is_letter(byte)) return to_upper(byte);
    }
    return 0;
}

}  // namespace

int sjis_char_len(const char* text) {
    // A lead byte cut off by the end gives 0, like the end itself, so that nobody steps over the
    // terminator.
    if (sjis_is_lead(byte_at(text))) return text[1] ? 2 : 0;
    return *text ? 1 : 0;
}

bool sjis_lead_parity(const char* text, size_t position) { return sjis_lead_parity_n(text, position + 1); }

bool sjis_lead_parity_n(const char* text, size_t length) {
    // The byte before the run is no lead, so a character ends there and the run pairs up from its
    // first byte. An odd run leaves its last byte waiting for a trail byte.
    size_t run = 0;
    while (run < length && sjis_is_lead(byte_at(text + length - 1 - run))) ++run;
    return run % 2 != 0;
}

bool sjis_copy(std::span<char> destination, const char* source) {
    if (destination.empty()) return false;
    size_t length = bounded_length(source, destination.size() - 1);
    // With room for 3 bytes, "ab" and a double-byte character first give a length of 3; the lone
    // lead byte is dropped and "ab" remains.
    length -= sjis_lead_parity_n(source, length);
    const bool whole = source[length] == '\0';
    std::memmove(destination.data(), source, length);
    destination[length] = '\0';
    return whole;
}

bool sjis_append(std::span<char> destination, const char* source) {
    if (destination.empty()) return false;
    const size_t start = bounded_length(destination.data(), destination.size() - 1);
    const size_t length = bounded_length(source, destination.size() - 1 - start);
    const bool fits = source[length] == '\0';
    std::memmove(&destination[start], source, length);

    // The parity is that of the whole, because the source may begin with the trail byte that the destination lacked.
    const bool dangling = length > 0 && sjis_lead_parity_n(destination.data(), start + length);
    destination[start + length - dangling] = '\0';
    return fits && !dangling;
}

int sjis_compare_nocase(const char* a, const char* b) {
    if (const int result = compare_along(a, b)) return result;
    // Having matched all of `a`, `b` is at least as long, so this index lies within it or on its
    // terminator.
    return b[std::strlen(a)] ? -1 : 0;
}

// The prefix must be the guide, since it sets where the comparison ends; the minus restores the
// order of text against prefix.
int sjis_compare_prefix_nocase(const char* text, const char* prefix) { return -compare_along(prefix, text); }

int sjis_compare_alnum(const char* text, const char* prefix) {
    // Other characters are skipped on both sides, so "a-1 b" matches the prefix "A1".
    while (const uint8_t wanted = take_alnum(prefix)) {
        if (const int result = order(take_alnum(text), wanted)) return result;
    }
    return 0;
}

const char* sjis_find_char(const char* text, char wanted) {
    while (text) {
        // Tested only where a character starts, so a backslash is not found in a trail byte of
        // 5Ch. A search for '\0' gives the terminator.
        if (*text == wanted && !sjis_is_lead(byte_at(text))) break;
        const int length = sjis_char_len(text);
        text = length ? text + length : nullptr;
    }
    return text;
}

const char* sjis_skip_blanks(const char* text) {
    while (is_blank(*text)) ++text;
    return text;
}

const char* sjis_nth_string(const char* list, int n) {
    // Nothing marks the end of the list here, so the caller must know that it holds more than `n`
    // strings.
    for (; list && n > 0; --n) list += std::strlen(list) + 1;
    return list;
}

int sjis_split_args(char* text, std::span<char*> arguments) {
    int count = 0;
    for (char*& argument : arguments) {
        while (is_blank(*text)) ++text;
        if (!*text) break;

        argument = text;
        char* end = text;
        // Quotes are dropped by copying the argument down over itself: a "b c" d gives a, b c and
        // d. Trail bytes start at 40h, so none is taken for a quote or a blank.
        for (bool quoted = false; *text && (quoted || !is_blank(*text)); ++text) {
            if (*text == '"') {
                quoted = !quoted;
            } else {
                *end++ = *text;
            }
        }
        // Must come before the terminator is written: without quotes `end` equals `text`, and the
        // zero would look like the end of the line.
        if (*text) ++text;
        *end = '\0';
        ++count;
    }
    return count;
}

int sjis_hex_digit(char c) {
    const uint8_t byte = to_upper(byte_at(&c));
    if (is_digit(byte)) return byte - '0';
    return byte >= 'A' && byte <= 'F' ? byte - 'A' + 10 : -1;
}

uint32_t sjis_parse_hex(const char* text) {
    uint32_t value = 0;
    for (int i = 0; i < max_hex_digits && sjis_hex_digit(text[i]) >= 0; ++i) {
        value = value << 4 | sjis_hex_digit(text[i]);
    }
    return value;
}

int32_t sjis_parse_int(const char* text) {
    const bool negative = *text == '-';
    if (negative || *text == '+') ++text;
    uint32_t value = 0;
    for (; is_digit(byte_at(text)); ++text) value = value * 10 + (*text - '0');
    // The digits add up unsigned, so that too large a number wraps instead of overflowing.
    return static_cast<int32_t>(negative ? 0 - value : value);
}

// One lead byte serves two rows of 94 cells. Its trail bytes run from 40h to FCh, and leave out 7Fh.

uint16_t sjis_to_jis(uint16_t code) {
    // Closes the gap at 7Fh. For 82A0h the trail becomes 9Fh, which is in the even row; row 24h
    // and cell 22h give 2422h.
    const unsigned trail = (code & 0xFF) - ((code & 0xFF) >= 0x80);
    const bool even_row = trail >= 0x9E;
    const unsigned row = (code >> 8 & 0x3F) * 2 + 0x1F + even_row;
    const unsigned cell = trail - (even_row ? 0x7D : 0x1F);
    return static_cast<uint16_t>(row << 8 | (cell & 0xFF));
}

uint16_t sjis_from_jis(uint16_t code) {
    const unsigned row = code >> 8;
    const unsigned place = (code & 0xFF) + (row % 2 == 0 ? 94 : 0);
    const unsigned trail = place + (place >= 0x60) + 0x1F;
    // The exclusive or puts rows 21h to 3Eh under leads 81h to 8Fh and on, and jumps from 9Fh to
    // E0h for row 5Fh. For 2422h the lead is 22h ^ A0h = 82h and the trail A0h.
    const unsigned lead = (row + 0x21) >> 1 ^ 0xA0;
    return static_cast<uint16_t>(lead << 8 | (trail & 0xFF));
}

}  // namespace ovx
