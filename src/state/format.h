// The framing of a state file: a 48-byte header, then tagged sections, each on a 16-byte boundary.
//
// Every operation returns a result word. Results are ORed together, so that a failure sticks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/bytes.h"
#include "common/hostfile.h"

namespace ovx {

namespace state_result {
inline constexpr int ok = 0;
inline constexpr int image_changed = 0x01;  // or missing
inline constexpr int skipped = 0x80;        // a section or a tag that this build does not know
inline constexpr int failed = -1;
}  // namespace state_result

constexpr int fail_unless(bool condition) { return condition ? state_result::ok : state_result::failed; }

// Zero-filled, and not terminated when it has ten characters.
struct SectionTag {
    std::array<char, 10> text{};

    SectionTag() = default;
    constexpr SectionTag(const char* name) {
        for (size_t i = 0; name[i]; ++i) text[i] = name[i];
    }
    bool operator==(const SectionTag&) const = default;
};

struct SectionHeader {
    SectionTag tag;
    uint16_t version = 0;
    uint32_t size = 0;  // of the payload, without its padding
};
static_assert(sizeof(SectionHeader) == 16);

struct StateFile {
    enum class Phase : uint8_t { between_reads, between_writes, reading, writing, broken };

    ScopedFile file;
    Phase phase;
    uint32_t section_offset;
    SectionHeader section{};
    uint32_t position = 0;  // in the payload
    std::span<char> messages{};

    // Most sections are far too small to be worth a read of their own.
    std::vector<uint8_t> read_ahead{};
    uint32_t read_ahead_offset = 0;
};

std::optional<StateFile> statefile_create(const char* path);

// Refuses a file of any other version. `messages` is emptied, and collects the lines of statefile_add_message.
std::optional<StateFile> statefile_open(const char* path, std::span<char> messages = {});

// Ends the last section. Only then is a written file complete.
int statefile_close(StateFile& state);

// A section into which nothing is written, not even zero bytes, leaves no trace.
int statefile_begin_write_section(StateFile& state, SectionTag tag, uint16_t version);
int statefile_write(StateFile& state, std::span<const uint8_t> bytes);

// Skips what is left of the previous section.
int statefile_begin_read_section(StateFile& state);
int statefile_read(StateFile& state, std::span<uint8_t> buffer);

void statefile_add_message(StateFile& state, const char* line);

// Reads a record of the machine. One that is not safe to run fails, and leaves the machine's as it was.
template <class Record>
int statefile_read_valid(StateFile& state, Record& record) {
    const auto candidate = std::make_unique_for_overwrite<Record>();  // some are too large for a handheld's stack
    if (statefile_read(state, bytes_of(*candidate)) != state_result::ok || !is_valid(*candidate)) {
        return state_result::failed;
    }
    record = *candidate;
    return state_result::ok;
}

}  // namespace ovx
