/*
 * Measures the software synthesizer with the freepats instruments: instructions per voice and
 * sample, time to load, and memory taken. Each benchmark gets its module from load_freepats, which
 * marks the benchmark as skipped and returns null if the instruments are not installed. The two
 * rendering benchmarks make an engine on that module, start a note for each of its voices and
 * render blocks whose size is the benchmark's argument. One measures the voices while they are
 * held, the other after they are let go.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <malloc.h>

#include "common/host_path.h"
#include "support/measure.h"
#include "support/patch_file.h"
#include "support/temp_folder.h"
#include "synth/engine.h"

namespace ovx {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t rate = 44100;

ScopedSynthModule load_freepats(benchmark::State& state) {
    if (!fs::exists(freepats_config)) {
        state.SkipWithError("freepats is not installed");
        return nullptr;
    }
    // The configuration is written and the program folder set before the module is made. The
    // folder lasts until this function returns, by which time everything has been loaded.
    const TempFolder folder;
    folder.write("timidity.cfg", "source " + freepats_config);
    hostfile_set_program_folder(folder.path("ovx").c_str());
    ScopedSynthModule module = synthmod_create(rate);
    synthmod_load_all(*module);
    return module;
}

// Held voices between the speakers, the dearest of the pans.
void SynthVoiceInstructions(benchmark::State& state) {
    const ScopedSynthModule module = load_freepats(state);
    if (!module) return;
    const ScopedSynthEngine engine = synth_create(*module, 512);
    synth_short_message(*engine, midi::pack(midi::status::control_change, midi::controller::pan, 40));
    // One note for each voice, all of different pitch, so that none strikes a key already held.
    for (uint32_t i = 0; i < engine->voices.size(); ++i) {
        synth_short_message(*engine, midi::pack(midi::status::note_on, 48 + i, 100));
    }
    std::vector<SynthFrame> mix(static_cast<size_t>(state.range(0)));
    count_instructions(state, "voice and sample", {.x86_64 = 30, .armv5te = 26}, [&] {
        size_t samples = 0;
        // Whole blocks until a second is reached: 57 of 780 make 44,460 samples, 1003 of 44 make
        // 44,132. The number returned is what was really rendered, not `rate`.
        for (; samples < rate; samples += mix.size()) synth_render_mix(*engine, std::span(mix));
        return samples * std::ranges::count(engine->voices, VoiceState::on, &SynthVoice::state);
    });
}
// Blocks of a whole frame, and of the millisecond between two messages.
BENCHMARK(SynthVoiceInstructions)->Arg(780)->Arg(44)->Iterations(1);

// Voices let go after a tenth of a second, from then until they have died away, their envelopes stepping every
// 22 samples. They are counted block by block, so a voice that ends within a block counts for the whole of it.
void SynthReleasedVoiceInstructions(benchmark::State& state) {
    const ScopedSynthModule module = load_freepats(state);
    if (!module) return;
    const ScopedSynthEngine engine = synth_create(*module, 512);
    synth_short_message(*engine, midi::pack(midi::status::control_change, midi::controller::pan, 40));
    const auto notes = static_cast<uint8_t>(engine->voices.size());
    for (uint8_t i = 0; i < notes; ++i) synth_short_message(*engine, midi::pack(midi::status::note_on, 48 + i, 100));
    std::vector<SynthFrame> mix(static_cast<size_t>(state.range(0)));
    // A tenth of a second is 4410 samples, rounded up to whole blocks: 4680 with blocks of 780.
    for (size_t samples = 0; samples < rate / 10; samples += mix.size()) synth_render_mix(*engine, std::span(mix));
    for (uint8_t i = 0; i < notes; ++i) synth_short_message(*engine, midi::pack(midi::status::note_off, 48 + i, 0));

    count_instructions(state, "voice and sample", {.x86_64 = 30, .armv5te = 26}, [&] {
        size_t voice_samples = 0;
        for (size_t samples = 0; samples < rate; samples += mix.size()) {
            // Counted before rendering, while voices that end in this block are still released.
            // Ten of them add 7800 for a block of 780, and once all have died a block adds
            // nothing.
            voice_samples += mix.size() * std::ranges::count(engine->voices, VoiceState::released, &SynthVoice::state);
            synth_render_mix(*engine, std::span(mix));
        }
        return voice_samples;
    });
}
BENCHMARK(SynthReleasedVoiceInstructions)->Arg(780)->Arg(44)->Iterations(1);

void SynthLoadTime(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    // The module is dropped at once, so the time includes freeing it as well as making the
    // temporary folder.
    for ([[maybe_unused]] auto iteration : state) load_freepats(state);
    const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
    report_figure(state, time.count(), "seconds to load freepats", 0.3);
}
BENCHMARK(SynthLoadTime)->Iterations(1);

void SynthMemory(benchmark::State& state) {
    // glibc counts large blocks that it maps separately in hblkhd, not in uordblks, so both are
    // needed.
    const auto heap_in_use = [] { return static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd); };
    const double before = heap_in_use();
    // Declared outside the loop, so that it is still alive when the heap is measured again.
    ScopedSynthModule module;
    for ([[maybe_unused]] auto iteration : state) module = load_freepats(state);
    if (!module) return;
    const double used = heap_in_use() - before;

    double files = 0;
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/midi/freepats")) {
        if (entry.path().extension() == ".pat") files += static_cast<double>(entry.file_size());
    }
    report_figure(state, used / files, "bytes of memory per byte of freepats", 1.2);
}
BENCHMARK(SynthMemory)->Iterations(1);

}  // namespace
}  // namespace ovx
