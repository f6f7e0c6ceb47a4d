// A state file taken apart and put together from the format's description, without the emulator's own reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace ovx {

struct ParsedState {
    struct Section {
        std::string tag;
        uint16_t version = 0;
        Bytes payload;
    };

    Bytes header;
    std::vector<Section> sections;

    // Of a file that ends early, as much as there is.
    explicit ParsedState(const Bytes& file);
    Bytes bytes() const;

    // The payload of a section that must be there.
    Bytes& operator[](std::string_view tag);
};

}  // namespace ovx
