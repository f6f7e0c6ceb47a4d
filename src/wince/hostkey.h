// From the host's virtual keys to the emulated keyboard's key codes.
//
// The tables are made for a handheld that is held in portrait while the picture is in landscape: its "up" is the
// picture's "right". On a landscape screen the window turns the arrows back before it comes here.
#pragma once

#include <cstdint>

#include "platform/gapi.h"
#include "ui/host.h"

namespace ovx {

// The handheld's own buttons.
inline GXKeyList gapi_keys;

// Fills the tables with their defaults.
void hostkey_bind_defaults();

// `flags` is the key message's lParam.
void hostkey_down(uint8_t vk, uint32_t flags);
void hostkey_up(uint8_t vk, uint32_t flags);

// Remembers what `gapi_keys` type, as mode 0 of the direction pad and of the buttons.
void hostkey_save_gapi_keys();

// The `nav_key` bits that a key stands for in the menus.
void hostkey_bind_set(uint16_t vk, uint32_t bits);
uint32_t hostkey_bind_get(uint16_t vk);

}  // namespace ovx
