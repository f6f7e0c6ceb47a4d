// Readers for font ROM images, of this machine and of its contemporaries. A file that is absent or too short supplies
// nothing.
#pragma once

#include "screen/font_parts.h"

namespace ovx {

namespace font_file {
inline constexpr const char* fontrom = "FONT.ROM";
inline constexpr const char* pc88_ank = "PC88.FNT";
inline constexpr const char* pc88_level1 = "KANJI1.ROM";
inline constexpr const char* pc88_level2 = "KANJI2.ROM";
inline constexpr const char* subsys_ank8 = "SUBSYS_C.ROM";
inline constexpr const char* subsys_kanji = "KANJI.ROM";
inline constexpr const char* x1_ank8 = "FNT0808.X1";
inline constexpr const char* x1_ank16 = "FNT0816.X1";
inline constexpr const char* x1_kanji = "FNT1616.X1";
inline constexpr const char* cgrom = "CGROM.DAT";
}  // namespace font_file

// These read the file itself.
FontParts font_read_fontrom(const char* path, FontParts missing);
FontParts font_read_cgrom(const char* path, FontParts missing);

// These look for all the files of their set in the folder of `path`.
FontParts font_read_pc88(const char* path, FontParts missing);
FontParts font_read_subsys(const char* path, FontParts missing);
FontParts font_read_x1(const char* path, FontParts missing);

}  // namespace ovx
