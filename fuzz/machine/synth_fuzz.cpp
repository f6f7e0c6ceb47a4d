// The synthesizer behind its MIDI interface. The input is the rate, a configuration and a patch (each after its
// length), and then what the guest does at the ports while it listens.
#include <cctype>
#include <string>

#include "sound/midi/midi_out.h"
#include "sound/midi/mpu98.h"
#include "support/headless/listener.h"
#include "support/patch_file.h"
#include "support/sound_driver.h"
#include "support/target.h"

namespace ovx {
namespace {

constexpr uint16_t data_port = 0xE0D0, command_port = 0xE0D2;

// A configuration has these words, a byte each, in place of letters. So it can name no file of the host's.
constexpr std::string_view words[] = {
    "dir",  "source", "default", "bank",  "drumset", "amp=",  "note=", "pan=",       "keep=",        "strip=", "env",
    "loop", "tail",   "left",    "right", "center",  "patch", "sine",  "${basedir}", "timidity.cfg", "/more"};
// The words take the bytes 0x80 to 0x94, all above ASCII, so a code cannot be confused with a
// digit, a space or a newline. Inserting a word in the middle of the table shifts the codes after
// it, and stored inputs then read differently.
constexpr uint8_t first_word = 0x80;

// Each byte becomes a word, itself or nothing: 0x85 '1' '2' '0' gives "amp=120", while a plain
// letter, dot or slash is dropped.
std::string spell_out(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        if (byte >= first_word && byte < first_word + std::size(words)) {
            text += words[byte - first_word];
        } else if (!std::isalpha(byte) && byte != '.' && byte != '/' && byte != '\\') {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

// Goes through the words in table order and puts a code for each, so "keep=env" becomes 0x88 0x8A.
// The search restarts at the front after each replacement, and ends because no word contains a
// code.
Bytes abridge(std::string text) {
    for (size_t i = 0; i < std::size(words); ++i) {
        for (size_t at; (at = text.find(words[i])) != text.npos;) {
            text.replace(at, words[i].size(), 1, static_cast<char>(first_word + i));
        }
    }
    return to_bytes(text);
}

// A step is one of these and a byte.
enum Step : uint8_t { command, data, read, wait, step_count };

void take_step(TestMachine& machine, FuzzInput& input) {
    const auto step = static_cast<Step>(input.byte() % step_count);
    const uint8_t value = input.byte();
    switch (step) {
        case command: ioport_out8(command_port, value); break;
        case data:
            // At most 15 bytes follow, so a random count cannot swallow the rest of the input.
            for (const uint8_t byte : input.take(value % 16)) ioport_out8(data_port, byte);
            break;
        case read: ioport_in8(value % 2 ? command_port : data_port); break;
        default:
            // A wait counts in 10000ths of `cpu_clock`, so 255 is 25.5 ms of machine time.
            // Multiplying first, in 64 bits, keeps the precision without overflow.
            machine.pass_clocks(int64_t{value} * config.cpu_clock / 10000);
            sound_sync();
            // Nobody plays the sound, so what has been mixed is dropped to leave room for the next
            // wait.
            sound_stream.filled = 0;
            break;
    }
    // Checked after every step, so that a failure points at the step that broke the state.
    require(is_valid(mpu98));
}

// Must write the fields in the order in which `fuzz_one` reads them. Each length is 16 bits, low
// byte first, so neither file may reach 65536 bytes.
Bytes seed(uint8_t rate, const PatchSample& sample, const Bytes& steps) {
    const Bytes configuration = abridge(
        "dir ${basedir}/more\nsource timidity.cfg # 1\ndefault sine\nbank 0\n0 patch amp=120\n1 \"sine\" pan=-20\n"
        "2 patch note=70 keep=env strip=tail\ndrumset 0\n36 patch pan=left\n38 patch keep=loop keep=env pan=right\n");
    Bytes input{rate};
    for (const Bytes& file : {configuration, patch_file({sample, sample})}) {
        input.insert(input.end(), {low_byte(file.size()), high_byte(file.size())});
        input.insert(input.end(), file.begin(), file.end());
    }
    input.insert(input.end(), steps.begin(), steps.end());
    return input;
}

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    // clang-format off
    const Bytes uart{
        command, 0x3F,
        data, 14, 0x90, 69, 127, 100, 90, 0x99, 36, 99, 38, 99, 0xC1, 2, 0xD0, 50, wait, 100,
        data, 15, 0xB1, 10, 30, 64, 127, 0x91, 60, 100, 60, 0, 0xE0, 0, 100, 0xC2, 1, wait, 30,
        data, 11, 0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 1, 0, 0xF7,
        data, 9, 0xB0, 6, 24, 123, 0, 0x92, 40, 80, 0xF8, wait, 255,
        data, 6, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The number after `data` must match the bytes that follow it. One too few, and the leftover
    // byte would be read as the next step.
    const Bytes intelligent{
        command, 0xEC, data, 1, 0x03, command, 0x8F, command, 0x95, command, 0x0A, wait, 60, read, 1, read, 0,
        data, 3, 2, 0xE0, 200, data, 4, 0, 0x90, 69, 127, data, 3, 3, 69, 0, data, 3, 1, 0xC0, 2, wait, 200,
        command, 0xD0, data, 3, 0x99, 36, 100, command, 0xDF, data, 3, 0xF0, 1, 0xF7,
        data, 3, 0xF8, 0, 0xFC, wait, 200, command, 0x05};
    // clang-format on
    std::vector<Bytes> seeds;
    for (const uint8_t modes : {0x00, 0x05, 0x13, 0x6D}) {
        const PatchSample sample{.data = {0, 9000, 30000, 100, -30000, -5, 0, 77},
                                 .modes = modes,
                                 .loop_start = 1,
                                 .loop_end = 6,
                                 .envelope_rates = {63, 62, 60, 63, 63, 63},
                                 .envelope_offsets = {250, 200, 180, 100, 50, 0}};
        // The size before the push is the seed's number, 0 to 7, and serves as its rate byte, so
        // the seeds don't all ask for the same rate.
        for (const Bytes& steps : {uart, intelligent}) seeds.push_back(seed(low_byte(seeds.size()), sample, steps));
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    // One machine serves every run: starting it takes far longer than a song.
    static TestMachine machine(with_board(SoundBoardType::none, 11025));
    // Written once, as no run overwrites it. It has to come after `machine`, whose folder it uses.
    static const std::string sine = machine.folder().write("more/sine.pat", patch_file({looped_sine()}));

    FuzzInput input(bytes);
    const uint32_t rate = input.pick(output_rates);
    machine.folder().write("timidity.cfg", spell_out(input.take(input.word())));
    machine.folder().write("patch.pat", input.take(input.word()));

    // The machine keeps its state between runs, so everything an earlier song may have left is
    // cleared here: streams, pending MIDI events, the interface and the module. Without this a
    // result would depend on the inputs before it. The module is closed and opened again only
    // after the new files are written, and at this run's rate.
    sound_reset_streams();
    event_remove(EventId::midi_tempo);
    event_remove(EventId::midi_wait);
    mpu98_reset();
    midiout_close_module();
    midiout_open_module(rate);
    mpu98_bind();
    // With at most 25.5 ms a wait, 200 steps keep a run within 5.1 seconds of machine time. Input
    // beyond that is ignored.
    for (int steps = 0; steps < 200 && !input.empty(); ++steps) take_step(machine, input);
}

}  // namespace ovx
