// The printer port: data at 40h, and at 42h a status byte that mostly tells how the machine is built.
#pragma once

#include <cstdint>

namespace ovx {

namespace printer_port {
inline constexpr uint16_t data = 0x40;
inline constexpr uint16_t status = 0x42;
}  // namespace printer_port

namespace printer_status {
inline constexpr uint8_t v30 = 0x02;
inline constexpr uint8_t ready = 0x04;
inline constexpr uint8_t dip_1_8 = 0x08;
inline constexpr uint8_t dip_1_3 = 0x10;
inline constexpr uint8_t family_8mhz = 0x20;
inline constexpr uint8_t model_type = 0x80;
}  // namespace printer_status

// Releases the device; the next byte printed gets a new one.
void printer_reset();
void printer_bind();

}  // namespace ovx
