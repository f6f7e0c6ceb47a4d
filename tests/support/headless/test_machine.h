// A whole machine on the headless host, switched on for as long as the object lives. One at a time.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "cpu/bus.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/settings.h"
#include "support/bytes.h"
#include "support/guest_program.h"
#include "support/headless/host.h"
#include "support/temp_folder.h"

namespace ovx {

class TestMachine {
public:
    static constexpr uint16_t code_segment = 0x1000;

    // Starts with the CPU at the reset vector. Without a program folder, the machine gets an empty one.
    explicit TestMachine(const EmulatorSettings& chosen = {}, const TempFolder* program_folder = nullptr);
    ~TestMachine();

    const TempFolder& folder() const { return *folder_; }

    // Puts code at code_segment:0000 and points CS:IP at it, in place of the ROM's start-up. DS, ES and SS are the
    // same segment, SP is FFFEh, and interrupts are disabled.
    void load(std::span<const uint8_t> code);

    void run_frames(int count, bool draw = false);

    // Runs frames until `done` holds, and returns whether it did.
    bool run_until(const std::function<bool()>& done, int max_frames, bool draw = false);

    // Runs frames until the CPU stands on a HLT with interrupts disabled, and returns whether it did.
    bool run_to_halt(int max_frames = 600, bool draw = false);

    // Lets time pass for the devices alone: events fall due, but no instruction runs and no interrupt is taken.
    void pass_clocks(int64_t clocks);
    void pass_ms(int milliseconds);

private:
    std::optional<TempFolder> own_folder_;
    const TempFolder* folder_;
};

}  // namespace ovx
