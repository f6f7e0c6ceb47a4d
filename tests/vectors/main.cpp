// cpu-vectors DIR: runs the instruction recordings of a real 80C286 in DIR on the interpreter.
//
// Each .txt file has one case per line, with hexadecimal numbers:
//
//   name | registers before | memory before | registers after | mask of the defined flags | memory that changed
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/memory.h"
#include "cpu/state.h"

namespace ovx {
namespace {

// Later failures are still counted, but not printed.
constexpr int mismatches_shown = 20;

// Refers to the live CPU state, so one table serves both to load the registers before a step and
// to compare them after it.
struct Field {
    const char* name;
    uint16_t& value;
};

// In the order of the recordings.
const std::array<Field, 14> fields = {{
    {"ax", cpu.regs[AX]},
    {"bx", cpu.regs[BX]},
    {"cx", cpu.regs[CX]},
    {"dx", cpu.regs[DX]},
    {"cs", cpu.selector[CS]},
    {"ss", cpu.selector[SS]},
    {"ds", cpu.selector[DS]},
    {"es", cpu.selector[ES]},
    {"sp", cpu.regs[SP]},
    {"bp", cpu.regs[BP]},
    {"si", cpu.regs[SI]},
    {"di", cpu.regs[DI]},
    {"ip", cpu.ip},
    {"flags", cpu.flags},
}};

using Numbers = std::vector<uint32_t>;
using Memory = std::map<uint32_t, uint8_t>;

// The registers stand in the order of fields; the memory maps linear addresses to bytes.
struct Snapshot {
    Numbers registers;
    Memory memory;
};

struct Recording {
    // Points into the line that was parsed, which must outlive the recording.
    std::string_view name;
    Snapshot before, after;
    uint32_t flag_mask;
};

// Keeps empty pieces, so that a column keeps its position when it is blank: "a||b" gives "a", ""
// and "b". Empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    for (size_t end; (end = text.find_first_of(separators)) != std::string_view::npos; text.remove_prefix(end + 1)) {
        pieces.push_back(text.substr(0, end));
    }
    pieces.push_back(text);
    return pieces;
}

std::optional<Numbers> parse_numbers(std::string_view text) {
    Numbers numbers;
    // The equals sign separates like a space, so "100=ff 101=0" becomes four numbers. Taking \r as
    // well lets files with Windows line ends through.
    for (const std::string_view word : split(text, " =\r")) {
        if (word.empty()) continue;
        const auto [end, error] = std::from_chars(word.begin(), word.end(), numbers.emplace_back(), 16);
        // Refuses a number that does not fit 32 bits, and a word with anything left over, such as
        // "12g".
        if (error != std::errc{} || end != word.end()) return std::nullopt;
    }
    return numbers;
}

std::optional<Snapshot> parse_snapshot(std::string_view registers, std::string_view memory) {
    const auto values = parse_numbers(registers);
    const auto pairs = parse_numbers(memory);
    // Memory comes as pairs of address and value, so an odd count means that a number is missing.
    if (!values || values->size() != fields.size() || !pairs || pairs->size() % 2 != 0) return std::nullopt;

    Snapshot snapshot{*values, {}};
    for (size_t i = 0; i < pairs->size(); i += 2) {
        // Later code indexes guest_memory and the pattern with this address unchecked, so it has
        // to be refused here.
        if ((*pairs)[i] >= address::high_memory_end) return std::nullopt;
        snapshot.memory[(*pairs)[i]] = (*pairs)[i + 1];
    }
    return snapshot;
}

std::optional<Recording> parse_recording(std::string_view line) {
    const auto parts = split(line, "|");
    if (parts.size() != 6) return std::nullopt;
    auto before = parse_snapshot(parts[1], parts[2]);
    // The flag mask sits between the two halves of the state after, hence columns 3 and 5.
    auto after = parse_snapshot(parts[3], parts[5]);
    const auto mask = parse_numbers(parts[4]);
    if (!before || !after || !mask || mask->size() != 1) return std::nullopt;
    return Recording{parts[0], std::move(*before), std::move(*after), mask->front()};
}

// Loads the state before and executes one step. The result stays in cpu and guest_memory for the
// caller to compare.
void run(const Recording& recording) {
    cpu_reset();
    // With the A20 line on, addresses above 1 MB do not wrap round to 0.
    cpu.address_mask = a20_on_mask;
    cpu.remaining_clocks = cpu.slice_clocks = 1 << 24;
    for (size_t i = 0; i < fields.size(); ++i) fields[i].value = recording.before.registers[i];
    // The loop above stored the selectors as bare numbers; set_segment makes the CPU load them as
    // segments.
    for (const Segment segment : {ES, CS, SS, DS}) cpu.set_segment(segment, cpu.selector[segment]);

    // A write that is left out must not pass on what an earlier case left behind.
    for (const auto& [linear, byte] : recording.after.memory) guest_memory[linear] = ~byte;
    // Has to come after the inverted bytes, since an address may be in both lists. A byte that
    // goes from 12 to 34 is first set to CB, then to 12, and the instruction must make it 34.
    for (const auto& [linear, byte] : recording.before.memory) guest_memory[linear] = byte;
    cpu_step();
}

