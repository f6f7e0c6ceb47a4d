/*
 * Serves reads and writes of a file through one buffer, which holds either bytes read ahead or
 * bytes waiting to be written, as the mode says. Reading a line and writing both enter their mode
 * first, and a change of mode passes through `textfile_sync`, which empties the buffer. A new
 * object is idle, so its first access seeks the host file to `position`.
 */
#include "common/textfile.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace ovx {
namespace {

using Mode = TextFile::Mode;

constexpr uint32_t smallest_buffer = 256;
constexpr int end_of_file = -1;

// Returns the bytes available.
uint32_t textfile_fill(TextFile& text) {
    if (text.available == 0) {
        text.index = 0;
        text.available = hostfile_read(text.file, text.buffer);
        text.position += text.available;
    }
    return text.available;
}

int textfile_flush(TextFile& text) {
    const uint32_t pending = std::exchange(text.index, 0);
    if (pending == 0) return 0;
    const uint32_t written = hostfile_write(text.file, {text.buffer.data(), pending});
    text.position += written;
    return written != pending;
}

// A failed sync still leaves the mode idle, so the next access syncs again.
int enter_mode(TextFile& text, Mode mode) {
    if (text.mode == mode) return 0;
    if (textfile_sync(text) != 0) return 1;
    text.mode = mode;
    return 0;
}

int peek(TextFile& text) { return textfile_fill(text) ? text.buffer[text.index] : end_of_file; }

int take(TextFile& text) {
    if (!textfile_fill(text)) return end_of_file;
    --text.available;
    return text.buffer[text.index++];
}

int textfile_write_bytes(TextFile& text, std::span<const uint8_t> bytes) {
    if (enter_mode(text, Mode::writing) != 0) return 1;
    for (const uint8_t byte : bytes) {
        text.buffer[text.index++] = byte;
        // Flushing as soon as the buffer is full keeps `index` below its size, so the next byte
        // has room.
        if (text.index == text.buffer.size() && textfile_flush(text) != 0) return 1;
    }
    return 0;
}

}  // namespace

int textfile_signature_length(std::span<const uint8_t> first_bytes) {
    const std::string_view start(reinterpret_cast<const char*>(first_bytes.data()), first_bytes.size());
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return -1;
    return start.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

ScopedTextFile textfile_make(ScopedFile file, uint32_t buffer_size, std::span<const uint8_t> first_bytes) {
    const int signature_length = textfile_signature_length(first_bytes);
    if (!file.is_open() || signature_length < 0) return nullptr;
    // `position` starts just after the signature, wherever the host file stands by now. A buffer
    // size of 1023 becomes 1020, and 100 becomes 256.
    return ScopedTextFile(new TextFile{
        .file = std::move(file),
        .position = static_cast<uint32_t>(signature_length),
        .buffer = std::vector<uint8_t>(std::max(buffer_size & ~3U, smallest_buffer)),
    });
}

ScopedTextFile textfile_open_read(const char* path, uint32_t buffer_size) {
    ScopedFile file(hostfile_open_read(path));
    std::array<uint8_t, 4> start;
    const uint32_t count = hostfile_read(file, start);
    return textfile_make(std::move(file), buffer_size, {start.data(), count});
}

ScopedTextFile textfile_create(const char* path, uint32_t buffer_size) {
    return textfile_make(ScopedFile(hostfile_create(path)), buffer_size, {});
}

void textfile_close(TextFile* text) {
    // While reading, `index` counts bytes taken, and a flush would write those to the file.
    if (text && text->mode == Mode::writing) textfile_flush(*text);
    delete text;
}

int textfile_sync(TextFile& text) {
    if (std::exchange(text.mode, Mode::idle) == Mode::writing) return textfile_flush(text);
    // Gives back what was read ahead: with `position` at 2048 and 48 bytes left, the next byte to
    // take is at 2000.
    text.position -= std::exchange(text.available, 0);
    text.index = 0;
    return hostfile_seek(text.file, text.position) != text.position;
}

int textfile_read_line(TextFile& text, std::span<char> line) {
    if (!line.empty()) line[0] = '\0';
    // Peeking first tells an empty line from the end of the file.
    if (enter_mode(text, Mode::reading) != 0 || peek(text) == end_of_file) return 1;

    size_t length = 0;
    int byte = take(text);
    for (; byte != end_of_file && byte != '\r' && byte != '\n'; byte = take(text)) {
        // A span of 4 keeps "abc" of "abcdef"; the rest is still taken, so the next call starts on
        // a new line.
        if (length + 1 < line.size()) line[length++] = static_cast<char>(byte);
    }
    // The peek may refill the buffer, so a CR LF split between two fills still ends one line.
    if (byte == '\r' && peek(text) == '\n') take(text);
    if (!line.empty()) line[length] = '\0';
    return 0;
}

int textfile_write(TextFile& text, std::string_view string) {
    return textfile_write_bytes(text, {reinterpret_cast<const uint8_t*>(string.data()), string.size()});
}

int textfile_replace(const char* path, std::string_view contents) {
    const auto write = [&](const char* temporary) {
        const ScopedTextFile text = textfile_create(temporary);
        // The sync reports a failed flush, which closing would not.
        return text && textfile_write(*text, contents) == 0 && textfile_sync(*text) == 0;
    };
    return hostfile_write_whole(path, write) != 0;
}

int textfile_write_units16(TextFile& text, std::u16string_view units) {
    return textfile_write_bytes(text, {reinterpret_cast<const uint8_t*>(units.data()), 2 * units.size()});
}

}  // namespace ovx
