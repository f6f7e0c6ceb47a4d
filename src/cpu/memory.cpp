/*
 * Carries each guest access to the storage behind its linear address, and manages extended memory
 * and the EMS windows. Low addresses go straight to `guest_memory`, those from there to the end of
 * the high memory area go through `memory_map`, and those above go to a heap block held in `cpu`.
 * Words and blocks take a direct way where they can and otherwise fall back on the byte functions,
 * which settle what happens at the borders. EMS windows are plain pointers that may lead into the
 * heap block, so whatever frees it must also close them.
 */
#include "cpu/memory.h"

#include <algorithm>
#include <cstdlib>

#include "common/bytes.h"
#include "cpu/memory_map.h"
#include "cpu/state.h"

namespace ovx {
namespace {

// The extended memory from `linear` to its end; empty where there is none.
std::span<uint8_t> extended_from(uint32_t linear) {
    // The index counts from the start of high memory, although access through here begins only at
    // its end. Below that start the subtraction wraps, but the first test already turns such
    // addresses away.
    const uint32_t index = linear - address::high_memory;
    if (linear < address::high_memory_end || index >= cpu.extended_size) return {};
    return {cpu.extended_memory + index, cpu.extended_size - index};
}

// The bytes from `linear` on that can be copied without asking the map.
std::span<uint8_t> direct_from(uint32_t linear, uint32_t direct_limit) {
    // An address between the limit and the end of high memory gives an empty span, which sends the
    // caller to the byte functions.
    return linear < direct_limit ? guest_bytes(linear, direct_limit - linear) : extended_from(linear);
}

// False when the word starts on the last byte of an area, since its second byte may have another
// handler. False for extended memory too, which the map does not cover.
bool word_is_in_one_area(uint32_t linear) { return linear < address::high_memory_end && (linear + 1) % area_size != 0; }

// The A20 gate does not see a word that reaches from the high memory area into extended memory.
constexpr uint32_t last_high_memory_byte = address::high_memory_end - 1;

// Out of line, to spare the way to video memory a stack frame.
[[gnu::noinline]] uint16_t read_as_two_bytes(uint32_t linear) {
    // The last byte of high memory is read from the array, past the map, when it begins such a
    // word. The second byte takes the normal way.
    const uint8_t low = linear == last_high_memory_byte ? guest_memory[linear] : mem_read8(linear);
    return make_word(low, mem_read8(linear + 1));
}

[[gnu::noinline]] void write_as_two_bytes(uint32_t linear, uint16_t value) {
    if (linear == last_high_memory_byte) {
        guest_memory[linear] = low_byte(value);
    } else {
        mem_write8(linear, low_byte(value));
    }
    mem_write8(linear + 1, high_byte(value));
}

// A closed window points at the guest memory at its own address, so it never holds null.
uint8_t* own_ems_page(uint32_t window) { return &guest_memory[address::ems_window(window)]; }

void close_ems_windows() {
    for (uint32_t window = 0; window < cpu.ems_window.size(); ++window) cpu.ems_window[window] = own_ems_page(window);
}

// Hands `copy` the pieces into which a block falls when its offset wraps.
template <class Byte>
void for_each_segment_piece(uint16_t segment, uint16_t offset, std::span<Byte> block,
                            void (*copy)(uint32_t, std::span<Byte>)) {
    // With offset FFF0h and 32 bytes, the first piece has 16 bytes, and the other 16 start again
    // at offset 0 of the same segment. An empty block makes no call.
    for (; !block.empty(); offset = 0) {
        const size_t size = std::min<size_t>(block.size(), address::segment_size - offset);
        copy(address::linear(segment, offset), block.first(size));
        block = block.subspan(size);
    }
}

}  // namespace

void mem_clear_all() {
    // Must come before `cpu` is reset, or the pointer to the heap block would be lost and the
    // block leaked.
    mem_free_extended();
    cpu = {};
    guest_memory.fill(0);
    // The reset of `cpu` wiped the window pointers, so they are set again.
    close_ems_windows();
    mem_reset_map();
}

void mem_free_extended() {
    std::free(cpu.extended_memory);
    cpu.extended_memory = nullptr;
    cpu.extended_size = 0;
    // Windows may still point into the block just freed.
    close_ems_windows();
}

void mem_set_extended_size(uint32_t bytes) {
    // An unchanged size keeps the block and its contents, and just the windows are closed.
    if (bytes != cpu.extended_size) {
        mem_free_extended();
        // Zeroed, so that nothing of the host's heap reaches the guest or a state file.
        if (bytes > 0) cpu.extended_memory = static_cast<uint8_t*>(std::calloc(bytes, 1));
        // The size stays 0 if the allocation failed, so the guest then finds no extended memory.
        if (cpu.extended_memory) cpu.extended_size = bytes;
    }
    close_ems_windows();
}

void mem_map_ems_page(uint32_t window, uint32_t linear) {
    window %= cpu.ems_window.size();
    if (linear < address::high_memory_end) {
        cpu.ems_window[window] = &guest_memory[linear];
    } else {
        const std::span<uint8_t> page = extended_from(linear);
        // A page is mapped only if it fits whole before the end of extended memory. Otherwise the
        // window falls back on its own memory.
        cpu.ems_window[window] = page.size() >= address::ems_page_size ? page.data() : own_ems_page(window);
    }
}

// Gives a pointer to the byte at `linear`, how many bytes of the same piece lie before it, and how
// many there are from it to the end. The result is empty where memory has no plain storage.
PlainMemory mem_plain_around(uint32_t linear) {
    if (linear < address::direct_read_limit) {
        return {&guest_memory[linear], linear, address::direct_read_limit - linear};
    }
    if (const std::span<uint8_t> extended = extended_from(linear); !extended.empty()) {
        return {extended.data(), linear - address::high_memory_end, static_cast<uint32_t>(extended.size())};
    }
    const Locator source = linear < address::high_memory_end ? memory_map[linear].source : nullptr;
    if (!source) return {};
    // A mapped source is relied on only within one page, so the counts stop at the page's edges.
    const uint32_t in_page = linear % address::ems_page_size;
    return {&source(linear), in_page, address::ems_page_size - in_page};
}

uint8_t mem_read8(uint32_t linear) {
    if (linear < address::direct_read_limit) return guest_memory[linear];
    if (linear < address::high_memory_end) return memory_map[linear].read8(linear);
    const std::span<uint8_t> extended = extended_from(linear);
    // Reads where there is no memory give FFh, and writes there are dropped by `mem_write8`.
    return extended.empty() ? 0xFF : extended[0];
}

void mem_write8(uint32_t linear, uint8_t value) {
    if (linear < address::direct_write_limit) {
        guest_memory[linear] = value;
    } else if (linear < address::high_memory_end) {
        memory_map[linear].write8(linear, value);
    } else if (const std::span<uint8_t> extended = extended_from(linear); !extended.empty()) {
        extended[0] = value;
    }
}

uint16_t mem_read16(uint32_t linear) {
    // The limit is one lower than for bytes, because the second byte must lie below it too.
    if (linear < address::direct_read_limit - 1) return load_le<uint16_t>(&guest_memory[linear]);
    return word_is_in_one_area(linear) ? memory_map[linear].read16(linear) : read_as_two_bytes(linear);
}

void mem_write16(uint32_t linear, uint16_t value) {
    if (linear < address::direct_write_limit - 1) return store_le<uint16_t>(&guest_memory[linear], value);
    return word_is_in_one_area(linear) ? memory_map[linear].write16(linear, value) : write_as_two_bytes(linear, value);
}

void mem_read_block_linear(uint32_t linear, std::span<uint8_t> buffer) {
    const std::span<uint8_t> direct = direct_from(linear, address::direct_read_limit);
    const size_t copied = std::min(direct.size(), buffer.size());
    std::copy_n(direct.begin(), copied, buffer.begin());
    // Goes on where the direct copy stopped, so a block that starts in plain memory may run on
    // into mapped areas.
    for (size_t i = copied; i < buffer.size(); ++i) buffer[i] = mem_read8(linear + i);
}

void mem_write_block_linear(uint32_t linear, std::span<const uint8_t> bytes) {
    const std::span<uint8_t> direct = direct_from(linear, address::direct_write_limit);
    const size_t copied = std::min(direct.size(), bytes.size());
    // The direct copy ends at the write limit, so bytes beyond it still reach the handlers of
    // their areas.
    std::copy_n(bytes.begin(), copied, direct.begin());
    for (size_t i = copied; i < bytes.size(); ++i) mem_write8(linear + i, bytes[i]);
}

void mem_read_block_seg(uint16_t segment, uint16_t offset, std::span<uint8_t> buffer) {
    for_each_segment_piece(segment, offset, buffer, mem_read_block_linear);
}

void mem_write_block_seg(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) {
    for_each_segment_piece(segment, offset, bytes, mem_write_block_linear);
}

}  // namespace ovx
