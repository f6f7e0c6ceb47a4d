// The LIO: the graphics library of the machine's BASIC, which other programs call too (INT A0h-AFh and CEh).
// It keeps its state in the caller's data segment, takes a parameter block at DS:BX, and answers in AH.
//
// Painting, tiled painting, scrolling and the screen copy do nothing, and circles are never ellipses or arcs.
#pragma once

#include <cstdint>

#include "bios/rom_image.h"

namespace ovx {

inline constexpr uint32_t lio_entries = 17;
inline constexpr uint32_t lio_stub_size = 4;
inline constexpr uint32_t lio_first_trap = BiosRomImage::lio + 0x50;
inline constexpr uint32_t lio_wait_trap = BiosRomImage::lio + 0x94;

void lio_install_rom();
void lio_dispatch(uint32_t entry);

// Keeps the caller for as long as the real library would have been drawing.
void lio_await_drawing();

}  // namespace ovx
