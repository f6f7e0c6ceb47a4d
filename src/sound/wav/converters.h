// The WAV reader's changes of format and rate. Every output sample is the mean of the input that it covers.
#pragma once

#include "sound/wav/reader.h"

namespace ovx {

// Chooses the reader's converter for this output, and starts it.
void wavconv_start(WavReader& reader, uint32_t rate, uint32_t channels);

}  // namespace ovx
