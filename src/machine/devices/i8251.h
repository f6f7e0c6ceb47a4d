// The registers of an i8251 serial chip. The board has two: one for the keyboard, and the RS-232C interface.
#pragma once

#include <cstdint>

namespace ovx {

namespace i8251_status {
inline constexpr uint8_t byte_waiting = 0x02;
inline constexpr uint8_t transmitter_idle = 0x05;
inline constexpr uint8_t overrun = 0x10;
inline constexpr uint8_t errors = 0x38;
inline constexpr uint8_t data_set_ready = 0x80;
}  // namespace i8251_status

namespace i8251_command {
inline constexpr uint8_t transmit = 0x01;
inline constexpr uint8_t receive = 0x04;
inline constexpr uint8_t send_break = 0x08;
inline constexpr uint8_t clear_errors = 0x10;
inline constexpr uint8_t internal_reset = 0x40;
}  // namespace i8251_command

}  // namespace ovx
