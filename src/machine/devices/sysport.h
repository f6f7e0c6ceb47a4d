// Port 7EFh, the emulator's own channel to guest software: a program writes a command's text and reads the reply's.
//
// Commands have no terminator. One runs as soon as the last bytes written spell it.
#pragma once

#include <array>
#include <cstdint>

namespace ovx {

inline constexpr uint16_t sysport_port = 0x7EF;

struct SysPortState {
    std::array<uint8_t, 16> ring;  // the last bytes written
    std::array<char, 16> reply;
    uint32_t ring_index;
    uint32_t reply_index;
    std::array<uint32_t, 2> reserved;
};
static_assert(sizeof(SysPortState) == 48);

inline bool is_valid(const SysPortState& s) {
    return s.ring_index < s.ring.size() && s.reply_index < s.reply.size() && s.reply.back() == '\0';
}

inline SysPortState sysport;

void sysport_reset();
void sysport_bind();

// Keeps the first 15 bytes.
void sysport_set_reply(const char* text);

}  // namespace ovx
