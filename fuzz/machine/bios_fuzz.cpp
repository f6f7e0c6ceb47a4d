// A guest that calls the BIOS, the LIO and the host drive with any registers, parameter blocks and work areas.
//
// The input is a configuration, a byte of options, and then steps. A call enters its service directly, which is quick;
// the ROM code that follows it runs when a later step asks for a frame. Booting costs far more than a call does, so one
// kind of step repeats the step before it many times, each with a few bytes changed.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "bios/hostdrv/paths.h"
#include "bios/lio/lio.h"
#include "common/sjis.h"
#include "disk/diskmedia.h"
#include "machine/devices/keystat.h"
#include "machine/event.h"
#include "support/disk_images.h"
#include "support/headless/booted_machine.h"
#include "support/headless/dos_redirector.h"
#include "support/headless/hostile_machine.h"

namespace ovx {
namespace {

using Dos = DosRedirector;

// The first byte of each step, modulo `steps`, picks one of these, and the seeds write the same
// values as bytes. A new step therefore goes before `steps`, and reordering the others changes
// what a stored input does.
enum Step : uint8_t { service, rom_routine, host_drive, scribble, port_write, key, eject, frame, vary, steps };

namespace option {
// Three bits make up `save`, so only one option byte in eight asks for the slow save and load.
// Testing it with a plain `&` would fire on any one of them.
constexpr uint8_t host_writable = 0x01, dos3 = 0x02, save = 0x1C;  // `save` needs all its bits
}

// ---- Calls

// The stubs of the entry block are numbered from its first; the disk wait is followed by the two boot traps.
enum Trap : uint8_t {
    keyboard = 2,
    serial,
    fdc_640k,
    fdc_1m,
    int18,
    int19,
    tape,
    int1a,
    int1b,
    int1c,
    int1f,
    disk_wait
};
// With `keyboard` at 2, `disk_wait` is 13, so there are 14 stubs. Numbers 14 and 15 are the boot
// traps, and the LIO entries start at 16.
constexpr uint32_t stubs = disk_wait + 1, first_lio = stubs + 2, traps = first_lio + lio_entries;

// Maps one dense number onto three separate ranges of addresses, so that a single input byte can
// reach any trap. `int18` is 6 and gives the entry block plus 0x80 + 24; 14 and 15 give the two
// boot traps, 4 bytes apart; 16 gives the first LIO stub. `trap` must be below `traps`.
uint32_t trap_address(uint32_t trap) {
    if (trap < stubs) return BiosRomImage::entry + 0x80 + 4 * trap;
    if (trap < first_lio) return BiosRomImage::boot_trap + 4 * (trap - stubs);
    return lio_first_trap + lio_stub_size * (trap - first_lio);
}

// The segments are relative to the usual one, so that zeros in the input give calls that work.
void choose_registers(FuzzInput& input) {
    // Seed::call writes its words in exactly this order, followed by DS and ES, so the two must
    // change together.
    for (uint16_t* reg : {&cpu.ax(), &cpu.bx(), &cpu.cx(), &cpu.dx(), &cpu.si(), &cpu.di(), &cpu.bp()}) {
        *reg = input.word();
    }
    for (const Segment segment : {DS, ES}) cpu.set_segment(segment, Registers::data_segment ^ input.word());

    // A length byte comes first and allows at most 63 bytes. The same block goes to DS:BX and
    // ES:BP, so a service finds it through either pair. This has to follow the registers, which
    // give the addresses.
    const auto block = input.take(input.byte() % 64);
    mem_write_block_seg(cpu.ds(), cpu.bx(), block);
    mem_write_block_seg(cpu.es(), cpu.bp(), block);
}

// As if an INT instruction had led there, from a program that then sleeps.
void interrupt_to(HostileMachine& machine, uint16_t segment, uint16_t offset) {
    static const Bytes sleep = {0xFB, 0xF4, 0xEB, 0xFC};
    // With the machine status word clear the CPU is in real mode, so the segments set below are
    // plain paragraph numbers, whatever an earlier step left behind.
    cpu.msw = 0;
    machine.load(sleep);
    // The order in which IRET pops them: IP, CS, flags. The service or routine thus returns to the
    // start of the code segment.
    const Bytes return_frame = words({0, TestMachine::code_segment, 0});
    cpu.sp() -= return_frame.size();
    mem_write_block_seg(cpu.ss(), cpu.sp(), return_frame);
    cpu.set_segment(CS, segment);
    cpu.ip = offset;
}

// Sets the guest up as if it had just met the trap, then dispatches it without running any guest
// code. IP ends one byte past the trap: for `int18`, at 0x99 in the entry block's segment. The
// registers come after interrupt_to, so the block they point to may also overwrite the return
// frame.
void call_service(HostileMachine& machine, FuzzInput& input) {
    const uint32_t trap = trap_address(input.byte() % traps);
    // An address below the entry block belongs to the LIO ROM, and so CS and IP are reckoned from
    // that ROM's base.
    const uint32_t base = trap < BiosRomImage::entry ? BiosRomImage::lio : BiosRomImage::entry;
    interrupt_to(machine, static_cast<uint16_t>(base >> 4), static_cast<uint16_t>(trap + 1 - base));
    choose_registers(input);
    bios_trap_dispatch(trap);
}

// Unlike call_service, this lets the guest's CPU run the ROM from the chosen offset, so it takes a
// whole frame. That is why run_variations leaves it out.
void call_rom_routine(HostileMachine& machine, FuzzInput& input) {
    constexpr uint16_t routines[] = {0x0000, 0x0002, 0x00E3, 0x0161, 0x01C4, 0x01FC, 0x022B, 0x0275, 0x02FD, 0x031C};
    interrupt_to(machine, BiosRomImage::segment, input.pick(routines));
    choose_registers(input);
    machine.run_frame();
}

void scribble_on_memory(FuzzInput& input) {
    constexpr uint32_t lio_work = BootedMachine::data + 0x620, lio_colours = BootedMachine::data + 0xA08;
    constexpr uint32_t places[] = {0x400,    0x500,    lio_work, lio_colours,      BootedMachine::data,
                                   Dos::cds, Dos::sft, Dos::sda, Dos::sda + 0x100, Dos::sda + 0x200,
                                   0x000,    0x600,    0xA3FE0};
    // A seed's {0, 0xBA, 1, 0xD0} picks 0x400, adds 0xBA and writes the one byte 0xD0 at 0x4BA.
    // Seeds refer to places by index, so new ones belong at the end.
    const uint32_t place = input.pick(places);
    const uint32_t offset = input.byte();
    const auto bytes = input.take(input.byte() % 32);
    poke(place + offset, {bytes.begin(), bytes.end()});
}

void write_port(FuzzInput& input) {
    const uint16_t port = input.word();
    ioport_out8(port, input.byte());
}

// ---- The host drive

// A drive whose root has neighbours, and a witness to what they held.
class HostDrive {
public:
    HostDrive(TestMachine& machine, uint8_t options)
        : dos_(machine, options & option::dos3 ? 3 : 5), is_writable_(options & option::host_writable) {
        // The last three lie outside the root. `root.txt` and `root2` start with the root's own
        // name, which a check by mere prefix would let through, and `a.txt` exists on both sides.
        // In Shift-JIS the second byte of 表 is 0x5C, the same as a backslash.
        for (const char* name : {"root/a.txt", "root/verylongname.html", "root/sub/b", "root/表示/ゲーム.dat", "a.txt",
                                 "root.txt", "root2/b"}) {
            folder_.write(name, "hello, world");
        }
        sjis_copy(settings.hostdrv_root, folder_.path("root").c_str());
        settings.hostdrv_access = file_access::read | (is_writable_ ? file_access::write : 0);
        // Taken once the files exist and before the guest can reach the drive.
        before_ = guarded_files();
        dos_.command("open_hostdrv");
    }

