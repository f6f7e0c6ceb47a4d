/*
 * Carries out the EGC's reads and writes, which act on a word of four planes at once. A read fills
 * the latch and, depending on the operation register, the pattern and the shifter; a write then
 * combines the shifter's output, the old contents and a pattern or colour, and stores the result
 * under a mask. The state in `egc` therefore links one access to the next, and the order of
 * accesses matters. Port writes change the registers, and those for shift and length start a new
 * block.
 */
#include "machine/devices/egc.h"

#include <utility>

#include "common/bytes.h"
#include "cpu/state.h"
#include "machine/devices/display.h"
#include "machine/devices/egc_shifter.h"
#include "machine/devices/vram.h"
#include "machine/ioport.h"

namespace ovx {
namespace {

// ---- Registers

constexpr uint16_t port_count = 16;

// In the order of the ports, two to a register, as write_register() derives the value from the
// port number.
enum class EgcRegister : uint8_t { access, select, operation, foreground, mask, background, shift, length };

constexpr PlaneWords expand_colour(uint16_t colour) {
    PlaneWords words{};
    // Bit n of the colour fills plane n: colour 5 gives FFFFh, 0, FFFFh, 0.
    for (uint32_t plane = 0; plane < 4; ++plane) words[plane] = colour >> plane & 1 ? 0xFFFF : 0;
    return words;
}

void restart_block() {
    egc_shift_setup();
    // A new block starts with no bit held back.
    egc.output_mask = 0xFFFF;
}

// Replaces the given bits of the register at a port.
void write_register(uint16_t port, uint16_t value, uint16_t lanes) {
    // The registers can be written only while VRAM access is in EGC mode; otherwise the write is
    // lost.
    if (!(vram_access_mode.bits & vram_mode::egc)) return;

    // Returns the whole merged word, so that a colour is expanded correctly even after a write to
    // just one of its bytes.
    const auto store = [=](uint16_t& word) { return word = static_cast<uint16_t>((word & ~lanes) | (value & lanes)); };
    EgcRegisters& r = egc.registers;
    switch (static_cast<EgcRegister>(port % port_count / 2)) {
        case EgcRegister::access: store(r.access); break;
        case EgcRegister::select: store(r.select); break;
        case EgcRegister::operation: store(r.operation); break;
        case EgcRegister::foreground: egc.foreground = expand_colour(store(r.foreground)); break;
        case EgcRegister::mask:
            // While a colour is selected, the mask register ignores writes and keeps its value.
            if (!(r.select & egc_select::colour_bits)) store(r.mask);
            break;
        case EgcRegister::background: egc.background = expand_colour(store(r.background)); break;
        case EgcRegister::shift:
            store(r.shift);
            restart_block();
            break;
        case EgcRegister::length:
            store(r.length);
            restart_block();
            break;
    }
}

void egc_out_register(uint16_t port, uint8_t value) {
    // The byte is put in both halves and the lane picks one, so an odd port changes only the high
    // byte.
    write_register(port, make_word(value, value), byte_lane(port & 1));
}

// ---- Raster operations

// A truth table over the inputs, the first of which counts most. Inputs that make no difference drop out at compile
// time, so each code gets a routine no longer than it needs.
template <uint32_t table, class... Rest>
constexpr PlaneBits evaluate(PlaneBits first, Rest... rest) {
    // The upper half of the table holds the results for a set first input, the lower half those
    // for a clear one. F0h over three inputs splits into 0Fh and 0; these reduce to all ones and
    // all zeros, which leaves the source alone.
    constexpr uint32_t half = 1U << sizeof...(rest);
    constexpr uint32_t when_set = table >> half, when_clear = table & ((1U << half) - 1);
    if constexpr (sizeof...(rest) == 0) {
        return (when_set ? first : 0) | (when_clear ? ~first : 0);
    } else if constexpr (when_set == when_clear) {
        return evaluate<when_set>(rest...);
    } else {
        return (first & evaluate<when_set>(rest...)) | (~first & evaluate<when_clear>(rest...));
    }
}

using RasterOperation = PlaneBits (*)(PlaneBits source, PlaneBits destination, PlaneBits pattern);

// Where each result bit for a set pattern bit equals its neighbour for a clear one, the pattern makes no difference.
constexpr bool uses_pattern(uint32_t code) { return ((code >> 1 ^ code) & 0x55) != 0; }

// One routine is made for each of the 256 codes, so a write picks its operation with one lookup
// and no branching on the code.
constexpr auto raster_operations = []<uint32_t... codes>(std::integer_sequence<uint32_t, codes...>) {
    return std::array<RasterOperation, sizeof...(codes)>{evaluate<codes, PlaneBits, PlaneBits>...};
}
(std::make_integer_sequence<uint32_t, 256>{});

// ---- Video memory

// A byte or word access. Both work on the whole word around the address; a byte keeps to its half of it.
template <class Word>
class Access {
public:
    explicit Access(uint32_t linear)
        : half_(is_word ? 0 : linear & 1),
          blue_(vram_plane(display.access_bank, 0) + (linear & (address::plane_size - 2))) {}

