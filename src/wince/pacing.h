// Keeps the machine at the speed of its display, and decides which frames are drawn.
//
// Frames run in groups, of which the first is drawn. A group has the size that the user has fixed, or else one that
// grows while the host falls behind and shrinks again when it catches up.
#pragma once

namespace ovx {

void pacing_init();

// Runs one frame, or waits a little for the next to be due.
void pacing_step(void (*run_frame)(bool draw));

}  // namespace ovx
