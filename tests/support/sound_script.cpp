/*
 * Makes lists of port accesses and the guest programs that run them. A list, drawn from a seed or
 * written by hand, is appended to a prebuilt guest program at four bytes a step. The generator's
 * numbers are used directly, without a standard distribution, so a seed gives the same list
 * whatever the standard library.
 */
#include "support/sound_script.h"

#include <random>

#include "common/bytes.h"
#include "support/guest_program.h"

namespace ovx {

Bytes port_script(std::span<const PortStep> steps) {
    constexpr uint8_t go_to = 2;
    Bytes program = guest_program("port_script");
    for (const PortStep& step : steps) {
        program.insert(program.end(), {low_byte(step.port), high_byte(step.port), step.value, step.action});
    }
    // An action beyond those of PortStep closes the list and sends the guest back to its start.
    program.insert(program.end(), {0, 0, 0, go_to});
    return program;
}

std::vector<PortStep> random_sound_script(uint32_t seed, size_t length) {
    constexpr struct {
        uint16_t address, data;
        uint32_t registers;
    } banks[] = {{0x188, 0x18A, 0xB8}, {0x188, 0x18A, 0x2A},  {0x18C, 0x18E, 0xB8},  {0x18C, 0x18E, 0x12},
                 {0x088, 0x08A, 0xB8}, {0x588, 0x58A, 0x100}, {0x58C, 0x58E, 0x100}, {0x0D8, 0x0DA, 0x11},
                 {0x0D9, 0x0DB, 0x11}, {0xF44, 0xF45, 0x0B}};
    constexpr uint16_t ports[] = {0xA460, 0xA466, 0xA468, 0xA46A, 0xA46C, 0x08C, 0x0DC, 0x0DE,
                                  0xF40,  0xF46,  0xF47,  0x007,  0x015,  0x040, 0x073, 0xE0D0};

    std::mt19937 random(seed);
    const auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
    std::vector<PortStep> steps;
    const auto access = [&](uint16_t port) {
        // Braces evaluate from left to right, which fixes the order of the two draws. About one
        // access in five is a read.
        steps.push_back({port, low_byte(random()), random() % 5 ? PortStep::write : PortStep::read});
    };

    // The length is a minimum, since rounds are not cut short: one adds 3 steps, or 3 + 2 + 24 +
    // 10 = 39 about once in sixteen.
    while (steps.size() < length) {
        const auto bank = pick(banks);
        steps.push_back({bank.address, low_byte(random() % bank.registers)});
        access(bank.data);
        access(pick(ports));
        if (random() % 16) continue;

        // The beeper's gate and mode, and enough data to play for a while.
        steps.push_back({0x37, low_byte(6 + random() % 2)});
        steps.push_back({0x77, low_byte(0x50 | (random() & 0x06))});
        for (int i = 0; i < 24; ++i) access(0xA46C);

        // MIDI in UART mode: a reset by exclusive message, and a note.
        steps.push_back({0xE0D2, 0x3F});
        for (const uint8_t byte : {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 69, 127}) steps.push_back({0xE0D0, byte});
    }
    return steps;
}

}  // namespace ovx