// The flags are undefined after a divide error, and so is the copy that it pushes: the word at the address returned.
std::optional<uint32_t> undefined_flags_copy(const Recording& recording) {
    const auto mentions = [&](const char* word) { return recording.name.find(word) != std::string_view::npos; };
    // Positions in fields.
    constexpr size_t ss = 5, sp = 8;
    const Numbers& before = recording.before.registers;
    // A changed stack pointer tells that the division faulted, as these instructions do not
    // otherwise touch the stack. The flags are pushed first: with sp at 0100 they land at 00FE.
    // Searching for "div" finds idiv too.
    if ((mentions("div") || mentions("aam")) && before[sp] != recording.after.registers[sp]) {
        return address::linear(before[ss], before[sp] - 2);
    }
    return std::nullopt;
}

// Lists the bytes that must keep their value along with those that change, so an unwanted write to
// an operand shows as well.
Memory expected_memory(const Recording& recording) {
    Memory memory = recording.before.memory;
    if (const auto pushed_flags = undefined_flags_copy(recording)) {
        // The push has replaced these two bytes, so their values from before no longer hold.
        memory.erase(*pushed_flags);
        memory.erase(*pushed_flags + 1);
    }
    for (const auto& [linear, byte] : recording.after.memory) memory[linear] = byte;
    return memory;
}

std::string format(const char* pattern, auto... values) {
    char text[80];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The bytes that no case lists: a pattern without runs, so that a write anywhere else shows.
using Unlisted = std::array<uint8_t, address::high_memory_end>;

const Unlisted& unlisted() {
    static const Unlisted bytes = [] {
        Unlisted pattern;
        // The top byte of the product changes at each step: addresses 0, 1 and 2 get 00, 9E and
        // 3C.
        for (uint32_t linear = 0; linear < pattern.size(); ++linear) pattern[linear] = (linear * 0x9E3779B1U) >> 24;
        return pattern;
    }();
    return bytes;
}

// Reports the bytes that changed though the case does not list them, and puts every byte back.
std::string stray_writes(const Recording& recording) {
    const auto restore = [](uint32_t linear) { guest_memory[linear] = unlisted()[linear]; };
    // The listed bytes have been compared already. Once they are back to the pattern, whatever
    // still differs is a stray write.
    for (const Memory* listed : {&recording.before.memory, &recording.after.memory}) {
        for (const auto& entry : *listed) restore(entry.first);
    }
    if (const auto pushed_flags = undefined_flags_copy(recording)) {
        // The step did write this word, but its value is undefined, so it is put back without a
        // report.
        restore(*pushed_flags);
        restore(*pushed_flags + 1);
    }

    // Comparing whole blocks first keeps the scan quick, as few cases leave a difference. The size
    // of the pattern must be a multiple of this.
    constexpr uint32_t block_size = 0x1000;
    std::string report;
    for (uint32_t block = 0; block < unlisted().size(); block += block_size) {
        if (std::memcmp(&guest_memory[block], &unlisted()[block], block_size) == 0) continue;
        for (uint32_t linear = block; linear < block + block_size; ++linear) {
            const uint8_t expected = unlisted()[linear], actual = guest_memory[linear];
            if (expected != actual)
                report += format("    [%x]: expected %02x, unwritten, got %02x\n", linear, expected, actual);
            restore(linear);
        }
    }
    return report;
}

// Empty when the interpreter agrees with the chip.
std::string mismatches(std::string_view line) {
    const std::optional<Recording> recording = parse_recording(line);
    if (!recording) return "    malformed line\n";
    run(*recording);

    std::string report;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The flags are recognised by the address that the field refers to; the other registers
        // are compared in all 16 bits.
        const uint32_t mask = &fields[i].value == &cpu.flags ? recording->flag_mask : 0xFFFF;
        const uint32_t expected = recording->after.registers[i] & mask, actual = fields[i].value & mask;
        if (expected != actual) report += format("    %s: expected %04x, got %04x\n", fields[i].name, expected, actual);
    }
    for (const auto& [linear, expected] : expected_memory(*recording)) {
        const uint8_t actual = guest_memory[linear];
        if (expected != actual) report += format("    [%x]: expected %02x, got %02x\n", linear, expected, actual);
    }
    // Must come last: it wipes the bytes that the loop above compares, and leaves memory ready for
    // the next case.
    return report + stray_writes(*recording);
}

int run_folder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // If the folder cannot be opened, error is set and the loop has no rounds, which leaves files
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // The order of a directory is unspecified; sorting makes the same failures appear first in
    // each run.
    std::ranges::sort(files);
    if (files.empty()) std::printf("%s: %s\n", folder.c_str(), error ? "no such folder" : "no recordings");

    mem_clear_all();
    // Done once for all files, because stray_writes puts the pattern back after each case.
    std::ranges::copy(unlisted(), guest_memory.begin());
    int passed = 0, failed = 0;
    for (const auto& file : files) {
        std::ifstream stream(file);
        if (!stream) std::printf("%s: cannot be read\n", file.c_str()), ++failed;
        // Empty lines count too, so the number printed matches the one in an editor.
        int number = 1;
        for (std::string line; std::getline(stream, line); ++number) {
            if (line.empty()) continue;
            const std::string report = mismatches(line);
            if (report.empty()) {
                ++passed;
            } else if (++failed <= mismatches_shown) {
                const std::string name = line.substr(0, line.find('|'));
                std::printf("%s:%d: %s\n%s", file.c_str(), number, name.c_str(), report.c_str());
            }
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A run without a single pass is a failure, so an empty or mistyped folder cannot look like
    // success.
    return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace
}  // namespace ovx

int main(int argc, char** argv) {
    if (argc == 2) return ovx::run_folder(argv[1]);
    std::fputs("usage: cpu-vectors DIR\n", stderr);
    // Differs from the 1 of failed recordings, so a script can tell the two apart.
    return 2;
}
