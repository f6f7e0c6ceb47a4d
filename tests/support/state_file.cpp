#include "support/state_file.h"

#include <algorithm>

#include "common/bytes.h"

namespace ovx {
namespace {

size_t padded(size_t size) { return (size + 15) / 16 * 16; }

}  // namespace

ParsedState::ParsedState(const Bytes& file) : header(file.begin(), file.begin() + 48) {
    for (const uint8_t* at = &file[48]; at < file.data() + file.size();) {
        const size_t size = load_le<uint32_t>(at + 12);
        sections.push_back({{at, std::find(at, at + 10, 0)}, load_le<uint16_t>(at + 10), {at + 16, at + 16 + size}});
        at += 16 + padded(size);
    }
}

Bytes ParsedState::bytes() const {
    Bytes file = header;
    for (const Section& section : sections) {
        const size_t start = file.size();
        file.resize(start + 16 + padded(section.payload.size()));
        std::ranges::copy(section.tag, &file[start]);
        store_le<uint16_t>(&file[start + 10], section.version);
        store_le<uint32_t>(&file[start + 12], static_cast<uint32_t>(section.payload.size()));
        std::ranges::copy(section.payload, file.data() + start + 16);
    }
    return file;
}

Bytes& ParsedState::operator[](std::string_view tag) {
    return sections.at(std::ranges::find(sections, tag, &Section::tag) - sections.begin()).payload;
}

}  // namespace ovx
