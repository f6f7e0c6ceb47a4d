// What the hostile guests share: a machine with everything fitted, as the input configures it, and a host around it
// that draws, listens and saves.
#pragma once

#include <optional>

#include "support/headless/test_machine.h"
#include "support/target.h"

namespace ovx {

class HostileMachine {
public:
    static constexpr size_t configuration_size = 12;

    // The input's first `configuration_size` bytes, for a machine that is otherwise the usual one.
    static Bytes configuration(size_t model, size_t graphic_charger, size_t sound_board);
    static constexpr size_t models = 3, graphic_chargers = 4, sound_boards = 10;

    // Boots from a disk that halts. There are two floppies, a hard disk, rhythm samples and a MIDI instrument.
    explicit HostileMachine(FuzzInput& input);

    TestMachine& machine() { return *machine_; }
    void load(std::span<const uint8_t> code) { machine_->load(code); }

    // Draws it, and takes the sound. Does nothing once the run has had its share of frames.
    void run_frame();
    bool has_frames_left() const { return frames_left_ > 0; }

    // Aborts if the machine is in a state that a user could not resume from.
    void save_and_load();

private:
    TempFolder folder_;
    std::optional<TestMachine> machine_;
    int frames_left_ = 12;
};

// A few bytes of input can stand for any amount of this.
Bytes noise(uint32_t seed, size_t size);

}  // namespace ovx
