// The sound stream, and everything that is made for its rate.
#pragma once

namespace ovx {

// From the settings. The sources join the stream at the next reset.
void pccore_sound_setup();
void pccore_sound_term();

}  // namespace ovx
