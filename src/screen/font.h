// Fills the character generator at start-up. Each source supplies only the parts that are still missing: the configured
// file, then files in the program folder, and last a cache that is drawn once with the host's Japanese font.
#pragma once

#include <cstdint>

namespace ovx {

enum class FontKind : uint8_t { unknown, bitmap, fontrom, pc88, subsys, x1, cgrom };

// By its name alone.
FontKind font_classify_file(const char* path);

void font_make_block_glyphs();

// Returns the kind of the configured file, which may be null. If that is unknown, nothing is loaded unless `force`.
// The user-defined characters are kept.
FontKind font_load(const char* path, bool force);

}  // namespace ovx
