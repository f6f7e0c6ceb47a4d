// Buffered text files. Lines may end in CR, LF or CR LF, and reading and writing may alternate on one file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/hostfile.h"
#include "common/owner.h"

namespace ovx {

struct TextFile {
    enum class Mode : uint8_t { idle, reading, writing };

    ScopedFile file;
    Mode mode = Mode::idle;
    uint32_t position = 0;  // in the file: after the buffered bytes when reading, before them when writing
    std::vector<uint8_t> buffer;
    uint32_t index = 0;      // of the next byte to take or to put
    uint32_t available = 0;  // bytes left to take
};

// Writes what is pending, without saying whether that worked: `textfile_sync` does.
void textfile_close(TextFile* text);
using ScopedTextFile = Owner<TextFile, textfile_close>;

inline constexpr uint32_t default_text_buffer = 2048;

// All three give null on failure. A UTF-8 signature is skipped, and a file of UTF-16 is refused.
ScopedTextFile textfile_open_read(const char* path, uint32_t buffer_size = default_text_buffer);
ScopedTextFile textfile_create(const char* path, uint32_t buffer_size = default_text_buffer);
ScopedTextFile textfile_make(ScopedFile file, uint32_t buffer_size, std::span<const uint8_t> first_bytes);

// The length of the signature that a file with these first bytes has, or -1 for a file of UTF-16.
int textfile_signature_length(std::span<const uint8_t> first_bytes);

// 0, or 1 at the end of the file. The line is terminated, and what does not fit of it is lost.
int textfile_read_line(TextFile& text, std::span<char> line);

// 0, or 1 when the file did not take everything.
int textfile_write(TextFile& text, std::string_view string);
int textfile_write_units16(TextFile& text, std::u16string_view units);

// Makes `contents` the file's text, by way of a temporary file: on failure (1) the old file is still whole.
int textfile_replace(const char* path, std::string_view contents);

// Empties the buffer and leaves the host file just after the last byte taken or put. 0, or 1 on failure.
int textfile_sync(TextFile& text);

}  // namespace ovx
