// Guests that go through a list of port accesses again and again; see tests/guest/port_script.asm.
#pragma once

#include <span>
#include <vector>

#include "support/bytes.h"

namespace ovx {

struct PortStep {
    enum Action : uint8_t { write, read };

    uint16_t port;
    uint8_t value;
    Action action = write;
};

Bytes port_script(std::span<const PortStep> steps);

// Random values for the ports and registers of every source of sound, with reads in between.
std::vector<PortStep> random_sound_script(uint32_t seed, size_t length);

}  // namespace ovx
