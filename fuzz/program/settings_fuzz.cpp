// "ovx.cfg" and "key.txt": what was read must survive being saved, and the program must start and run with it.
//
// The input is the two texts and a list of host key events, with form feeds between the three. Settings alone
// do not start the program, which takes far longer than reading them.
#include <string>

#include "common/sjis.h"
#include "machine/devices/keystat.h"
#include "support/disk_images.h"
#include "support/program/test_program.h"
#include "support/target.h"
#include "wince/settings_file.h"

namespace ovx {
namespace {

constexpr char separator = '\f';
constexpr size_t font_rom_size = 0x46800;

std::span<const uint8_t> take_part(std::span<const uint8_t>& input) {
    const std::span part(input.begin(), std::ranges::find(input, separator));
    input = input.subspan(std::min(part.size() + 1, input.size()));
    return part;
}

std::string loaded_and_saved(const TempFolder& folder) {
    hostfile_set_program_folder(folder.path("ovx").c_str());
    settings = {};
    platform_settings = {};
    settings_load();
    require(settings_save() == 0);
    return folder.read_text("ovx.cfg");
}

// The program writes to some of what the settings name.
void move_paths_into(const TempFolder& folder) {
    for (HostPath* path : {&settings.hdd_image[0], &settings.hdd_image[1], &settings.font_file, &settings.bios_folder,
                           &settings.hostdrv_root}) {
        const std::string given = path->data();
        const bool keep = !given.empty() && given.find("..") == given.npos;
        sjis_copy(*path, keep ? folder.path(given).c_str() : "");
    }
}

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    const std::string keys = "A = SHIFT B\r\nuserkey1\tL O A D RET\nCAPS=CTRL\n[1] = [2] [3] [4] [5]\n";
    const std::string presses = "\x1D\x9D\x76\x71\xF1\x4A\xF6\xCA";
    const std::string changed =
        "[Orvalendrimatic]\npc_model=EPSON\nHDD1FILE=hard.hdi\nhdrvroot=\" a \"\"b\"\" \"\nbiospath=roms\nSNDboard=14\n"
        "SampleHz=44100\nReal_Pal=true\nLCD_MODE=1\nskipline=true\njast_snd=true\npbindcur=1\npbindbtn=1\n";
    std::vector<Bytes> seeds;
    for (const std::string& text : {loaded_and_saved(TempFolder()), changed}) {
        seeds.push_back(to_bytes(text));
        seeds.push_back(to_bytes(text + separator + keys + separator + presses));
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> input) {
    const TempFolder folder;
    folder.write("ovx.cfg", take_part(input));
    const std::string saved = loaded_and_saved(folder);
    require(loaded_and_saved(folder) == saved);
    if (input.empty()) return;

    const auto key_map = take_part(input);
    folder.write("key.txt", key_map);
    folder.write("roms/key.txt", key_map);
    folder.write("FONT.ROM", Bytes(font_rom_size));  // or the slow font cache would be drawn
    folder.write("hard.hdi", hdi_image({}, {1, 4, 33, 256}));
    move_paths_into(folder);
    platform_settings.resume = false;  // with nothing to resume, a message box would wait for the user
    settings_save();

    TestProgram program(*all_profiles[input.size() % std::size(all_profiles)], {.folder = &folder});
    require(program.start_result() == StartResult::started);
    for (const uint8_t code : input) {
        keystat_host_key(code);
        TestProgram::type(code);
    }
    program.run_frames(1);
}

}  // namespace ovx
