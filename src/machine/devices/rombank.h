// The ports that choose what the CPU finds at E8000h-FFFFFh. NEC's models switch between two ROM banks at 43Dh;
// the EPSON model has RAM for its second bank (43Dh, 43Fh) and can copy the ROM into it (C07h).
#pragma once

#include <cstdint>

namespace ovx {

namespace rombank_port {
inline constexpr uint16_t select = 0x43D;
inline constexpr uint16_t enable = 0x43F;
inline constexpr uint16_t shutdown_code = 0xC03;
inline constexpr uint16_t copy = 0xC07;
}  // namespace rombank_port

// Written to port 43Dh.
namespace rombank_select {
inline constexpr uint8_t rom = 0x00, ram = 0x02;  // only on the EPSON model
inline constexpr uint8_t second = 0x10, first = 0x12;
}  // namespace rombank_select

// Only kept.
struct NecIoState {
    uint8_t port_439;
};
static_assert(sizeof(NecIoState) == 1);

// What the EPSON model reads at C03h: the mode that the CPU was in when it reset itself.
namespace shutdown_code {
inline constexpr uint8_t protected_mode = 'P';
inline constexpr uint8_t real_mode = 'R';
}  // namespace shutdown_code

struct RomBankState {
    uint8_t shutdown_code;
    uint8_t flags;  // these survive a reset
};
static_assert(sizeof(RomBankState) == 2);

inline bool is_valid(const NecIoState&) { return true; }
inline bool is_valid(const RomBankState&) { return true; }

inline NecIoState necio;
inline RomBankState rombank;

void necio_reset();
void necio_bind();

void rombank_init();
void rombank_reset();
void rombank_bind();

// After a state load. The file lacks the EPSON model's backup, which never holds anything but a copy of the ROM.
void rombank_resume();

}  // namespace ovx
