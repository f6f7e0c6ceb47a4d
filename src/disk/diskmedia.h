// Where the menus and the machine's reset change disks.
//
// A floppy is swapped as a hand would do it: the drive stands empty for a moment, so that the guest notices. Hard disks
// are settings, and change at the next reset.
#pragma once

#include <cstdint>

#include "disk/fdd.h"

namespace ovx {

void diskmedia_init();

// Once a frame.
void diskmedia_tick();

// Ejects now and inserts 20 frames later. A null path only ejects.
void diskmedia_change_fdd(uint32_t drive, const char* path, FloppyType type = FloppyType::by_extension,
                          bool read_only = false);

// Inserts now.
void diskmedia_insert_fdd(uint32_t drive, const char* path, FloppyType type = FloppyType::by_extension,
                          bool read_only = false);

// A null path removes the image. Any device but SASI drives 0 and 1 takes its image at once.
void diskmedia_set_hdd_image(uint8_t code, const char* path);
const char* diskmedia_get_hdd_image(uint8_t code);

// Gives the first SASI drives those of the configured images that can be opened.
void diskmedia_open_hdd_images();

}  // namespace ovx
