/*
 * Reads the text configuration that assigns patches to programs and drums, and finds files in the
 * folders it names. Each line is cut into words in place, and its first word decides whether it
 * adds folders, reads another file, picks a table or defines an entry in the picked one. Sourced
 * files are read by recursion, with one `Reading` shared by all of them for the open files, the
 * remaining allowance and the current table. Folders take effect at once, so a "dir" line helps
 * only the "source" lines after it.
 */
#include "synth/config_file.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "common/hostfile.h"
#include "common/sjis.h"
#include "common/textfile.h"
#include "synth/midi.h"

namespace ovx {
namespace {

using Words = std::span<char* const>;

constexpr size_t line_size = 1024, max_words = 16;
constexpr uint32_t read_buffer_size = 4096;

// The depth alone is no bound on the work: sixteen files that each source the next one many times would never end.
constexpr size_t max_depth = 16;
// Counts attempts over the whole reading, nested or not, and is never given back when a file ends.
constexpr int max_files = 256;
constexpr size_t max_folders = 256;

constexpr int32_t max_amp_percent = 400;
constexpr uint8_t pan_left = 0, pan_centre = 64, pan_right = 127;

struct Reading {
    SynthConfig& config;
    std::vector<std::string> open_files{};
    int files_left = max_files;

    // Which table the instrument lines define; none before the first "bank" or "drumset", or after one of a bank that
    // is not kept. A sourced file goes on with it, and leaves it as it ends.
    SynthDefinitions* table = nullptr;
};

// Ignores case, so two spellings of a path that differ only in that count as the same file or
// folder.
bool contains_path(const std::vector<std::string>& paths, const char* wanted) {
    return std::ranges::any_of(paths, [&](const std::string& path) { return sjis_equal_nocase(path.c_str(), wanted); });
}

std::optional<int32_t> synthmod_parse_int(const char* word) {
    // Looks past one sign for a digit, so "+5" and "-5" pass while "", "-" and "abc" give nothing.
    // Only that first digit is checked here.
    const char digit = word[*word == '+' || *word == '-' ? 1 : 0];
    if (digit < '0' || digit > '9') return std::nullopt;
    return sjis_parse_int(word);
}

// A program, a note, a bank or a drum set.
std::optional<uint8_t> parse_index(const char* word) {
    const auto number = synthmod_parse_int(word);
    if (!number || *number < 0 || *number > midi::data_mask) return std::nullopt;
    return static_cast<uint8_t>(*number);
}

std::optional<uint8_t> parse_pan(const char* word) {
    if (sjis_equal_nocase(word, "left")) return pan_left;
    if (sjis_equal_nocase(word, "center")) return pan_centre;
    if (sjis_equal_nocase(word, "right")) return pan_right;
    const auto percent = synthmod_parse_int(word);
    if (!percent) return std::nullopt;
    // Maps -100..100 onto 0..127 with 64 in the middle: -100 gives 100 / 200 = 0, 0 gives 12800 /
    // 200 = 64, and 100 gives 25500 / 200 = 127. The added 12800 keeps the sum positive, so the
    // division always rounds down.
    return static_cast<uint8_t>((std::clamp(*percent, -100, 100) * pan_right + pan_centre * 200) / 200);
}

Words synthmod_tokenize(char* line, std::span<char*> words) {
    char* end = line;
    // Finds the '#' that begins a comment, passing over those in quotes: `dir "a#b" # c` is cut
    // before the second one. With a quote left open, the rest of the line is kept.
    for (bool quoted = false; *end && (quoted || *end != '#'); ++end) quoted ^= *end == '"';
    *end = '\0';
    // The words point into `line`, so they last only until it is read into again.
    return words.first(sjis_split_args(line, words));
}

void synthmod_add_path(SynthConfig& config, const char* folder) {
    HostPath path;
    // A folder that is listed already keeps its place; naming it again does not move it to the
    // front.
    if (!hostfile_path_join(path, folder, "") || contains_path(config.folders, path.data())) return;
    // The newest goes to the front, to be searched first. Once the list is full, further folders
    // are dropped.
    if (config.folders.size() < max_folders) config.folders.insert(config.folders.begin(), path.data());
}

void synthmod_add_dir(SynthConfig& config, const char* word) {
    constexpr const char* placeholder = "${basedir}";
    // The placeholder counts only at the start of the word.
    if (sjis_compare_prefix_nocase(word, placeholder) != 0) return synthmod_add_path(config, word);
    HostPath base;
    sjis_copy(base, hostfile_program_path(""));
    // What follows the placeholder normally brings its own separator, as in "${basedir}/patches",
    // so the one at the end of the base is removed.
    hostfile_path_cut_separator(base.data());
    synthmod_add_path(config, (std::string(base.data()) + (word + std::strlen(placeholder))).c_str());
}

void apply_option(SynthDefinition& definition, const char* key, const char* value) {
    using Envelope = SynthDefinition::Envelope;
    if (sjis_equal_nocase(key, "amp")) {
        // Values outside 0..400 are pulled to the nearer end. A word that is no number leaves the
        // setting as it was, here and in the two options below.
        if (const auto amp = synthmod_parse_int(value)) definition.amp_percent = std::clamp(*amp, 0, max_amp_percent);
    } else if (sjis_equal_nocase(key, "note")) {
        if (const auto note = parse_index(value)) definition.note = note;
    } else if (sjis_equal_nocase(key, "pan")) {
        if (const auto pan = parse_pan(value)) definition.pan = pan;
    } else if (const bool strip = sjis_equal_nocase(key, "strip"); strip || sjis_equal_nocase(key, "keep")) {
        if (sjis_equal_nocase(value, "env")) definition.envelope = strip ? Envelope::strip : Envelope::keep;
        if (sjis_equal_nocase(value, "loop")) definition.strip_loop = strip;
        // There is no "keep=tail": it changes nothing, and does not undo an earlier "strip=tail".
        if (sjis_equal_nocase(value, "tail") && strip) definition.strip_tail = true;
    }
}

void synthmod_set_instrument(SynthConfig& config, SynthDefinitions& table, Words words) {
    const auto number = parse_index(words[0]);
    if (!number) return;
    // Replaces the entire entry, so a later line for the same number inherits no options from an
    // earlier one. The caller must pass at least two words.
    SynthDefinition& definition = table[*number] = {.patch_name = words[1]};
    // Drums start with their own number as the note and with envelope and loop stripped. This
    // comes before the options, so that "keep=loop", for example, can still reverse it.
    if (&table == &config.drums) {
        definition.note = number;
        definition.envelope = SynthDefinition::Envelope::strip;
        definition.strip_loop = true;
    }
    for (char* const option : words.subspan(2)) {
        // The option is split in place at its first '='; one without it is passed over.
        char* const sign = std::strchr(option, '=');
        if (!sign) continue;
        *sign = '\0';
        apply_option(definition, option, sign + 1);
    }
}

int synthmod_read_cfg(Reading& reading, const char* name);

void read_line(Reading& reading, Words words) {
    SynthConfig& config = reading.config;
    SynthDefinitions*& table = reading.table;
    if (sjis_equal_nocase(words[0], "dir")) {
        for (const char* folder : words.subspan(1)) synthmod_add_dir(config, folder);
    } else if (sjis_equal_nocase(words[0], "source")) {
        // The result is dropped on purpose of going on: a sourced file that can't be read does not
        // end this one.
        for (const char* name : words.subspan(1)) synthmod_read_cfg(reading, name);
    } else if (const bool tones = sjis_equal_nocase(words[0], "bank");
               tones || sjis_equal_nocase(words[0], "drumset")) {
        if (const auto number = parse_index(words[1])) {
            // "bank 1" selects no table, so the lines under it are ignored instead of overwriting
            // bank 0. A word that is no valid number never gets here, and the current table stays.
            table = *number != 0 ? nullptr : tones ? &config.tones : &config.drums;
        }
    } else if (table && !sjis_equal_nocase(words[0], "default")) {
        synthmod_set_instrument(config, *table, words);
    }
}

int synthmod_read_cfg(Reading& reading, const char* name) {
    if (reading.open_files.size() >= max_depth || reading.files_left == 0) return -1;
    // Taken before the search, so names that can't be found use up the allowance too.
    --reading.files_left;
    const auto path = synthmod_find_file(reading.config, name);
    // Refuses a file that is still being read further up, which would otherwise source itself in a
    // circle. Sourcing a file again after it has ended is allowed.
    if (!path || contains_path(reading.open_files, path->c_str())) return -1;
    const ScopedTextFile file = textfile_open_read(path->c_str(), read_buffer_size);
    if (!file) return -1;

    // Must be matched by the `pop_back` below, so the loop between them must not return.
    reading.open_files.push_back(*path);
    for (std::array<char, line_size> line; textfile_read_line(*file, line) == 0;) {
        std::array<char*, max_words> room;
        const Words words = synthmod_tokenize(line.data(), room);
        // Guarantees `words[1]` to everything that `read_line` does.
        if (words.size() >= 2) read_line(reading, words);
    }
    reading.open_files.pop_back();
    return 0;
}

}  // namespace

int synthmod_configure(SynthConfig& config) {
    synthmod_add_path(config, "");  // for names that are whole paths
    // Added second and so searched first, ahead of the bare name. Folders from the configuration
    // then go in front of both.
    synthmod_add_path(config, hostfile_program_path(""));
    Reading reading{config};
    return synthmod_read_cfg(reading, "timidity.cfg");
}

std::optional<std::string> synthmod_find_file(const SynthConfig& config, const std::string& name) {
    if (name.empty()) return std::nullopt;
    for (const std::string& folder : config.folders) {
        // Each folder ends in its separator, so joining is plain concatenation.
        std::string path = folder + name;
        if (hostfile_get_attributes(path.c_str()) != file_attribute::missing) return path;
    }
    return std::nullopt;
}

}  // namespace ovx
