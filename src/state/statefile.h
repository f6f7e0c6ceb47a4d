// Saves the whole machine to a file and brings it back; between frames only. Disk images are referred to, not saved.
//
// Each returns a `state_result` word.
#pragma once

#include <span>

#include "state/format.h"

namespace ovx {

int statefile_save(const char* path);

// Changes nothing. Each image that was changed or has gone since the save adds a line to `conflicts`.
int statefile_check(const char* path, std::span<char> conflicts);

// A failure can leave a machine that is partly loaded. It is safe to run, but only a reset makes sense of it.
int statefile_load(const char* path);

}  // namespace ovx
