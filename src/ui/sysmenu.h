// The program's menu and what its commands do.
#pragma once

#include <cstdint>

#include "ui/geometry.h"

namespace ovx {

// 0 on success.
int sysmenu_create();
void sysmenu_destroy();

void sysmenu_open(Point pen);

// Runs after the menu has closed.
void sysmenu_command(uint16_t id);

}  // namespace ovx