    uint16_t lanes() const { return is_word ? 0xFFFF : byte_lane(half_); }
    Word part_of(uint16_t word) const { return static_cast<Word>(word >> 8 * half_); }
    // A byte is doubled so that the value is there whichever half it is meant for.
    static PlaneBits spread(Word value) { return in_all_planes(is_word ? value : make_word(value, value)); }

    PlaneBits load() const {
        const auto plane = [this](uint32_t index) {
            // Plane n takes bits 16n to 16n + 15, so one operation on PlaneBits works on the four
            // planes together.
            return PlaneBits{load_aligned_le<uint16_t>(word(index))} << 16 * index;
        };
        return plane(0) | plane(1) | plane(2) | plane(3);
    }

    void store(PlaneBits bits) const {
        // A set bit protects its plane: with 000Eh only plane 0 is written.
        const uint32_t left_out = egc.registers.access;
#pragma GCC unroll 4
        for (uint32_t plane = 0; plane < 4; ++plane) {
            if (left_out >> plane & 1) continue;
            store_aligned_le<uint16_t>(word(plane), static_cast<uint16_t>(bits >> 16 * plane));
        }
    }

    void copy_to(PlaneWords& words, PlaneBits bits) const {
        // After a byte access, the other half of the words keeps what an earlier access left
        // there.
        words = words_of(merge_planes(bits_of(words), bits, lanes()));
    }

    void shift_in(PlaneBits bits) const {
        if constexpr (!is_word) {
            egc_shift_in_byte(bits, half_);
        } else {
            egc_shift_in_word(bits);
        }
    }

private:
    static constexpr bool is_word = sizeof(Word) == 2;

    uint8_t* word(uint32_t plane) const { return blue_ + vram_plane_distance(plane); }

