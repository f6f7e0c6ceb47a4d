// What the board needs from the units plugged into it. disk/, sound/, screen/ and bios/ define these.
#pragma once

#include <cstdint>

namespace ovx {

// ---- Screen

// ---- Floppy drives

struct SectorId;

bool fdd_has_image(uint32_t drive);
bool fdd_is_protected(uint32_t drive);

// These work on the controller's selected unit and take their parameters from its record. They return 0 or 1.
int fdd_seek();  // the head moves to `fdc.ncn` even when no track is there
int fdd_check_id();
int fdd_read_id();
int fdd_read_sector();  // into `fdc.buffer`, with its size in `fdc.data_left`
int fdd_write_sector();

// A track is stored with its `fdc.sc`th sector, or with those given so far when the format is ended early.
int fdd_format_begin();
int fdd_format_sector(SectorId id);
int fdd_format_end();
bool fdd_format_busy();

// ---- Beeper

// ---- Sound boards

// ---- Host drive

}  // namespace ovx
