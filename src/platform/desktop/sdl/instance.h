// One program runs per folder. The claim is a socket that is named after the folder and lives in the kernel, so it
// leaves no file behind and ends with the process, however that ends.
#pragma once

#include <string>

namespace ovx {

void instance_set_folder(const std::string& folder);

// False when another process has the folder.
bool instance_claim();
void instance_release();

// From the process that came second to the one that has the folder.
void instance_knock();
bool instance_was_knocked();

}  // namespace ovx
