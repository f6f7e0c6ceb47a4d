/*
 * Maps the variables of `settings` and `platform_settings` to named rows, and uses that one table
 * for both reading and writing. On loading, each pair in the right section is looked up by key and
 * parsed into the variable that its row points at. On saving, the rows are formatted in table
 * order into one text, which then replaces the file. To keep another setting it is enough to add a
 * row, but a renamed key no longer finds its value in existing files. The program's folder must be
 * known before either direction is used.
 */
#include "wince/settings_file.h"

#include <array>
#include <span>
#include <string>

#include "common/host_path.h"
#include "common/ini.h"
#include "common/report.h"
#include "common/settings_entry.h"
#include "common/sjis.h"
#include "common/textfile.h"
#include "machine/settings.h"
#include "ui/platform_settings.h"

namespace ovx {
namespace {

using Type = SettingsValueType;
using Table = std::span<const SettingsEntry>;

constexpr const char* file_name = "ovx.cfg";
// Written at the head of the file and compared on reading, so after a change here the values in
// existing files are passed over.
constexpr const char* section_name = "Orvalendrimatic";

// A row takes its size from its variable, so the two cannot disagree.

template <size_t size>
constexpr SettingsEntry string(const char* key, std::array<char, size>& text) {
    // The row points straight at the array, and the size that goes with it is the whole array, the
    // room for the terminator included.
    return {key, Type::string, text.data(), size};
}

constexpr SettingsEntry boolean(const char* key, bool& flag) { return {key, Type::boolean, &flag}; }

// Describes the record as plain memory, with its address and its size in bytes. Reordering or
// resizing its fields therefore changes what the bytes in an existing file mean.
constexpr SettingsEntry bytes(const char* key, auto& record) { return {key, Type::hex_bytes, &record, sizeof record}; }

// The width comes from the variable: a `uint8_t` gives `unsigned8` and a `uint16_t` gives
// `unsigned16`. Whatever else is passed counts as 32 bits, so a wider number must not be listed.
constexpr SettingsEntry decimal(const char* key, auto& number) {
    return {key,
            sizeof number == 1   ? Type::unsigned8
            : sizeof number == 2 ? Type::unsigned16
                                 : Type::unsigned32,
            &number};
}

// Chooses the width as `decimal` does; the difference lies in how the number is spelled in the
// file.
constexpr SettingsEntry hex(const char* key, auto& number) {
    return {key, sizeof number == 1 ? Type::hex8 : sizeof number == 2 ? Type::hex16 : Type::hex32, &number};
}

// In the order of the file.
constexpr SettingsEntry settings_table[] = {
    string("pc_model", settings.model),
    decimal("clk_base", settings.base_clock),
    decimal("clk_mult", settings.clock_multiple),
    bytes("DIPswtch", settings.dip_switches),
    bytes("MEMswtch", settings.memory_switches),
    decimal("ExMemory", settings.extended_memory_mb),
    boolean("ITF_WORK", settings.power_on_test),
    string("HDD1FILE", settings.hdd_image[0]),
    string("HDD2FILE", settings.hdd_image[1]),
    string("fontfile", settings.font_file),
    string("biospath", settings.bios_folder),
    string("hdrvroot", settings.hostdrv_root),
    decimal("hdrv_acc", settings.hostdrv_access),
    decimal("SampleHz", settings.sample_rate),
    decimal("Latencys", settings.latency_ms),
    hex("SNDboard", settings.sound_board),
    decimal("BEEP_vol", settings.beep_volume),
    boolean("xspeaker", settings.cross_speakers),
    bytes("SND14vol", settings.board14_volumes),
    hex("opt26BRD", settings.board26k_jumpers),
    hex("opt86BRD", settings.board86_jumpers),
    hex("optSPBRD", settings.speakboard_jumpers),
    hex("optSPBVR", settings.speakboard_output),
    decimal("optSPBVL", settings.speakboard_level),
    boolean("optSPB_X", settings.speakboard_cross),
    hex("optMPU98", settings.mpu98_jumpers),
    decimal("volume_F", settings.fm_volume),
    decimal("volume_S", settings.psg_volume),
    decimal("volume_A", settings.adpcm_volume),
    decimal("volume_P", settings.pcm_volume),
    decimal("volume_R", settings.rhythm_volume),
    boolean("Seek_Snd", settings.seek_sound),
    decimal("Seek_Vol", settings.seek_volume),
    boolean("btnRAPID", settings.joystick_rapid),
    boolean("btn_MODE", settings.joystick_swap),
    boolean("MS_RAPID", settings.mouse_rapid),
    bytes("VRAMwait", settings.vram_waits),
    boolean("DispSync", settings.draw_at_vsync),
    boolean("Real_Pal", settings.raster_palette),
    decimal("RPal_tim", settings.raster_palette_timing),
    boolean("uPD72020", settings.upd72020),
    decimal("GRCG_EGC", settings.graphic_charger),
    boolean("color16b", settings.sixteen_colours),
    boolean("skipline", settings.skipline),
    decimal("skplight", settings.skipline_brightness),
    decimal("LCD_MODE", settings.lcd_mode),
    hex("BG_COLOR", settings.lcd_background),
    hex("FG_COLOR", settings.lcd_foreground),
    boolean("pc9861_e", settings.pc9861_enabled),
    bytes("pc9861_s", settings.pc9861_switches),
    bytes("pc9861_j", settings.pc9861_jumpers),
    boolean("calendar", settings.calendar_follows_host),
    boolean("USE144FD", settings.floppy_144),
    boolean("s_NOWAIT", platform_settings.no_wait),
    decimal("SkpFrame", platform_settings.frame_skip),
    decimal("F12_bind", platform_settings.f12_binding),
    boolean("e_resume", platform_settings.resume),
    decimal("psp_scrn", platform_settings.screen_layout),
    decimal("pbindcur", platform_settings.dpad_mode),
    decimal("pbindbtn", platform_settings.button_mode),
    boolean("jast_snd", platform_settings.printer_dac),
};

// Keys match without regard to case, so "PC_MODEL" reaches the row "pc_model". A key that no row
// has is ignored. When the file gives a key twice, the values are parsed in turn into the same
// variable.
void settings_store_value(Table table, const char* key, const char* value) {
    for (const SettingsEntry& entry : table) {
        if (sjis_equal_nocase(entry.key, key)) settings_parse_value(entry, value);
    }
}

void settings_read_section(const char* path, const char* wanted_section, Table table) {
    const auto visit = [&](const char* section, const char* key, const char* value) {
        // A key in another section is skipped even if its name is in the table.
        if (sjis_equal_nocase(section, wanted_section)) settings_store_value(table, key, value);
        return 0;
    };
    ini_enum_file(path, visit, IniQuotes::protect);
}

// Quotes a text that the reader would otherwise change.
std::string settings_quote_string(const std::string& text) {
    // A text goes out bare when trimming leaves it as it is and it holds no quote. A folder name
    // with spaces inside needs no quotes, while one with a space at either end does.
    if (ini_trim_part(text) == text && text.find('"') == text.npos) return text;
    std::string quoted = "\"";
    // A quote inside the text is doubled, so that it is not taken for the closing one: the four
    // characters  a"b, with their leading space, are written as " a""b".
    for (const char c : text) quoted.append(c == '"' ? 2 : 1, c);
    return quoted + '"';
}

int settings_write_section(const char* path, const char* section, Table table) {
    std::string text = ini_format_section(section);
    for (const SettingsEntry& entry : table) {
        // A row whose value cannot be formatted is left out, and the next load then leaves its
        // variable alone.
        if (const auto value = settings_format_value(entry)) {
            text += ini_format_key(entry.key, settings_quote_string(*value));
        }
    }
    // The text is complete before the file is touched. It holds this one section, so keys that are
    // not in the table do not survive a save.
    return textfile_replace(path, text);
}

}  // namespace

// The variables must already hold their defaults, since a missing file or key changes nothing. It
// has to run before the machine is started, which is built from these values.
void settings_load() { settings_read_section(hostfile_program_path(file_name), section_name, settings_table); }

int settings_save() {
    const int result = settings_write_section(hostfile_program_path(file_name), section_name, settings_table);
    // The report is what tells the user, as lifetime_save does not look at the result.
    if (result != 0) report_failure("could not save the settings to %s", file_name);
    return result;
}

}  // namespace ovx
