// The board's devices, in the orders in which they reset and bind.
#pragma once

namespace ovx {

void ioport_reset_devices();

// Attaches every device's ports to the table that ioport_create has just made.
void ioport_bind_devices();

// The MIDI interface comes after the board's own devices.
void mpu98_reset_list();
void mpu98_bind_list();

}  // namespace ovx
