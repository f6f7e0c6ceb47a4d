// Floppy images whose sectors all have one size and lie in track order: FDI files, whose header gives the geometry,
// and headerless files, which are known by their size. A sector's place is computed, and writes go straight to the
// file.
#pragma once

#include "disk/fdd.h"

namespace ovx {

// Both fill in the drive's layout and geometry from its file.
int fdi_open(FloppyDrive& drive);
int fdi_open_raw(FloppyDrive& drive);
void fdi_eject(FloppyDrive& drive);

int fdi_check_media(FloppyDrive& drive);
int fdi_seek(FloppyDrive& drive);
int fdi_check_id(FloppyDrive& drive);
int fdi_read_id(FloppyDrive& drive);
int fdi_read_sector(FloppyDrive& drive);
int fdi_write_sector(FloppyDrive& drive);

}  // namespace ovx
