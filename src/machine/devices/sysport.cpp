/*
 * Each byte written goes into a ring of 16, and after each one the end of the ring is compared
 * with the command texts. A match runs the command's function, which may store a reply through
 * sysport_set_reply. The guest then fetches the reply one byte per read, until a zero tells it
 * that there is no more.
 */
#include "machine/devices/sysport.h"

#include <cstdio>
#include <string_view>

#include "common/sjis.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/ioport.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

struct Command {
    std::string_view text;
    // Gets its own table entry, so that sysport_reply can serve several commands with different
    // fixed texts.
    void (*run)(const Command& command);
    const char* reply = "";
};

void reply_with_number(unsigned number, const char* unit) {
    decltype(sysport.reply) text;
    std::snprintf(text.data(), text.size(), "%u%s", number, unit);
    sysport_set_reply(text.data());
}

void sysport_reply(const Command& command) { sysport_set_reply(command.reply); }
void sysport_cmd_poweroff(const Command&) { winmain_request_quit(); }
// Only raises a flag. The last reply and the reading position stay as they were.
void sysport_cmd_hardwarereset(const Command&) { reset_requested = true; }
void sysport_cmd_cpu(const Command&) { sysport_set_reply(cpu.type & cpu_type::v30 ? "V30" : "80286"); }
// Rounds to the nearest megahertz: 9830400 gives 10330400 / 1000000, so the reply is "10MHz".
void sysport_cmd_clock(const Command&) { reply_with_number((config.cpu_clock + 500000) / 1000000, "MHz"); }
void sysport_cmd_multiple(const Command&) { reply_with_number(config.multiple, ""); }

// No command's text may be the ending of another's.
constexpr Command commands[] = {
    {"OVX", sysport_reply, "OVX"},
    {"ver", sysport_reply, "C"},
    {"poweroff", sysport_cmd_poweroff},
    {"credit", sysport_reply, ""},
    {"cpu", sysport_cmd_cpu},
    {"clock", sysport_cmd_clock},
    {"multiple", sysport_cmd_multiple},
    {"hardwarereset", sysport_cmd_hardwarereset},
    {"check_hostdrv", sysport_reply, "0.74"},
    {"open_hostdrv", [](const Command&) { hostdrv_cmd_open(); }},
    {"close_hostdrv", [](const Command&) { hostdrv_cmd_close(); }},
    {"intr_hostdrv", [](const Command&) { hostdrv_cmd_intr(); }},
};

// Whether the last bytes written spell the text.
bool sysport_match_command(std::string_view text) {
    // The subtraction may wrap below zero, which is harmless as the ring's size of 16 is a power
    // of two: with ring_index 2 and a text of 7 letters the comparison starts at slot 11. A text
    // must not be longer than the ring.
    size_t index = sysport.ring_index - text.size();
    for (const char letter : text) {
        if (sysport.ring[index++ % sysport.ring.size()] != static_cast<uint8_t>(letter)) return false;
    }
    return true;
}

void sysport_out_command(uint16_t, uint8_t value) {
    sysport.ring[sysport.ring_index] = value;
    // Must advance before the comparison, which expects ring_index to be one past the newest byte.
    sysport.ring_index = (sysport.ring_index + 1) % sysport.ring.size();
    for (const Command& command : commands) {
        if (sysport_match_command(command.text)) return command.run(command);
    }
}

uint8_t sysport_in_reply(uint16_t) {
    const auto byte = static_cast<uint8_t>(sysport.reply[sysport.reply_index]);
    // The index stays on the terminator, so further reads keep giving 0 until a new reply is set.
    if (byte != 0) sysport.reply_index = (sysport.reply_index + 1) % sysport.reply.size();
    return byte;
}

}  // namespace

void sysport_reset() { sysport = {}; }

void sysport_bind() {
    ioport_attach_out(sysport_port, sysport_out_command);
    ioport_attach_in(sysport_port, sysport_in_reply);
}

void sysport_set_reply(const char* text) {
    sjis_copy(sysport.reply, text);
    sysport.reply_index = 0;
}

}  // namespace ovx
