// What the frame loop shares with the devices and the menus.
#pragma once

namespace ovx {

inline bool frame_running;
inline bool frame_draw;  // whether the screen is drawn in this frame

inline bool reset_requested;          // acted on at the end of the frame
inline bool sound_rebuild_requested;  // acted on at the next reset

}  // namespace ovx
