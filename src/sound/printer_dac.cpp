#include "sound/printer_dac.h"

#include <algorithm>
#include <new>
#include <utility>

#include "sound/stream.h"

namespace ovx {
namespace {

constexpr int32_t level_unit = 32;

// Bytes come faster than renders are worth, so they are logged with their time.
struct LptDacDevice : PortDevice {
    struct Step {
        uint32_t clocks;  // after the stream's mark
        int32_t level;
    };

    int32_t level;
    int32_t start_level;  // at the mark
    uint32_t step_count;
    std::array<Step, 512> steps;
};

void hold_level(std::span<MixFrame> mix, int32_t level) {
    if (level == 0) return;
    for (MixFrame& frame : mix) {
        frame.left += level;
        frame.right += level;
    }
}

void lptdac_stream_callback(LptDacDevice& dac, std::span<MixFrame> mix) {
    int32_t level = std::exchange(dac.start_level, dac.level);
    size_t done = 0;
    for (const auto& step : std::span(dac.steps).first(std::exchange(dac.step_count, 0))) {
        const size_t until = std::clamp<size_t>(sound_clocks_to_samples(step.clocks), done, mix.size());
        hold_level(mix.subspan(done, until - done), std::exchange(level, step.level));
        done = until;
    }
    hold_level(mix.subspan(done), dac.level);
}

uint32_t lptdac_write(PortDevice& device, uint8_t byte) {
    auto& dac = static_cast<LptDacDevice&>(device);
    const SoundLock lock;
    dac.level = byte * level_unit;
    if (dac.step_count < dac.steps.size()) {
        dac.steps[dac.step_count++] = {sound_now() - sound_stream.clock.mark, dac.level};
        if (dac.step_count == dac.steps.size()) sound_sync();
    }
    return 1;
}

uint8_t lptdac_status(PortDevice&) { return 0; }

void lptdac_release(PortDevice& device) { delete &static_cast<LptDacDevice&>(device); }

}  // namespace

PortDevice* lptdac_create() {
    auto* dac = new (std::nothrow) LptDacDevice{};
    if (!dac) return nullptr;
    static_cast<PortDevice&>(*dac) = {PortDeviceKind::printer_dac, comport_null_read, lptdac_write, lptdac_status,
                                      comport_null_message,        lptdac_release};

    // A render that passed it by would leave its log timed from a mark that has moved on.
    sound_add_stream<lptdac_stream_callback>(*dac, Unheard::plays_on);
    return dac;
}

}  // namespace ovx
