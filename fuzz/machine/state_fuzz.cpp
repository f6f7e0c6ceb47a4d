// State files: a busy machine's file is edited, checked and loaded, and the machine then runs, draws and sounds.
//
// The input chooses the machine and lists the edits. One bad record fails the whole load, so the edit that finds most
// is the scramble: many changes to one record, of which those stay that the record's own check lets through.
#include <optional>
#include <random>
#include <string>

#include "bios/hostdrv/hostdrv.h"
#include "common/sjis.h"
#include "cpu/cpu.h"
#include "disk/fdd.h"
#include "disk/sxsi.h"
#include "machine/devices/dmac.h"
#include "machine/devices/egc.h"
#include "machine/devices/keyboard.h"
#include "pccore/pccore.h"
#include "sound/boards/fmboard.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/opn_timer.h"
#include "sound/chips/pcm86.h"
#include "state/sections.h"
#include "state/statefile.h"
#include "support/disk_images.h"
#include "support/headless/busy_machine.h"
#include "support/headless/dos_redirector.h"
#include "support/headless/listener.h"
#include "support/patch_file.h"
#include "support/state_file.h"
#include "support/target.h"

namespace ovx {
namespace {

using enum SoundBoardType;
using Random = std::minstd_rand;

struct MachineKind {
    const char* model;
    SoundBoardType board;
};

constexpr MachineKind kinds[] = {
    {"VX", pc9801_86_adpcm}, {"VM", pc9801_118},    {"EPSON", pc9801_14},
    {"VX", amd98},           {"VM", pc9801_26k_86}, {"VX", spark},
};

// ---- The machine

// One machine serves every input, since a load takes nothing over from the one before.
class Bench {
public:
    Bench() {
        folder.write("sine.pat", patch_file({looped_sine()}));
        folder.write("timidity.cfg", "bank 0\n0 sine");
        folder.write("private", "not for the guest");
        put_back_files();

        EmulatorSettings chosen;
        chosen.power_on_test = false;
        chosen.graphic_charger = GraphicCharger::egc;
        chosen.extended_memory_mb = 0;
        chosen.latency_ms = 100;
        chosen.hostdrv_access = file_access::read | file_access::write;
        sjis_copy(chosen.hostdrv_root, folder.path("root").c_str());
        sjis_copy(chosen.hdd_image[0], folder.path("hard.hdi").c_str());
        machine.emplace(chosen, &folder);
    }

    const Bytes& state_of(size_t kind) {
        if (states_[kind].empty()) states_[kind] = make_state(kinds[kind]);
        return states_[kind];
    }

    void put_back_files() const {
        static const Bytes floppy = d88_image(guest_program("busy"), small_floppy), hard_disk = hdi_image({});
        folder.write("busy.d88", floppy);
        folder.write("hard.hdi", hard_disk);
        folder.write("root/first", "one");
        folder.write("root/second", "two");
    }

    TempFolder folder;
    std::optional<TestMachine> machine;

private:
    static constexpr FloppyShape small_floppy{4, 8, 1024, floppy_1250k.d88_media, floppy_1250k.fdi_type};

    Bytes make_state(const MachineKind& kind) {
        sjis_copy(settings.model, kind.model);
        settings.sound_board = kind.board;
        settings.extended_memory_mb = kind.board == amd98;
        pccore_reset();

        DosRedirector dos(*machine, 5);
        dos.command("open_hostdrv");
        dos.open("\\FIRST", 2);
        dos.set_path("\\????????.???", "???????????");
        dos.call(0x1B);
        cpu_set_reset_vector();

        require(boot_busy_guest(*machine));
        kbd_queue_key(0x1D);
        require(statefile_save(folder.path("state").c_str()) == 0);
        return folder.read("state");
    }

