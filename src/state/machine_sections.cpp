/*
 * Moves guest memory, plain records, user-defined characters and a few devices between the machine
 * and a state file. Each save and load pair uses the same ranges or the same record, which keeps
 * the two sides in step. Records with a validity check are read into a copy and reach the machine
 * only when accepted, while memory is read straight into place.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/devices/dmac.h"
#include "machine/devices/egc.h"
#include "machine/devices/rombank.h"
#include "machine/font_memory.h"
#include "state/sections.h"

namespace ovx {
namespace {

struct MemoryRange {
    uint32_t start, size;
};

// The order here is the order in the payload. Three planes from plane_b on are taken in one piece,
// and plane_e by itself. The assertion below ties the sum to the size that the section table gives
// for "MEMORY".
constexpr MemoryRange memory_ranges[] = {
    {0, address::font},
    {address::second_bank + address::plane_b, 3 * address::plane_size},
    {address::second_bank + address::plane_e, address::plane_size},
};
static_assert(memory_ranges[0].size + memory_ranges[1].size + memory_ranges[2].size == memory_section_size);

// Only the EPSON model can write to its second ROM bank.
constexpr MemoryRange epson_ranges[] = {
    {address::rom_bank_copy, address::upper_rom_size},
    {address::second_bank + address::rom, address::rom_size},
};

// `move` is statefile_write or statefile_read.
int move_ranges(StateFile& state, std::span<const MemoryRange> ranges, auto move) {
    int result = state_result::ok;
    // Nothing in the payload separates the ranges, so saving and loading must pass the same table.
    // A failure does not stop the ranges after it from being tried.
    for (const MemoryRange& range : ranges) result |= move(state, guest_bytes(range.start, range.size));
    return result;
}

std::span<uint8_t> extended_memory() { return {cpu.extended_memory, cpu.extended_size}; }

// The two user-defined rows lie side by side in the font, so each pattern is one half of two glyphs.
struct UserCharacters {
    static constexpr uint32_t codes = 128;
    // 256 patterns of 32 bytes: the first 128 are left halves, the other 128 right halves.
    std::array<std::array<uint8_t, 2 * font_offset::glyph_size>, 2 * codes> patterns;

    static uint8_t* in_font(uint32_t index) {
        // Index 130 is code 2 in the right half: 130 / 128 = 1 and 130 % 128 = 2. The division has
        // to come before the multiplication, or the half would not be a whole step.
        const uint32_t half = index / codes * font_offset::right_half;
        return &font_memory[font_offset::kanji(font_row::first_user_defined, index % codes) + half];
    }
};
static_assert(sizeof(UserCharacters) == 8192);

}  // namespace

int statefile_save_block(StateFile& state, const StateSectionEntry& entry) {
    return statefile_write(state, {static_cast<const uint8_t*>(entry.data), entry.size});
}

int statefile_load_block(StateFile& state, const StateSectionEntry& entry) {
    std::vector<uint8_t> saved(entry.size);
    // `accepts` runs only on a copy that was read in full, and entry.data changes only if it
    // agrees.
    if (statefile_read(state, saved) != state_result::ok || !entry.accepts(saved.data())) return state_result::failed;
    std::memcpy(entry.data, saved.data(), saved.size());
    return state_result::ok;
}

int statefile_save_memory(StateFile& state, const StateSectionEntry&) {
    return move_ranges(state, memory_ranges, statefile_write);
}

int statefile_load_memory(StateFile& state, const StateSectionEntry&) {
    return move_ranges(state, memory_ranges, statefile_read);
}

int statefile_save_extmem(StateFile& state, const StateSectionEntry&) {
    // Even an empty write would put out a section header, so without extended memory there is no
    // write at all.
    return extended_memory().empty() ? state_result::ok : statefile_write(state, extended_memory());
}

int statefile_load_extmem(StateFile& state, const StateSectionEntry&) {
    // Fails when the section holds fewer bytes than the extended memory of the present machine.
    // Bytes beyond that are left unread.
    return statefile_read(state, extended_memory());
}

int statefile_save_epson(StateFile& state, const StateSectionEntry&) {
    if (!config.is_epson()) return state_result::ok;
    // Separate from the ranges because | does not fix the order of its operands, and rombank must
    // come first in the payload.
    const int result = statefile_write(state, bytes_of(rombank));
    return result | move_ranges(state, epson_ranges, statefile_write);
}

int statefile_load_epson(StateFile& state, const StateSectionEntry&) {
    const int result = statefile_read_valid(state, rombank);
    return result | move_ranges(state, epson_ranges, statefile_read);
}

int statefile_save_gaiji(StateFile& state, const StateSectionEntry&) {
    UserCharacters saved;
    for (uint32_t i = 0; auto& pattern : saved.patterns) {
        std::copy_n(UserCharacters::in_font(i++), pattern.size(), pattern.begin());
    }
    return statefile_write(state, bytes_of(saved));
}

int statefile_load_gaiji(StateFile& state, const StateSectionEntry&) {
    UserCharacters saved;
    // Read whole before the font is touched, so a short section leaves the characters as they
    // were.
    if (statefile_read(state, bytes_of(saved)) != state_result::ok) return state_result::failed;
    for (uint32_t i = 0; const auto& pattern : saved.patterns) std::ranges::copy(pattern, UserCharacters::in_font(i++));
    return state_result::ok;
}

int statefile_save_dmac(StateFile& state, const StateSectionEntry&) { return statefile_write(state, bytes_of(dmac)); }

// A channel whose procedures this build does not know is loaded without its device.
int statefile_load_dmac(StateFile& state, const StateSectionEntry&) {
    // Zeroed, because the loop below looks at the channels even after a failed read.
    DmaController saved{};
    int result = statefile_read(state, bytes_of(saved));
    for (DmaChannel& channel : saved.channels) {
        const DmaDeviceProcs known = dmac_known_procs(channel.procs);
        // exchange puts the known procedures in place and returns the saved ones. A difference
        // marks the section as skipped without refusing it.
        if (std::exchange(channel.procs, known) != known) result |= state_result::skipped;
    }
    // Comes after the replacement, so that is_valid judges the procedures that would really be
    // used.
    result |= fail_unless(is_valid(saved));
    // failed has every bit set, so ORing skipped into it changes nothing and one comparison finds
    // it. With skipped alone the controller is still loaded.
    if (result != state_result::failed) dmac = saved;
    return result;
}

int statefile_save_egc(StateFile& state, const StateSectionEntry&) { return statefile_write(state, bytes_of(egc)); }
int statefile_load_egc(StateFile& state, const StateSectionEntry&) { return statefile_read_valid(state, egc); }

}  // namespace ovx