    // The maps are compared whole, so a file that was added or removed outside the permitted area
    // fails as surely as a changed one. The body runs before `folder_` is destroyed, while the
    // files are still there.
    ~HostDrive() { require(guarded_files() == before_); }

    // What a step leaves out stays as earlier steps left it, so that it can be scribbled on.
    void call(FuzzInput& input) {
        // Functions run from 0 to 0x31, of which the last two also close and open the drive. The
        // low six bits of `parts` say which pieces of input follow, in the order of the tests
        // below; Seed::dos relies on that order.
        const uint8_t function = input.byte() % 0x32, parts = input.byte();
        if (parts & 0x01) dos_.set_path(text(input));
        if (parts & 0x02) Dos::put_text(Dos::sda + dos_.at.fcb, text(input));
        if (parts & 0x04) dos_.set_current_directory(text(input));
        if (parts & 0x08) Dos::put_text(Dos::sda + dos_.at.name2, text(input));
        if (parts & 0x10) mem_write16(Dos::sft + 2, input.word());
        if (parts & 0x20) {
            Dos::Registers& regs = dos_.regs;
            for (uint16_t* reg : {&regs.cx, &regs.dx, &regs.bx, &regs.si, &regs.ds, &regs.parameter}) {
                *reg = input.word();
            }
        }
        cpu.msw = 0;
        if (function == 0x30) dos_.command("close_hostdrv");
        if (function == 0x31) dos_.command("open_hostdrv");
        dos_.call(function, (parts & 0xC0) != 0xC0);
    }

private:
    static std::string text(FuzzInput& input) {
        const auto bytes = input.take(input.byte());
        return {bytes.begin(), bytes.end()};
    }

