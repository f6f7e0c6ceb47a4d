#include <chrono>
#include <string>

#include "support/measure.h"
#include "support/program/test_program.h"
#include "ui/dialog/dialog.h"
#include "ui/dialogs/file_selector.h"

namespace ovx {
namespace {

// From the menu's command until the list is on the screen.
void FileSelectorLargeFolder(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr size_t images = 10000;
    constexpr uint16_t list_id = 11;

    const TestProgram program;
    for (size_t i = 0; i < images; ++i) {
        // The two cases make the folder's own order differ from the list's.
        program.folder().write((i % 2 ? "Disk image " : "disk image ") + std::to_string(i) + ".d88", "");
    }
    std::chrono::duration<double, std::milli> slowest{};
    for ([[maybe_unused]] auto iteration : state) {
        const Clock::time_point start = Clock::now();
        program.when_modal([&] {
            slowest = std::max<decltype(slowest)>(slowest, Clock::now() - start);
            if (std::get<ListBox>(dialog_find_control(list_id)->data).rows.size() != images) {
                state.SkipWithError("the list is incomplete");
            }
            overlay_close();
        });
        filesel_floppy(0);
    }
    report_figure(state, slowest.count(), "ms to open a folder of 10,000 images", 1000);
}
BENCHMARK(FileSelectorLargeFolder)->Iterations(3);

}  // namespace
}  // namespace ovx
