// The programs that tests run on the machine.
#pragma once

#include <string>

#include "support/bytes.h"

namespace ovx {

// tests/guest/<name>.asm, as the build assembled it.
Bytes guest_program(const std::string& name);

}  // namespace ovx
