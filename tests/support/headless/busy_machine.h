// A machine that runs tests/guest/busy.asm from a floppy, and what two such machines can be compared by.
#pragma once

#include <string>

#include "support/headless/test_machine.h"

namespace ovx {

// Writes "busy.d88" into the machine's folder, puts it into the first drive and boots from it.
// Returns whether the guest is at work.
bool boot_busy_guest(TestMachine& machine);

// Hashes of the registers, of all the memory that the guest can reach, and of the picture, as one line of text.
std::string machine_fingerprint();

}  // namespace ovx
