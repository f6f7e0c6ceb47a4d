// Takes the sound stream's blocks as the wave thread would, and measures what it hears.
#pragma once

#include <functional>
#include <vector>

#include "sound/stream.h"
#include "support/headless/test_machine.h"

namespace ovx {

// One side of a recording.
struct Track {
    uint32_t rate;
    std::vector<int16_t> samples;

    Track between(double from_ms, double to_ms) const;

    int peak() const;
    double mean() const;
    double rms() const;  // about the mean
    bool is_silent() const { return peak() == 0; }

    // In hertz, from the crossings of the mean; for waves that rise once in a cycle. 0 when there is no such wave.
    double pitch() const;

    // The amplitude of one frequency in the track.
    double amplitude_at(double hertz) const;
};

struct Recording {
    Track left, right;
};

// Each forgets what is waiting in the stream and records the next `milliseconds`.
Recording listen(TestMachine& machine, int milliseconds);  // while the CPU stands still
Recording listen_to_guest(TestMachine& machine, int milliseconds);

// `step` must let some time pass, but less than a tenth of a second.
Recording listen_while(int milliseconds, const std::function<void()>& step);

// Takes one block, whether or not the machine has rendered it yet.
std::vector<WaveFrame> pull_block();

}  // namespace ovx
