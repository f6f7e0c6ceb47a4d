// One uPD7220 as its ports show it. gdc.cpp puts two of them on the board.
#pragma once

#include <cstdint>

#include "machine/devices/gdc.h"

namespace ovx {

void gdc_write_parameter(Gdc which, uint8_t value);
void gdc_write_command(Gdc which, uint8_t value);
uint8_t gdc_read_status(Gdc which);
uint8_t gdc_read_data(Gdc which);

}  // namespace ovx