    uint32_t half_;
    uint8_t* blue_;
};

bool loads_pattern(uint16_t when) { return (egc.registers.operation & egc_operation::load_bits) == when; }

// Null when the select register names neither colour.
const PlaneWords* selected_colour() {
    switch (egc.registers.select & egc_select::colour_bits) {
        case egc_select::foreground: return &egc.foreground;
        case egc_select::background: return &egc.background;
        default: return nullptr;
    }
}

PlaneBits raster_pattern() {
    // A selected colour takes precedence over both the shifter's output and the loaded pattern.
    if (const PlaneWords* colour = selected_colour()) return bits_of(*colour);
    return bits_of(loads_pattern(egc_operation::load_on_read) ? egc.output.source : egc.pattern);
}

template <class Word>
Word read(uint32_t linear) {
    const Access<Word> access(linear);
    const uint16_t operation = egc.registers.operation;
    const PlaneBits planes = access.load();

    // The latch is filled before the result is chosen, because the result may come from it.
    access.copy_to(egc.latch, planes);
    if (loads_pattern(egc_operation::load_on_read)) access.copy_to(egc.pattern, planes);
    // When VRAM is the source, it is the read that feeds the shifter, and a later write uses what
    // came out. With the CPU as source, this is left to take_source().
    if (!(operation & egc_operation::cpu_source)) access.shift_in(planes);

    if (operation & egc_operation::plain_read) {
        // A plain read returns the memory at the guest's own address, after the latch, pattern and
        // shifter have been updated as usual.
        return load_aligned_le<Word>(&guest_memory[linear + display.access_bank * address::second_bank]);
    }
    const PlaneWords& words = operation & egc_operation::cpu_source ? egc.latch : egc.output.source;
    // Otherwise the guest sees one plane, the one the registers name, even though four were read.
    return access.part_of(words[egc.registers.read_plane()]);
}

// The source for a write, which may touch only the bits that belong to the block.
template <class Word>
[[gnu::always_inline]] inline PlaneBits take_source(const Access<Word>& access, Word value) {
    if (egc.registers.operation & egc_operation::cpu_source) access.shift_in(access.spread(value));
    // This comes after the shift, so that it uses the block mask as it stands for this access.
    egc.write_mask &= egc.output_mask;
    return bits_of(egc.output.source);
}

template <class Word>
PlaneBits data_to_write(const Access<Word>& access, Word value, PlaneBits destination) {
    const uint16_t operation = egc.registers.operation;
    switch (operation & egc_operation::write_bits) {
        case egc_operation::write_raster: {
            const uint32_t code = operation & egc_operation::raster_code;
            // The source must be taken before the pattern, since raster_pattern() may return
            // `egc.output.source`, which the shift has just updated.
            const PlaneBits source = take_source(access, value);
            return raster_operations[code](source, destination, uses_pattern(code) ? raster_pattern() : 0);
        }
        case egc_operation::write_pattern:
            // A plain colour fill bypasses the shifter, so only the mask register limits it, not
            // the block.
            if (const PlaneWords* colour = selected_colour()) return bits_of(*colour);
            return take_source(access, value);
        // The remaining modes write the CPU's value to the planes unchanged, without shifter or
        // block mask.
        default: return access.spread(value);
    }
}

template <class Word>
void write(uint32_t linear, Word value) {
    vram_mark_graphics<Word>(display.access_bank, linear % address::plane_size);
    const Access<Word> access(linear);
    const PlaneBits destination = access.load();
    // The pattern is loaded from the contents before the write.
    if (loads_pattern(egc_operation::load_on_write)) access.copy_to(egc.pattern, destination);

    // The mask starts from the register on each write, because take_source() may narrow it for
    // this access.
    egc.write_mask = egc.registers.mask;
    const PlaneBits data = data_to_write(access, value, destination);
    // Bits outside the mask are written back as they were. With mask 0FF0h, a byte at an even
    // address changes only 0FF0h & 00FFh = 00F0h.
    access.store(merge_planes(destination, data, egc.write_mask & access.lanes()));
}

// A word at an odd address is two bytes, taken in the direction of the transfer. It is rare, and kept out of line.
std::array<uint32_t, 2> byte_order() { return egc.registers.descends() ? std::array{1U, 0U} : std::array{0U, 1U}; }

[[gnu::noinline]] uint16_t read_odd_word(uint32_t linear) {
    uint16_t word = 0;
    // The order decides which byte reaches the shifter first; the place in the word still follows
    // from the address.
    for (const uint32_t half : byte_order()) word |= egc_read_byte(linear + half) << 8 * half;
    return word;
}

[[gnu::noinline]] void write_odd_word(uint32_t linear, uint16_t value) {
    for (const uint32_t half : byte_order()) egc_write_byte(linear + half, low_byte(value >> 8 * half));
}

// Only the egc_mem_ functions charge this, so a word at an odd address pays one wait although it
// takes two accesses.
void charge_wait() { cpu.remaining_clocks -= cpu.grcg_wait; }

}  // namespace

void egc_reset() {
    egc = {};
    // The low four bits are clear, so after a reset no plane is left out.
    egc.registers.access = 0xFFF0;
    egc.registers.select = 0x00FF;
    egc.registers.mask = 0xFFFF;
    egc.registers.length = 15;
    // This comes last, once the registers hold their values, just as writes to shift and length
    // store first and then restart.
    restart_block();
}

void egc_bind() {
    for (uint16_t i = 0; i < port_count; ++i) ioport_attach_out(egc_first_port + i, egc_out_register);
}

// A word replaces both bytes of the register in one go, so shift and length restart the block once
// instead of twice.
void egc_out_register_word(uint16_t port, uint16_t value) { write_register(port, value, 0xFFFF); }

uint8_t egc_read_byte(uint32_t linear) { return read<uint8_t>(linear); }
uint16_t egc_read_word(uint32_t linear) { return read<uint16_t>(linear); }
void egc_write_byte(uint32_t linear, uint8_t value) { write(linear, value); }
void egc_write_word(uint32_t linear, uint16_t value) { write(linear, value); }

uint8_t egc_mem_read_byte(uint32_t linear) {
    charge_wait();
    return egc_read_byte(linear);
}

uint16_t egc_mem_read_word(uint32_t linear) {
    charge_wait();
    return linear & 1 ? read_odd_word(linear) : egc_read_word(linear);
}

void egc_mem_write_byte(uint32_t linear, uint8_t value) {
    charge_wait();
    egc_write_byte(linear, value);
}

void egc_mem_write_word(uint32_t linear, uint16_t value) {
    charge_wait();
    return linear & 1 ? write_odd_word(linear, value) : egc_write_word(linear, value);
}

}  // namespace ovx
