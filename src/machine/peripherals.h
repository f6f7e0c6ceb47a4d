// What the board needs from the units plugged into it. disk/, sound/ and bios/ define these.
#pragma once

#include <cstdint>

namespace ovx {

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

// Whether the sector last read was recorded with a bad data CRC, which the image keeps as that sector's status.
bool fdd_data_error();

// A track is stored with its `fdc.sc`th sector, or with those given so far when the format is ended early. On an image
// with a fixed layout, the format is over as soon as it has begun, and has changed nothing.
int fdd_format_begin();
int fdd_format_sector(SectorId id);
int fdd_format_end();
bool fdd_format_busy();

// ---- Beeper

// From channel 1 of the interval timer: a new count, a new control word, and its output line.
void beep_set_counter(uint16_t count);
void beep_update_mode();
void beep_set_pit_output(bool high);

// From the system port, whose bit 3 closes the gate.
void beep_update_gate(bool open);

// 0-3. The software DIP switches can set it.
void beep_set_volume(uint32_t volume);

// ---- Sound boards

// The PC-9801-118 can move two windows of ports to wherever nothing else answers. Both return whether it did.
bool board118_window_out(uint16_t port, uint8_t value);
bool board118_window_in(uint16_t port, uint8_t& value);

enum class DmaEvent : uint8_t;
bool cs4231_dma_proc(DmaEvent event);

// The count that the PC-9801-14's timer channel has reached.
uint16_t board14_timer_count();

// ---- Host drive

// The system port's commands "open_hostdrv", "close_hostdrv" and "intr_hostdrv".
void hostdrv_cmd_open();
void hostdrv_cmd_close();
void hostdrv_cmd_intr();

}  // namespace ovx