    std::map<std::string, Bytes> guarded_files() const {
        std::map<std::string, Bytes> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.host_path())) {
            const std::string path = entry.path();
            // On a writable drive the guest may change what is below `root/`, so only the rest is
            // guarded; on a read-only one everything is. The folder `root` itself does not match
            // the prefix and stays guarded in both cases.
            if (!is_writable_ || !path.starts_with(folder_.host_path("root/"))) files[path] = read_host_file(path);
        }
        return files;
    }

    TempFolder folder_;
    Dos dos_;
    bool is_writable_;
    std::map<std::string, Bytes> before_;
};

// ---- Steps

// As copy protection leaves one: a CRC error, a sector in FM, and one that is shorter than its ID says.
Bytes protected_disk() {
    D88TestTracks tracks = d88_tracks(disk_pattern(4096), {1, 4, 1024, floppy_1250k.d88_media, floppy_1250k.fdi_type});
    tracks[0][0].status = floppy_status::data_crc_error;
    tracks[0][2].fm = true;
    // Size code 6 promises 8192 bytes where the sector holds 1024. Sector [1] is left intact, so
    // the track also has one that reads normally.
    tracks[0][3].n = 6;
    return d88_file(tracks);
}

class Guest {
public:
    // The members are declared in the order in which the input holds their bytes: the
    // configuration, then the options. The odd disk goes into drive 2 because an eject step names
    // only drives 0 and 1.
    explicit Guest(FuzzInput& input) : machine_(input), options_(input.byte()) {
        static const Bytes image = protected_disk();
        fdd_open(2, machine_.machine().folder().write("odd.d88", image).c_str(), FloppyType::d88, false);
    }

    void run(FuzzInput& input) {
        constexpr int max_steps = 24;
        Step last = frame;
        FuzzInput last_input = input;
        for (int count = 0; count < max_steps && !input.empty(); ++count) {
            const auto step = static_cast<Step>(input.byte() % steps);
            if (step == vary) {
                // Resetting `last` to `frame` makes a second `vary` in a row do nothing beyond
                // reading its seed, so repeats cannot pile up.
                run_variations(std::exchange(last, frame), last_input, input.word());
            } else {
                last = step;
                // Copied after the step's own byte and before run_step reads on, so run_variations
                // can replay the step's data from its start.
                last_input = input;
                run_step(step, input);
            }
        }
        if ((options_ & option::save) == option::save) machine_.save_and_load();
    }

private:
    // Each of the 24 variations starts again from the unvaried bytes, padded with zeros to 64, and
    // changes three places. A change costs two bytes of noise, so the 144 bytes run out exactly at
    // the end of the last variation.
    void run_variations(Step step, FuzzInput unvaried, uint32_t seed) {
        constexpr size_t variations = 24, changes = 3, step_size = 64;
        if (step != service && step != host_drive) return;
        const auto bytes = unvaried.take(step_size);
        const Bytes dice = noise(seed, variations * changes * 2);
        for (FuzzInput choices(dice); !choices.empty();) {
            Bytes changed(bytes.begin(), bytes.end());
            changed.resize(step_size);
            for (size_t i = 0; i < changes; ++i) {
                // Places run from 1 to 63. Byte 0 holds the trap or function number and is never
                // changed, so all variations exercise the same service.
                const size_t place = 1 + choices.byte() % (step_size - 1);
                changed[place] = choices.byte();
            }
            FuzzInput input(changed);
            run_step(step, input);
        }
    }

    void run_step(Step step, FuzzInput& input) {
        switch (step) {
            case rom_routine: return call_rom_routine(machine_, input);
            case host_drive:
                // The drive is made by the first step that needs it, so other inputs do not pay
                // for its files. Later steps share it, with whatever the earlier ones left open.
                if (!drive_) drive_.emplace(machine_.machine(), options_);
                return drive_->call(input);
            case frame: return machine_.run_frame();
            default: return run_timeless_step(step, input);
        }
    }

