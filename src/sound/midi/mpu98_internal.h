// What the three files of the MIDI interface share: its ports, its commands and its sequencer.
#pragma once

#include <span>

#include "sound/midi/mpu98.h"

namespace ovx {

// ---- Ports

// To the guest. A full queue drops the byte.
void mpu98_push_rx(uint8_t byte);
void mpu98_interrupt();

// To the device.
void mpu98_send(std::span<const uint8_t> bytes);

// ---- Commands

void mpu98_state_reset();

// Runs a command for the command port or for the conductor, whose buffer then says what must follow.
void mpu98_run_command(MpuMessageBuffer& buffer, uint8_t command);

// Takes a byte of what follows.
void mpu98_command_data(MpuMessageBuffer& buffer, uint8_t byte);

// ---- Sequencer

void mpu98_update_tempo();
void mpu98_start_clock();
void mpu98_start_play();
void mpu98_stop_play();

// Stops the clock unless playing or the host's clock needs it.
void mpu98_stop_idle_clock();

// A data byte in intelligent mode.
void mpu98_data_write(uint8_t byte);

// Of a message in a track or after "want to send data". There a system message is one byte.
uint8_t mpu98_message_length(uint8_t status);

}  // namespace ovx
