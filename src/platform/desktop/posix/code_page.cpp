// Code page 932 through iconv. ASCII never reaches iconv, so it also works where the conversion is not installed.
#include "platform/code_page.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <iconv.h>

namespace ovx {
namespace {

constexpr unsigned first_non_ascii = 0x80;

class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    ~Converter() {
        if (is_installed()) iconv_close(descriptor_);
    }

    // One character to one character, each of at most two bytes. Returns the bytes made, 0 on failure.
    size_t convert(const void* source, size_t size, void* result) const {
        auto* in = static_cast<char*>(const_cast<void*>(source));
        auto* out = static_cast<char*>(result);
        size_t room = 2;
        return is_installed() && iconv(descriptor_, &in, &size, &out, &room) == 0 ? 2 - room : 0;
    }

private:
    bool is_installed() const { return reinterpret_cast<intptr_t>(descriptor_) != -1; }

    iconv_t descriptor_;
};

bool is_lead(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

WCHAR decode(std::string_view character) {
    if (static_cast<uint8_t>(character[0]) < first_non_ascii) return static_cast<uint8_t>(character[0]);
    static const Converter converter("UTF-16LE", "CP932");
    WCHAR unit = 0;
    return converter.convert(character.data(), character.size(), &unit) ? unit : replacement_character;
}

// Empty when the code page lacks the character. iconv offers look-alikes, such as '\' for the yen sign: those would
// name another file, so only what decodes to the same character counts.
std::string encode(WCHAR unit) {
    if (unit < first_non_ascii) return {static_cast<char>(unit)};
    static const Converter converter("CP932", "UTF-16LE");
    std::string character(2, '\0');
    character.resize(converter.convert(&unit, sizeof unit, character.data()));
    return !character.empty() && decode(character) == unit ? character : "";
}

template <class Char>
std::basic_string_view<Char> source_text(const Char* text, int length) {
    return {text, length < 0 ? std::char_traits<Char>::length(text) + 1 : static_cast<size_t>(length)};
}

template <class Char>
int deliver(const std::basic_string<Char>& text, Char* result, int capacity) {
    const auto length = static_cast<int>(text.size());
    if (capacity == 0) return length;
    if (capacity < length) return 0;
    std::ranges::copy(text, result);
    return length;
}

}  // namespace

int MultiByteToWideChar(UINT, DWORD, const char* text, int length, WCHAR* result, int capacity) {
    std::string_view rest = source_text(text, length);
    std::u16string wide;
    wide.reserve(rest.size());
    while (!rest.empty()) {
        const size_t size = is_lead(rest[0]) && rest.size() > 1 && rest[1] != '\0' ? 2 : 1;
        wide += decode(rest.substr(0, size));
        rest.remove_prefix(size);
    }
    return deliver(wide, result, capacity);
}

int WideCharToMultiByte(UINT, DWORD, const WCHAR* text, int length, char* result, int capacity,
                        const char* default_char, BOOL* used_default_char) {
    std::string narrow;
    bool lacking = false;
    for (const WCHAR unit : source_text(text, length)) {
        const std::string character = encode(unit);
        lacking |= character.empty();
        narrow += !character.empty() ? character : default_char ? default_char : "?";
    }
    if (used_default_char) *used_default_char = lacking;
    return deliver(narrow, result, capacity);
}

}  // namespace ovx