    // These happen between two frames, where no slice is running and no time may pass.
    void run_timeless_step(Step step, FuzzInput& input) {
        // A service may alter both the slice and the remaining clocks. Recomputing the remainder
        // from the old elapsed count keeps time still: with 0 elapsed, a slice cut to 500 ends
        // with 500 remaining, whatever the service had used up.
        const int32_t elapsed = cpu.elapsed_clocks();
        switch (step) {
            case service: call_service(machine_, input); break;
            case scribble: scribble_on_memory(input); break;
            case port_write: write_port(input); break;
            case key: keystat_host_key(input.byte()); break;
            default: diskmedia_change_fdd(input.byte() % 2, nullptr); break;
        }
        cpu.slice_clocks = std::min(cpu.slice_clocks, max_slice_clocks);
        cpu.remaining_clocks = cpu.slice_clocks - elapsed;
    }

    HostileMachine machine_;
    uint8_t options_;
    // Declared last and so destroyed first: the check in ~HostDrive runs while the machine still
    // exists.
    std::optional<HostDrive> drive_;
};

// ---- Seeds

class Seed {
public:
    Seed(size_t model, uint8_t options) : bytes(HostileMachine::configuration(model, model + 1, 0)) { add({options}); }

    Seed& add(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    Seed& sized(const Bytes& more) { return add({low_byte(more.size())}).add(more); }

    // The two zero words at the end stand for DS and ES, which choose_registers turns into the
    // usual data segment; any segments set in `in` are ignored. A block must stay below 64 bytes,
    // since its length is read modulo 64.
    Seed& call(uint32_t trap, const Registers& in, const Bytes& block = {}) {
        add({service, low_byte(trap)});
        return add(words({in.ax, in.bx, in.cx, in.dx, in.si, in.di, in.bp, 0, 0})).sized(block);
    }

    Seed& varied() { return add({vary, 0, 0}); }

    Seed& lio(uint32_t entry, const Bytes& block = {}) { return call(first_lio + entry, {.ax = 0x0100}, block); }

    Seed& dos(uint8_t function, std::string_view path, std::string_view name = "A       TXT") {
        // 0x37 announces five pieces: path, FCB name, current directory, one word for the SFT, and
        // six registers. The seven words below are that SFT word followed by CX, DX, BX, SI, DS
        // and the parameter.
        add({host_drive, function, 0x37}).sized(to_bytes(path)).sized(to_bytes(name)).sized({'\\'});
        return add(words({2, 20, 0, 0, 0, 0x2300, 0x5F02}));
    }

    Bytes bytes;
};

void add_display_seeds(std::vector<Bytes>& seeds, size_t model) {
    for (const uint8_t function : {0x00, 0x01, 0x0A, 0x0E, 0x0F, 0x11, 0x13, 0x14, 0x1A, 0x1B, 0x42, 0x43, 0x4A}) {
        Seed seed(model, 0);
        seed.add({key, 0x1D, frame})
            .call(int18, {.ax = make_word(1, function), .bx = 0x3000, .cx = 0xC000, .dx = 0x7621});
        seeds.push_back(seed.varied().add({frame}).bytes);
    }
    for (const uint8_t type : {0, 1, 3, 4}) {
        const Bytes block =
            words({5, 0x0103, 0, 0, 100, 50, 20, 0, 0, 0, 0, 300, 150, 2, 30, 16, -1, -1, -1, -1, type});
        Seed seed(model, 0);
        seed.call(int18, {.ax = 0x4000}).call(int18, {.ax = 0x4700, .cx = 0xB000}, block).varied();
        seeds.push_back(seed.call(int18, {.ax = 0x4900}, block).add({frame}).bytes);
    }
}

void add_lio_seeds(std::vector<Bytes>& seeds, size_t model) {
    constexpr int buffer = 0x4000;
    const std::pair<uint32_t, Bytes> calls[] = {
        {2, words({8, 8, 300, 100})},
        {4, {1, 0x23, 0x04}},
        {5, {}},
        {6, words({10, 10, 3})},
        {7, words({-20, 5, 700, 450}, {3, 1, 1, 0xF0, 0xAA})},
        {7, words({20, 5, 70, 45}, {3, 2, 2, 0, 0, 6, 0, 0, 0, 0x30})},
        {8, words({100, 100, 150, 150, 2})},
        {12, words({3, 3, 0, buffer, 4000}, {4, 0, 7, 1})},
        {13, words({3, 3, 0x3021}, {0, 1, 7, 1})},
        {15, words({10, 10})},
    };
    for (const auto& [entry, block] : calls) {
        // The calls to entries 0, 3 and 1 set the screen up before the entry under test. Entry 11
        // comes just ahead of it and is given the same buffer as entry 12 in the table. `varied`
        // then repeats only the last call.
        Seed seed(model, 0);
        seed.lio(0).lio(3, {0, 0, 0, 7, 2}).lio(1, {low_byte(model + 1), 0, 0, 1});
        seed.lio(11, words({1, 1, 40, 20, 0, buffer, 4000})).lio(entry, block);
        seeds.push_back(seed.varied().add({frame}).bytes);
    }
}

void add_device_seeds(std::vector<Bytes>& seeds, size_t model) {
    for (const uint8_t command : {0x10, 0x51, 0x52, 0x03, 0xC4, 0xD5, 0xD6, 0x07, 0x5A, 0x5D, 0x8E}) {
        Seed seed(model, command == 0xD5 ? option::save : 0);
        seed.call(int1b, {.ax = make_word(0x90, command), .bx = 0x2400, .cx = 0x0300, .dx = 1}, {0, 0, 1, 3}).varied();
        seed.add({frame}).call(int1b, {.ax = make_word(0x80, command & 0x8F), .bx = 0x300});
        seed.add({port_write, 0xBE, 0, 0})
            .call(int1b, {.ax = make_word(0x71, command), .bx = 0x200, .cx = 0x200, .dx = 1});
        seeds.push_back(seed.call(fdc_640k, {}).call(stubs, {}).add({frame}).bytes);
    }
    // Unit 2 is the drive that Guest fills, and sector 1 of its first track is the one with the
    // CRC error.
    const Registers weak_sector = {.ax = 0x5692, .bx = 0x400, .cx = 0x0300, .dx = 1};
    Seed seed(model, option::save);
    seed.call(int1b, weak_sector).call(int1b, weak_sector).varied().call(fdc_1m, {}).call(int1b, {.ax = 0xC493});
    seed.add({scribble, 0, 0xBA, 1, 0xD0}).call(int1b, {.ax = 0x04A0});  // a disk ROM
    seed.call(int19, {.ax = 0x0107, .cx = 0x0037, .dx = 4}).call(serial, {}).call(int19, {.ax = 0x0400});
    seed.call(int1a, {.ax = 0x3000, .cx = 4}).call(int1c, {.ax = 0x0100}).call(int1c, {.ax = 0x0200, .cx = 1});
    seed.call(int1f, {.ax = 0x9000}, words({0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0x9303, 0, -1, 0, 0x9310, 0}));
    seeds.push_back(seed.add({frame, frame}).bytes);
}

void add_host_drive_seeds(std::vector<Bytes>& seeds, uint8_t options) {
    for (const char* path : {R"(\A.TXT)", R"(\SUB\NEW)", R"(\..\A.TXT)", R"(\SUB/../../B)", "\\\x95\x5C\x8E\xA6"}) {
        for (const uint8_t opening : {0x16, 0x17, 0x2E}) {
            Seed seed(0, options);
            seed.dos(0x05, path)
                .add({scribble, 9, 0xDD, 5, 0x12, 0, 0, 0, 2})
                .dos(opening, path)
                .varied()
                .dos(opening, path);
            for (const uint8_t function : {0x08, 0x09, 0x21, 0x06, 0x0E, 0x0F, 0x11, 0x13, 0x1E}) {
                // With no parts, the function works on the path, SFT and registers that the last
                // opening left. A whole seed comes to 16 steps, within the 24 that Guest::run
                // allows.
                seed.add({host_drive, function, 0});
            }
            seeds.push_back(seed.dos(0x1B, path, "???????????").add({host_drive, 0x1C, 0}).bytes);
        }
    }
}

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    std::vector<Bytes> seeds;
    for (size_t model = 0; model < HostileMachine::models; ++model) {
        add_display_seeds(seeds, model);
        add_lio_seeds(seeds, model);
        add_device_seeds(seeds, model);
    }
    add_host_drive_seeds(seeds, option::dos3);
    add_host_drive_seeds(seeds, option::host_writable | option::save);
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    FuzzInput input(bytes);
    // The temporary lives to the end of the statement, so the host drive's files are checked after
    // the last step and after any save and load.
    Guest(input).run(input);
}

}  // namespace ovx
