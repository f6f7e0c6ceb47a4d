/*
 * Converts text in two stages: the source is first converted whole into a string, by way of UTF-16
 * where both sides are bytes, and `deliver` then copies what fits to the caller. Counting, cutting
 * and terminating are thus done in one place for every pair of encodings. The source length goes
 * along to `deliver`, because its sign decides whether a terminator is written and counted.
 */
#include "common/hosttext.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "platform/code_page.h"

namespace ovx {
namespace {

namespace utf8 {
constexpr uint8_t continuation = 0x80, continuation_mask = 0xC0, payload = 0x3F;
constexpr uint8_t lead_of_two = 0xC0, lead_of_three = 0xE0, lead_of_four = 0xF0;

bool is_continuation(char c) { return (c & continuation_mask) == continuation; }
}  // namespace utf8

template <class Char>
std::basic_string_view<Char> view(const Char* text, int length) {
    return {text, length < 0 ? std::char_traits<Char>::length(text) : static_cast<size_t>(length)};
}

// With this, an empty counted text cannot be passed to the hosttext functions: a length of 0 reads
// on to the terminator. The ucs functions skip this step and take 0 as no text.
int zero_as_terminated(int length) { return length > 0 ? length : nul_terminated; }

std::u16string wide_from_ansi(std::string_view text) {
    // One unit for each byte is enough, as a Shift-JIS character of one or two bytes becomes one
    // unit. A failed conversion returns 0, which leaves an empty string.
    std::u16string wide(text.size(), 0);
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
}

std::string ansi_from_wide(std::u16string_view text) {
    // A unit takes at most two bytes in Shift-JIS.
    std::string ansi(2 * text.size(), 0);
    ansi.resize(WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(),
                                    static_cast<int>(ansi.size()), nullptr, nullptr));
    return ansi;
}

std::string utf8_from_wide(std::u16string_view text) {
    std::string bytes;
    const auto put = [&](unsigned byte) { bytes += static_cast<char>(byte); };
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            put(unit);
            continue;
        }
        if (unit < 0x800) {
            put(utf8::lead_of_two | unit >> 6);
        } else {
            // For example 0x3042 gives 0xE0 | 3, then 0x80 | 1, then 0x80 | 2, which is E3 81 82.
            put(utf8::lead_of_three | unit >> 12);
            put(utf8::continuation | (unit >> 6 & utf8::payload));
        }
        put(utf8::continuation | (unit & utf8::payload));
    }
    return bytes;
}

std::u16string wide_from_utf8(std::string_view text) {
    std::u16string wide;
    while (!text.empty()) {
        const auto lead = static_cast<uint8_t>(text[0]);
        const size_t size = 1 + (lead >= utf8::lead_of_two) + (lead >= utf8::lead_of_three);
        // A continuation byte would pass for a character of size 1, so it is refused by name. The
        // size test keeps a character cut off at the end from being read past the text.
        if (utf8::is_continuation(text[0]) || lead >= utf8::lead_of_four || size > text.size()) break;

        // The shift makes the mask for the lead byte: 0x1F for size 2, 0x0F for size 3. E3 81 82
        // starts as 3, becomes 0xC1 and ends as 0x3042.
        unsigned unit = size == 1 ? lead : lead & 0x7F >> size;
        for (const char c : text.substr(1, size - 1)) {
            if (!utf8::is_continuation(c)) return wide;
            unit = unit << 6 | (c & utf8::payload);
        }
        wide += static_cast<char16_t>(unit);
        text.remove_prefix(size);
    }
    return wide;
}

// Whether a cut before `position` would split a character.
bool splits_wide(const std::u16string&, size_t) { return false; }
// In Shift-JIS a second byte may have the value of a first byte or of a plain letter, so the text
// before the cut has to be looked at, not just one byte.
bool splits_ansi(const std::string& text, size_t position) { return sjis_lead_parity_n(text.data(), position); }
// `position` may equal the size of the text; the string's own zero is read there, and it is no
// continuation.
bool splits_utf8(const std::string& text, size_t position) { return utf8::is_continuation(text[position]); }

template <class Char>
size_t deliver(std::span<Char> destination, const std::basic_string<Char>& text, int source_length,
               bool (*splits)(const std::basic_string<Char>&, size_t)) {
    const size_t terminator = source_length < 0 ? 1 : 0;
    if (destination.empty()) return text.size() + terminator;

    // The destination is not empty here, so taking off the terminator cannot wrap. With two
    // characters of three bytes, a terminated source and room for 5, the length starts at 4, steps
    // back to 3, and the result is 4.
    size_t length = std::min(text.size(), destination.size() - terminator);
    while (length > 0 && splits(text, length)) --length;
    text.copy(destination.data(), length);
    if (terminator) destination[length] = 0;
    return length + terminator;
}

template <class Char>
size_t terminate_if_room(std::span<Char> destination, size_t used, int source_length) {
    // This terminator is not part of the result. A terminated source already got its own in
    // `deliver`.
    if (source_length >= 0 && used < destination.size()) destination[used] = 0;
    return used;
}

}  // namespace

size_t hosttext_to_wide(std::span<char16_t> destination, const char* text, int length) {
    length = zero_as_terminated(length);
    return deliver(destination, wide_from_ansi(view(text, length)), length, splits_wide);
}

size_t hosttext_to_ansi(std::span<char> destination, const char16_t* text, int length) {
    length = zero_as_terminated(length);
    return deliver(destination, ansi_from_wide(view(text, length)), length, splits_ansi);
}

size_t hosttext_ansi_to_utf8(std::span<char> destination, const char* text, int length) {
    length = zero_as_terminated(length);
    return deliver(destination, utf8_from_wide(wide_from_ansi(view(text, length))), length, splits_utf8);
}

size_t hosttext_utf8_to_ansi(std::span<char> destination, const char* text, int length) {
    length = zero_as_terminated(length);
    return deliver(destination, ansi_from_wide(wide_from_utf8(view(text, length))), length, splits_ansi);
}

size_t ucs_to_utf8(std::span<char> destination, const char16_t* text, int length) {
    const size_t used = deliver(destination, utf8_from_wide(view(text, length)), length, splits_utf8);
    return terminate_if_room(destination, used, length);
}

size_t ucs_from_utf8(std::span<char16_t> destination, const char* text, int length) {
    const size_t used = deliver(destination, wide_from_utf8(view(text, length)), length, splits_wide);
    return terminate_if_room(destination, used, length);
}

}  // namespace ovx