    std::array<Bytes, std::size(kinds)> states_;
};

// ---- Edits

struct CheckedRecord {
    std::span<uint8_t> bytes;
    bool (*accepts)(const void* record);
};

template <class Record>
CheckedRecord record_at(Bytes& payload, size_t offset) {
    return {std::span(payload).subspan(offset, sizeof(Record)),
            [](const void* record) { return is_valid(*static_cast<const Record*>(record)); }};
}

// Of a file that is still as it was saved.
std::vector<CheckedRecord> records_of(ParsedState& state, SoundBoardType board) {
    std::vector<CheckedRecord> records = {record_at<DmaController>(state["DMAC"], 0),
                                          record_at<EgcState>(state["EGC"], 0)};
    for (const StateSectionEntry& entry : statefile_sections()) {
        const std::string tag(entry.tag.text.begin(), std::ranges::find(entry.tag.text, '\0'));
        if (entry.accepts) records.push_back({state[tag], entry.accepts});
    }
    if (board == pc9801_14 || board == amd98) return records;

    Bytes& chips = state["FMBOARD"];
    records.push_back(record_at<OpnTimerState>(chips, 4));
    records.push_back(record_at<FmBoardRegisters>(chips, 4 + sizeof(OpnTimerState)));
    size_t end = chips.size();
    if (board == pc9801_118) records.push_back(record_at<Cs4231State>(chips, end -= sizeof(Cs4231State)));
    if (board == pc9801_86_adpcm || board == pc9801_26k_86) {
        records.push_back(record_at<Pcm86State>(chips, end -= sizeof(Pcm86State)));
    }
    if (board == pc9801_86_adpcm || board == spark) {
        records.push_back(record_at<AdpcmbState>(chips, end - sizeof(AdpcmbState)));
    }
    return records;
}

// A large record is mostly a buffer, with its fields at the ends.
size_t place_in(size_t size, Random& random) {
    constexpr size_t fields = 128;
    const size_t offset = random() % (size > 2048 && random() % 8 ? fields : size);
    return random() % 4 ? offset : size - 1 - offset;
}

uint32_t awkward_number(Random& random) {
    const uint32_t bit = 1U << random() % 32;
    const uint32_t numbers[] = {0, bit, bit - 1, 0 - bit, 0x7FFFFFFF, 0x80000000, static_cast<uint32_t>(random())};
    return numbers[random() % std::size(numbers)];
}

// `width` is 1, 2 or 4, and the place is rounded down to it.
void put_number(std::span<uint8_t> bytes, size_t place, size_t width, uint32_t number) {
    place -= place % width;
    std::copy_n(bytes_of(number).begin(), std::min(width, bytes.size() - place), &bytes[place]);
}

void scramble(const CheckedRecord& record, int changes, Random& random) {
    while (changes-- > 0) {
        const size_t place = place_in(record.bytes.size(), random);
        const auto rest = record.bytes.subspan(place - place % 4);
        const auto word = rest.first(std::min<size_t>(4, rest.size()));
        const Bytes before(word.begin(), word.end());
        const size_t width = size_t{1} << random() % 3;
        put_number(record.bytes, place, width, awkward_number(random));
        if (!record.accepts(record.bytes.data())) std::ranges::copy(before, word.begin());
    }
}

enum class Edit : uint8_t { number, number_from_end, resize, remove, repeat, swap, retag, count };

void edit_section(ParsedState& state, FuzzInput& input) {
    auto& sections = state.sections;
    const auto edit = static_cast<Edit>(input.byte() % static_cast<int>(Edit::count));
    const auto section = sections.begin() + static_cast<ptrdiff_t>(input.byte() % sections.size());
    Bytes& payload = section->payload;
    const uint16_t operand = input.word();
    switch (edit) {
        case Edit::resize: payload.resize(operand); break;
        case Edit::remove: section->tag = "GONE"; break;
        case Edit::repeat: sections.insert(sections.end() - 1, ParsedState::Section(*section)); break;
        case Edit::swap: std::swap(*section, sections[operand % sections.size()]); break;
        case Edit::retag: section->tag = sections[operand % sections.size()].tag; break;
        default:
            if (payload.empty()) break;
            const size_t offset = operand % payload.size(), width = size_t{1} << input.byte() % 3;
            put_number(payload, edit == Edit::number ? offset : payload.size() - 1 - offset, width, input.dword());
    }
}

// The file's header, a section's header, or the file's end.
void damage(Bytes& file, const ParsedState& state, FuzzInput& input) {
    const size_t sections_before = input.byte() % state.sections.size();
    size_t place = 0;
    for (const auto& section : std::span(state.sections).first(sections_before)) {
        place += 16 + (section.payload.size() + 15) / 16 * 16;
    }
    place += input.byte() % 64;
    if (const uint8_t value = input.byte()) {
        file[place] ^= value;
    } else {
        file.resize(place);
    }
}

// The guest writes to its disks, so no image may lie outside the folder.
bool stays_in_folder(const ParsedState& state, const TempFolder& folder) {
    constexpr size_t reference_size = 276, sxsi_types_size = 12;
    for (const auto& [tag, version, payload] : state.sections) {
        if (tag != "FDD" && tag != "SXSI") continue;
        for (size_t at = tag == "FDD" ? 0 : sxsi_types_size; at < payload.size(); at += reference_size) {
            const auto start = payload.begin() + static_cast<ptrdiff_t>(at);
            const std::string path(start, std::find(start, payload.end(), 0));
            if (!path.empty() && (!path.starts_with(folder.path() + '\\') || path.find("..") != path.npos)) {
                return false;
            }
        }
    }
    return true;
}

// ---- After the load

// The guest in the file leaves many ports alone.
void poke_devices(int accesses, Random& random) {
    constexpr struct {
        uint16_t first, count;
    } ports[] = {{0x00, 0x40}, {0x40, 0x40}, {0x80, 0x40}, {0x90, 4},  {0xA0, 4},  {0x60, 4},
                 {0xC0, 0x30}, {0x188, 8},   {0x4A0, 16},  {0x7ED, 3}, {0x8E1, 9}, {0xF40, 8},
                 {0x7FD9, 7},  {0xA460, 14}, {0xE0D0, 3},  {0xE0D0, 1}};
    while (accesses-- > 0) {
        const auto& range = ports[random() % std::size(ports)];
        const auto port = static_cast<uint16_t>(range.first + random() % range.count);
        const uint32_t memory = address::text_vram + random() % (address::rom - address::text_vram);
        switch (random() % 4) {
            case 0: ioport_in8(port); break;
            case 1: mem_write16(memory, mem_read16(memory ^ 1)); break;
            default: ioport_out8(port, static_cast<uint8_t>(random()));
        }
    }
}

void use_host_drive(TestMachine& machine) {
    DosRedirector dos(machine, 5);
    dos.call(0x1C);
    dos.write("written");
    dos.call(0x06);
    require(machine.folder().read_text("private") == "not for the guest");
}

}  // namespace

// Each machine as it is, and with each of its records scrambled.
std::vector<Bytes> fuzz_seeds() {
    std::vector<Bytes> seeds;
    for (uint8_t kind = 0; kind < std::size(kinds); ++kind) {
        seeds.push_back({kind, 0x01});
        constexpr uint8_t most_records = 36;
        Bytes seed = {kind, 0x02, kind, 0, 100, most_records};
        for (uint8_t record = 0; record < most_records; ++record) seed.insert(seed.end(), {record, 30});
        seed.insert(seed.end(), {2, 0, 26, 12, 0, 2, 100, 0, 0, 0, 1, 1, 5, 0, 2, 0, 0, 1, 0});  // two clocks
        seeds.push_back(seed);
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    static Bench bench;
    FuzzInput input(bytes);
    const size_t kind = input.byte() % std::size(kinds);
    ParsedState state(bench.state_of(kind));
    const uint8_t options = input.byte();
    Random random(input.word());
    const int accesses = input.byte();

    const auto records = records_of(state, kinds[kind].board);
    for (int count = input.byte() % 64; count > 0; --count) {
        const CheckedRecord& record = input.pick(records);
        scramble(record, input.byte(), random);
    }
    for (int count = input.byte() % 8; count > 0; --count) edit_section(state, input);
    Bytes file = state.bytes();
    if (input.byte() == 1) {
        damage(file, state, input);
        state = ParsedState(file);
    }
    if (!stays_in_folder(state, bench.folder)) return;

    for (uint32_t drive = 0; drive < floppy_drives; ++drive) fdd_eject(drive);
    bench.put_back_files();
    settings.raster_palette = options & 0x02;
    settings.upd72020 = options & 0x04;
    settings.calendar_follows_host = options & 0x08;

    const std::string path = bench.folder.write("state", file);
    std::array<char, 64> conflicts;
    statefile_check(path.c_str(), conflicts);
    statefile_load(path.c_str());

    for (int frame = 0; frame < 2; ++frame) {
        if (frame == (options >> 4 & 1)) poke_devices(accesses, random);
        if (frame == (options >> 5 & 1)) pull_block();
        bench.machine->run_frames(1, true);
    }
    if (options & 0x01) use_host_drive(*bench.machine);
}

}  // namespace ovx
