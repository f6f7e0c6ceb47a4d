// A guest that runs any bytes as code, from anywhere, in real mode, in protected mode and after LOADALL.
//
// The input is a configuration and then legs of one frame each: a mode, the registers, and the code.
#include <vector>

#include "cpu/cpu.h"
#include "support/headless/booted_machine.h"
#include "support/headless/hostile_machine.h"

namespace ovx {
namespace {

constexpr uint16_t handlers = 0x0F00, descriptor_table = 0x0A00, loadall_image = 0x0800;

enum Mode : uint8_t { real, protected_mode, loadall, modes };

// Where something ends or begins.
uint32_t choose_base(FuzzInput& input) {
    constexpr uint32_t bases[] = {0x020000, 0x020000, 0x030000, 0x000000, 0x090000, 0x09FFF0, 0x0A0000, 0x0A3FF0,
                                  0x0A8000, 0x0B8000, 0x0C0000, 0x0C3FF0, 0x0CFFF0, 0x0E0000, 0x0F0000, 0x0FD800,
                                  0x0FFFF0, 0x100000, 0x10FFF0, 0x110000, 0x1F0000, 0x1FFFF0, 0xFFFFF0};
    const uint32_t base = input.pick(bases);
    return base + input.byte() % 16;
}

uint16_t choose_word(FuzzInput& input) {
    const uint16_t word = input.word();
    switch (input.byte() % 6) {
        case 1: return low_byte(word);  // also a port
        case 2: return 0xFFFF - word % 32;
        case 3: return 0x7FF0 + word % 32;
        case 4: return 0x3FF0 + word % 32;
        default: return word;
    }
}

// Faults and a quick timer push the guest on, for as long as it leaves them alone.
void keep_it_going() {
    static const Bytes keep_going = guest_program("keep_going");
    poke(address::linear(handlers, 0), keep_going);
    for (const int vector : {0, 1, 3, 4, 5, 6, 8}) poke(4 * vector, words({0x10, handlers}));

    constexpr std::pair<uint16_t, uint8_t> writes[] = {{0x77, 0x34}, {0x71, 0x00}, {0x71, 0x01}, {0x02, 0x7C}};
    for (const auto& [port, value] : writes) ioport_out8(port, value);
}

struct Start {
    std::array<uint32_t, 4> base;
    std::array<uint16_t, 8> regs;
    uint16_t ip, flags;
};

// Each of these returns code that sets the segments and jumps to the start, and leaves the other registers alone.
Bytes load_segments_and_jump(const std::array<uint16_t, 4>& selectors, uint16_t ip) {
    Bytes code;
    for (const Segment segment : {ES, DS, SS}) {
        code.push_back(0x68);  // PUSH, POP
        for (const uint8_t byte : words({selectors[segment]}, {low_byte(0x07 + 8 * segment)})) code.push_back(byte);
    }
    code.push_back(0xEA);
    for (const uint8_t byte : words({ip, selectors[CS]})) code.push_back(byte);
    return code;
}

Bytes enter_real_mode(Start& start) {
    std::array<uint16_t, 4> selectors{};
    for (const Segment segment : {ES, CS, SS, DS}) {
        selectors[segment] = static_cast<uint16_t>(start.base[segment] >> 4);
        start.base[segment] = address::linear(selectors[segment], 0);
    }
    cpu.msw = 0;
    return load_segments_and_jump(selectors, start.ip);
}

Bytes descriptor(uint32_t base) { return words({0xFFFF, static_cast<int>(base), static_cast<int>(base >> 16), 0}); }

Bytes enter_protected_mode(const Start& start) {
    for (const Segment segment : {ES, CS, SS, DS}) {
        poke(descriptor_table + 8 * segment, descriptor(start.base[segment]));
    }
    cpu.gdtr = {.limit = 0xFFFF, .base_low = descriptor_table, .base_high = 0};
    cpu.msw = 1;
    return load_segments_and_jump({8 * ES, 8 * CS, 8 * SS, 8 * DS}, start.ip);
}

Bytes enter_by_loadall(const Start& start, uint16_t seed) {
    poke(loadall_image, noise(seed, 0x66));
    poke(loadall_image + 0x18, words({start.flags, start.ip}));
    for (const Segment segment : {ES, CS, SS, DS}) {
        const uint32_t base = start.base[segment];
        poke(loadall_image + 0x36 + 6 * segment, words({static_cast<int>(base), static_cast<int>(base >> 16)}));
    }
    for (size_t reg = AX; reg <= DI; ++reg) poke(loadall_image + 0x34 - 2 * reg, words({start.regs[reg]}));
    return {0x0F, 0x05};
}

// Noise without the instructions that would soon bring it to a standstill.
Bytes lively_noise(uint16_t seed) {
    Bytes code = noise(seed, 0x800);
    for (uint8_t& byte : code) {
        const bool halts = byte == 0xF4 || byte == 0xFA;
        const bool leaves = byte == 0x9A || byte == 0xEA || (byte & 0xF6) == 0xC2 || byte == 0xCF || byte == 0x9D;
        if (halts || (leaves && seed % 4)) byte = 0x0F;
    }
    return code;
}

void run_leg(HostileMachine& machine, FuzzInput& input) {
    const uint8_t mode = input.byte();
    const uint16_t seed = input.word();
    Start start{};
    for (uint32_t& base : start.base) base = choose_base(input);
    for (uint16_t& value : start.regs) value = choose_word(input);
    start.ip = choose_word(input);
    start.flags = (input.word() & 0x0DFF) | flag::interrupt;

    keep_it_going();
    if (mode & 0x80) ioport_out8(0xF2, 0);  // A20
    const Bytes entry = mode % modes == real             ? enter_real_mode(start)
                        : mode % modes == protected_mode ? enter_protected_mode(start)
                                                         : enter_by_loadall(start, seed);

    // The waits of the writes are not the guest's to pay.
    const int32_t clocks = cpu.remaining_clocks;
    Bytes code = lively_noise(seed);
    std::ranges::copy(input.take(input.byte()), code.begin());
    for (uint16_t offset = start.ip; const uint8_t byte : code) mem_write8(start.base[CS] + offset++, byte);
    cpu.remaining_clocks = clocks;

    machine.load(entry);
    cpu.regs = start.regs;
    cpu.flags = start.flags;
    machine.run_frame();
}

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    constexpr size_t leg_head = 3 + 4 * 2 + 9 * 3 + 2;
    std::vector<Bytes> seeds;
    for (uint8_t i = 0; i < 30; ++i) {
        Bytes seed = HostileMachine::configuration(i, i, i / 3);
        for (uint32_t leg = 0; leg < 6; ++leg) {
            for (const uint8_t byte : noise(6 * i + leg, leg_head)) seed.push_back(byte);
            seed.insert(seed.end(), {4, 0xFC, 0xF3, 0xA5, 0xEE});  // CLD; REP MOVSW; OUT DX,AL
        }
        seeds.push_back(seed);
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    FuzzInput input(bytes);
    HostileMachine machine(input);
    while (!input.empty() && machine.has_frames_left()) run_leg(machine, input);
    machine.save_and_load();
}

}  // namespace ovx
