/*
 * Checks how user settings become a working configuration: pccore_config reads the global settings
 * and fills config with values in range, and pccore_data_path picks the folder for a data file.
 */
#include "machine/config.h"

#include <gtest/gtest.h>

#include "common/sjis.h"

namespace ovx {
namespace {

TEST(Config, BringsTheSettingsIntoRange) {
    // A base clock of 2227199 gives 1996800 and one of 2227200 gives 2457600. A multiple of 0
    // counts as 1 and 33 as 32: 2457600 * 32 = 78643200. Memory of 14 is cut to 13.
    const struct {
        const char* model_name;
        uint32_t base_clock, multiple;
        uint8_t dip3, memory;
        Model model;
        uint32_t cpu_clock;
        uint8_t fitted_memory;
    } cases[] = {
        {"vm", 2227199, 0, 0x7B, 14, Model::vm, 1996800, 13},
        {"epson", 2227200, 33, 0x7B, 3, Model::epson, 78643200, 3},
        {"PC-9801", 0, 4, 0xFB, 13, Model::vx, 7987200, 0},  // a V30 reaches no extended memory
    };
    for (const auto& c : cases) {
        settings = {};
        sjis_copy(settings.model, c.model_name);
        settings.base_clock = c.base_clock;
        settings.clock_multiple = c.multiple;
        settings.dip_switches[2] = c.dip3;
        settings.extended_memory_mb = c.memory;
        pccore_config();

        EXPECT_EQ(config.model, c.model);
        EXPECT_EQ(config.cpu_clock, c.cpu_clock);
        EXPECT_EQ(config.extended_memory_mb, c.fitted_memory);
        EXPECT_TRUE(is_valid(config));
    }
}

TEST(Config, FindsDataFilesInTheBiosFolderOrBesideTheProgram) {
    settings = {};
    // With no BIOS folder set, the program's own folder serves, without the file name.
    hostfile_set_program_folder("\\games\\ovx.exe");
    HostPath path;
    pccore_data_path(path, "bios.rom");
    EXPECT_STREQ(path.data(), "\\games\\bios.rom");

    sjis_copy(settings.bios_folder, "\\roms");
    pccore_data_path(path, "bios.rom");
    EXPECT_STREQ(path.data(), "\\roms\\bios.rom");
}

}  // namespace
}  // namespace ovx
