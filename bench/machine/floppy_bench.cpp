/*
 * Counts the read calls made to the kernel for each track while a guest reads a whole D88 floppy.
 * FloppyDriver seeks to each cylinder and reads its sectors in order on both sides, and the
 * kernel's counter is taken before and after. The limit is one read per track, so on average a
 * whole track has to come from a single file read.
 */
#include <fstream>
#include <string>

#include "disk/fdd.h"
#include "support/disk_images.h"
#include "support/headless/floppy_driver.h"
#include "support/headless/test_machine.h"
#include "support/measure.h"

namespace ovx {
namespace {

// As the kernel counts them for this process. Asking adds the same number every time.
int64_t read_calls() {
    std::ifstream counters("/proc/self/io");
    std::string name;
    // Stays 0 if the file cannot be opened, which ends in the skip message below.
    int64_t value = 0;
    while (counters >> name >> value && name != "syscr:") {
    }
    return value;
}

// Sector by sector, which is the hardest on the cache.
bool read_whole_disk() {
    const FloppyDriver driver;
    for (uint8_t c = 0; c < floppy_1250k.cylinders; ++c) {
        driver.seek(c);
        for (uint8_t h = 0; h < 2; ++h) {
            for (uint8_t r = 1; r <= floppy_1250k.sectors; ++r) {
                Bytes sector(floppy_1250k.sector_size);
                if (driver.read({c, h, r, 3}, sector) != FloppyDriver::ok) return false;
            }
        }
    }
    return true;
}

void D88FileReads(benchmark::State& state) {
    const TestMachine machine;
    fdd_open(0, machine.folder().write("a.d88", d88_image({})).c_str(), FloppyType::d88, true);

    // Two askings in a row show what one of them adds. With 100, 103 and finally 180, the
    // difference is 77, of which 3 belong to the asking: 74 reads.
    const int64_t start = read_calls(), before = read_calls();
    for ([[maybe_unused]] auto iteration : state) {
        if (!read_whole_disk()) state.SkipWithError("the disk could not be read");
    }
    const int64_t reads = read_calls() - before - (before - start);
    if (reads == 0) state.SkipWithError("the kernel does not count reads");
    report_figure(state, static_cast<double>(reads) / (floppy_1250k.cylinders * 2), "file reads per track", 1);
}
BENCHMARK(D88FileReads)->Iterations(1);

}  // namespace
}  // namespace ovx
