// The EMS page frame: four 16 KB windows at C0000h onto extended memory. Port 8E9h selects a megabyte, and ports
// 8E1h-8E7h then point one window each into it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "cpu/memory.h"
#include "machine/config.h"

namespace ovx {

struct EmsState {
    uint8_t highest_page;  // a page is a megabyte; page 0 is main memory
    uint8_t selected_page;
    std::array<uint8_t, 2> spare;
    std::array<uint32_t, 4> windows;  // linear addresses
};
static_assert(sizeof(EmsState) == 20);

inline bool is_valid(const EmsState& e) {
    return e.highest_page <= max_extended_memory_mb && std::ranges::all_of(e.windows, [&](uint32_t linear) {
               return linear % address::ems_page_size == 0 && linear >> 20 <= e.highest_page;
           });
}

inline EmsState emsio;

void emsio_reset();

// Also maps the windows.
void emsio_bind();

}  // namespace ovx
