// What the board needs from the units plugged into it. disk/, sound/, screen/ and bios/ define these.
#pragma once

#include <cstdint>

namespace ovx {

// ---- Screen

// ---- Floppy drives

// ---- Beeper

// ---- Sound boards

// ---- Host drive

}  // namespace ovx
