/*
 * Splits a state file into its 48-byte header and its sections, and joins them again. A section
 * has a 16-byte head, with the tag in 10 bytes, the version in 2 and the payload's size in 4, and
 * then the payload, padded to a multiple of 16. Tests can change the parts in between, as the
 * sizes are worked out anew from the payloads.
 */
#include "support/state_file.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"

namespace ovx {
namespace {

// Rounds up to a multiple of 16: 17 becomes 32, while 0 and 16 stay.
size_t padded(size_t size) { return (size + 15) / 16 * 16; }

// Under the sanitizers, every other way to copy goes byte by byte.
void copy_bytes(uint8_t* to, const uint8_t* from, size_t count) {
    if (count > 0) std::memcpy(to, from, count);
}

}  // namespace

ParsedState::ParsedState(const Bytes& file) : header(file.data(), file.data() + std::min<size_t>(file.size(), 48)) {
    for (size_t start = 48; start + 16 <= file.size();) {
        const uint8_t* at = &file[start];
        // A stored size that reaches beyond the end of the file is cut to what is left.
        const size_t size = std::min<size_t>(load_le<uint32_t>(at + 12), file.size() - start - 16);
        sections.push_back({{at, std::find(at, at + 10, 0)}, load_le<uint16_t>(at + 10), Bytes(size)});
        copy_bytes(sections.back().payload.data(), at + 16, size);
        start += 16 + padded(size);
    }
}

Bytes ParsedState::bytes() const {
    size_t size = header.size();
    for (const Section& section : sections) size += 16 + padded(section.payload.size());
    Bytes file = header;
    file.resize(size);
    for (size_t start = header.size(); const Section& section : sections) {
        std::ranges::copy(section.tag, &file[start]);
        store_le<uint16_t>(&file[start + 10], section.version);
        store_le<uint32_t>(&file[start + 12], static_cast<uint32_t>(section.payload.size()));
        copy_bytes(file.data() + start + 16, section.payload.data(), section.payload.size());
        start += 16 + padded(section.payload.size());
    }
    return file;
}

Bytes& ParsedState::operator[](std::string_view tag) {
    // A missing tag gives an index one past the last, for which at() throws.
    return sections.at(std::ranges::find(sections, tag, &Section::tag) - sections.begin()).payload;
}

}  // namespace ovx
