/*
 * Writes and reads the sections of a state file, with Phase deciding which calls are allowed.
 * section_offset marks the header of the current or next section, and statefile_end_section moves
 * it on; both begin functions and statefile_close call that first. When writing, a header goes out
 * ahead of the first payload bytes, and again at the end with the final size. Reads pass through
 * read_at, which keeps a block of the file in memory. A failed write or an unreadable section
 * header sets Phase::broken, which nothing here resets.
 */
#include "state/format.h"

#include <algorithm>

#include "common/sjis.h"

namespace ovx {
namespace {

using Phase = StateFile::Phase;

struct FileHeader {
    std::array<char, 16> name;
    std::array<char, 28> text;
    uint32_t version;
    // Compares the bytes after each text too, which are zero in our_header.
    bool operator==(const FileHeader&) const = default;
};
static_assert(sizeof(FileHeader) == 48);

constexpr FileHeader our_header = {{"Orvalendrimatic"}, {"create by OVX.EXE"}, 810};
constexpr uint32_t alignment = 16;
constexpr uint32_t read_ahead_size = 0x2000;

// The outer % turns 16 into 0 for a size that is already aligned: 20 gives 12, and 32 gives 0.
constexpr uint32_t padding_after(uint32_t size) { return (alignment - size % alignment) % alignment; }

int break_off(StateFile& state) {
    state.phase = Phase::broken;
    return state_result::failed;
}

bool read_at(StateFile& state, uint32_t offset, std::span<uint8_t> buffer) {
    // A large read goes around the read-ahead, which keeps its contents and its offset.
    if (buffer.size() > read_ahead_size) return hostfile_read_at(state.file, offset, buffer);

    std::vector<uint8_t>& ahead = state.read_ahead;
    // The first test keeps the subtraction from wrapping, and the 64-bit sum keeps the addition
    // from doing so.
    const auto is_ahead = [&] {
        return offset >= state.read_ahead_offset &&
               uint64_t{offset - state.read_ahead_offset} + buffer.size() <= ahead.size();
    };
    if (!is_ahead()) {
        if (hostfile_seek(state.file, offset) != offset) return false;
        ahead.resize(read_ahead_size);
        // Cut to what was really read, since the file may end sooner. The second is_ahead then
        // refuses a read beyond that end.
        ahead.resize(hostfile_read(state.file, ahead));
        state.read_ahead_offset = offset;
        if (!is_ahead()) return false;
    }
    std::copy_n(ahead.data() + (offset - state.read_ahead_offset), buffer.size(), buffer.begin());
    return true;
}

// The header went out before its size was known.
bool finish_written_section(StateFile& state) {
    constexpr std::array<uint8_t, alignment> zeros{};
    return hostfile_write_all(state.file, std::span(zeros).first(padding_after(state.section.size))) &&
           hostfile_write_at(state.file, state.section_offset, bytes_of(state.section));
}

int statefile_end_section(StateFile& state) {
    const bool writing = state.phase == Phase::writing;
    // Between sections there is nothing to end, so the call succeeds and may be repeated. A broken
    // state keeps failing.
    if (!writing && state.phase != Phase::reading) return fail_unless(state.phase != Phase::broken);
    if (writing && !finish_written_section(state)) return break_off(state);

    // A forged size must not lead back to an earlier section.
    const uint32_t size = state.section.size;
    // A section at 48 with 20 bytes is followed by one at 48 + 16 + 20 + 12 = 96. The sum needs 64
    // bits: a size of 0xFFFFFFF0 at 48 gives 4294967344, which is refused, where 32 bits would
    // wrap to 48 and find the same section again.
    const int64_t next = int64_t{state.section_offset} + int64_t{sizeof(SectionHeader)} + size + padding_after(size);
    // Finishing a written section went back to its header, so the file must be moved to the end
    // again. Reads pass their own offset and need no seek here.
    if (next > INT32_MAX || (writing && hostfile_seek(state.file, next) != next)) return break_off(state);
    state.section_offset = static_cast<uint32_t>(next);
    state.phase = writing ? Phase::between_writes : Phase::between_reads;
    return state_result::ok;
}

}  // namespace

std::optional<StateFile> statefile_create(const char* path) {
    StateFile state{ScopedFile(hostfile_create(path)), Phase::between_writes, sizeof our_header};
    if (!state.file.is_open()) return std::nullopt;
    if (hostfile_write_all(state.file, bytes_of(our_header))) return state;

    // Closed first, because some platforms refuse to delete a file that is open.
    state.file.close();
    hostfile_delete(path);
    return std::nullopt;
}

std::optional<StateFile> statefile_open(const char* path, std::span<char> messages) {
    StateFile state{ScopedFile(hostfile_open_read(path)), Phase::between_reads, sizeof our_header};
    FileHeader header;
    if (!state.file.is_open() || !read_at(state, 0, bytes_of(header)) || header != our_header) {
        return std::nullopt;
    }
    state.messages = messages;
    if (!messages.empty()) messages[0] = '\0';
    return state;
}

int statefile_close(StateFile& state) {
    const int result = statefile_end_section(state);
    state.file.close();
    return result;
}

int statefile_begin_write_section(StateFile& state, SectionTag tag, uint16_t version) {
    // The result can be dropped: a failure leaves the phase broken, which the next line catches. A
    // state opened for reading is stopped there too.
    statefile_end_section(state);
    if (state.phase != Phase::between_writes) return break_off(state);
    state.section = {tag, version, 0};
    return state_result::ok;
}

int statefile_write(StateFile& state, std::span<const uint8_t> bytes) {
    // If the header cannot be written, the phase stays between_writes and the next test breaks
    // off.
    if (state.phase == Phase::between_writes && hostfile_write_all(state.file, bytes_of(state.section))) {
        state.phase = Phase::writing;
    }
    if (state.phase != Phase::writing || !hostfile_write_all(state.file, bytes)) return break_off(state);
    state.section.size += static_cast<uint32_t>(bytes.size());
    return state_result::ok;
}

int statefile_begin_read_section(StateFile& state) {
    statefile_end_section(state);
    // Fails at the end of the file as well, where no whole header is left, so a caller must know
    // which section is the last.
    if (state.phase != Phase::between_reads || !read_at(state, state.section_offset, bytes_of(state.section))) {
        return break_off(state);
    }
    state.phase = Phase::reading;
    state.position = 0;
    return state_result::ok;
}

int statefile_read(StateFile& state, std::span<uint8_t> buffer) {
    // position never passes the size, so the subtraction cannot wrap. Asking for more than is left
    // fails without moving position or breaking the state, and the next section can still be
    // reached.
    if (state.phase != Phase::reading || buffer.size() > state.section.size - state.position) {
        return state_result::failed;
    }
    const uint32_t offset = state.section_offset + uint32_t{sizeof(SectionHeader)} + state.position;
    state.position += static_cast<uint32_t>(buffer.size());
    return fail_unless(buffer.empty() || read_at(state, offset, buffer));
}

void statefile_add_message(StateFile& state, const char* line) {
    if (state.messages.empty()) return;
    sjis_append(state.messages, line);
    sjis_append(state.messages, "\r\n");
}

}  // namespace ovx
