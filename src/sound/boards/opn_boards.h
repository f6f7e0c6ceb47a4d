// The boards that are built around an OPN or an OPNA.
//
//   PC-9801-26K   an OPN at 188h or 88h
//   PC-9801-86    an OPNA at 188h or 288h, and the PCM unit; with its memory fitted, ADPCM-B too
//   26K + 86      both, at 88h and 188h, on one pair of timers
//   PC-9801-118   an OPNA at 188h, and the CS4231
//   Speak board   a whole OPNA at 188h or 88h
//   Spark board   the same, with the FM channels of a second 400h higher
#pragma once

namespace ovx {

void board26k_reset();
void board26k_bind();

void board86_reset();
void board86_bind();
void board86adpcm_bind();

void board2686_reset();
void board2686_bind();

void board118_reset();
void board118_bind();

void speakboard_reset();
void speakboard_bind();

void sparkboard_reset();
void sparkboard_bind();

}  // namespace ovx
