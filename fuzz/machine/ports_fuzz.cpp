// A guest that does anything at all to the ports and the video memory, while time passes.
//
// The input is a configuration and then steps. They are turned into machine code, so that they happen inside frames.
#include <vector>

#include "machine/devices/keystat.h"
#include "support/headless/booted_machine.h"
#include "support/headless/hostile_machine.h"

namespace ovx {
namespace {

class Guest {
public:
    explicit Guest(FuzzInput& input) : machine(input) {}

    void emit(std::initializer_list<uint8_t> bytes) { code_.insert(code_.end(), bytes); }
    void emit_with_word(uint8_t opcode, uint16_t word) { emit({opcode, low_byte(word), high_byte(word)}); }
    void set(Register reg, uint16_t value) { emit_with_word(0xB8 + reg, value); }

    // `opcode` is one of IN and OUT with DX.
    void access(uint8_t opcode, uint16_t port, uint16_t value) {
        set(DX, port);
        set(AX, value);
        emit({opcode});
    }
    void out(uint16_t port, uint8_t value) { access(0xEE, port, value); }
    void in(uint16_t port) { access(0xEC, port, 0); }

    bool is_full() const { return code_.size() > 0x3000; }

    // Runs the code so far, for as much of it as fits into a frame.
    void run() {
        constexpr uint16_t handlers = 0x0F00;
        static const Bytes keep_going = guest_program("keep_going");
        poke(address::linear(handlers, 0), keep_going);
        for (uint32_t vector = 0; vector < 0x20; ++vector) poke(4 * vector, words({0, handlers}));

        emit({0xF4, 0xEB, 0xFD});  // HLT for ever
        machine.load(code_);
        code_.clear();
        machine.run_frame();
    }

    HostileMachine machine;

private:
    Bytes code_;
};

// Small values and the extremes do more than the others.
uint8_t operand(FuzzInput& input) {
    const uint8_t value = input.byte();
    switch (input.byte() % 8) {
        case 1: return 0;
        case 2: return 0xFF;
        case 3: return value % 4;
        case 4: return value % 16;
        default: return value;
    }
}

// ---- Steps that know the hardware

struct Device {
    std::vector<uint16_t> ports;

    // Something that takes several accesses which chance would rarely put together.
    void (*sequence)(Guest& guest, FuzzInput& input);
};

void set_up_dma(Guest& guest, FuzzInput& input) {
    const uint8_t channel = input.byte() % 4;
    guest.out(0x19, 0);
    guest.out(0x17, (input.byte() & 0xFC) | channel);
    for (const int port : {1, 1, 3, 3}) guest.out(port + 4 * channel, operand(input));
    guest.out(0x21 + 2 * ((channel + 3) % 4), operand(input));
    guest.out(0x15, channel);
}

void start_timer(Guest& guest, FuzzInput& input) {
    const uint8_t channel = input.byte() % 3;
    guest.out(0x77, channel << 6 | 0x30 | input.byte() % 16);
    for (int half = 0; half < 2; ++half) guest.out(0x71 + 2 * channel, operand(input));
}

void command_gdc(Guest& guest, FuzzInput& input) {
    constexpr uint8_t commands[] = {0x00, 0x0C, 0x0D, 0x0E, 0x0F, 0x20, 0x23, 0x28, 0x31, 0x46, 0x47, 0x49, 0x4A, 0x4B,
                                    0x4C, 0x4C, 0x68, 0x6B, 0x6C, 0x6C, 0x70, 0x74, 0x78, 0x7F, 0xA0, 0xC0, 0xE0};
    const uint16_t port = input.byte() % 3 ? 0xA0 : 0x60;
    guest.out(port + 2, input.pick(commands));
    for (int count = input.byte() % 18; count > 0; --count) guest.out(port, operand(input));
}

void access_memory(Guest& guest, FuzzInput& input) {
    constexpr uint16_t segments[] = {0xA000, 0xA200, 0xA400, 0xA800, 0xA800, 0xB000,
                                     0xB800, 0xC000, 0xCC00, 0xE000, 0xF800, 0xFFFF};
    constexpr uint16_t offsets[] = {0x0000, 0x0000, 0x0F80, 0x1F80, 0x3F80, 0x7C80, 0x7F80, 0xFF80};
    constexpr uint8_t string_opcodes[] = {0xA4, 0xA5, 0xAA, 0xAB, 0xAC, 0xAD};
    guest.set(AX, input.pick(segments));
    guest.emit({0x8E, 0xC0, 0x8E, 0xD8});  // to ES and DS
    for (const Register reg : {SI, DI}) {
        const uint16_t offset = input.pick(offsets);
        guest.set(reg, offset + input.byte());
    }
    guest.set(AX, input.word());
    guest.set(CX, input.byte() % 48);
    guest.emit({low_byte(0xFC + input.byte() % 2), 0xF3, input.pick(string_opcodes)});  // CLD or STD, REP
}

void use_charger(Guest& guest, FuzzInput& input) {
    const uint8_t egc = input.byte() % 4 ? 1 : 0;
    for (const int mode : {0x07, 0x04 + egc, 0x06}) guest.out(0x6A, mode);
    guest.out(0x7C, input.byte() | 0x80);
    for (int count = input.byte() % 6; count > 0; --count) {
        const uint16_t port = 0x4A0 + 2 * (input.byte() % 8);
        guest.access(0xEF, port, input.word());
    }
    access_memory(guest, input);
}

void command_fdc(Guest& guest, FuzzInput& input) {
    constexpr uint8_t lengths[16] = {0, 0, 8, 2, 1, 8, 8, 1, 0, 8, 1, 0, 8, 5, 0, 2};
    const uint8_t choice = input.byte(), command = input.byte() | 0x40;
    const bool high_density = choice & 1;
    const uint16_t data_port = high_density ? 0x92 : 0xCA;
    guest.out(0xBE, high_density ? 3 : 0);
    guest.out(data_port + 2, choice & 2 ? 0x10 : input.byte());
    if (choice & 4) set_up_dma(guest, input);

    // The first sector of the disk that suits the interface, with a parameter or two spoilt.
    Bytes parameters = {!high_density, 0, 0, 1, low_byte(2 + high_density), 8, 0x1B, 0xFF};
    for (int count = choice >> 6; count > 0; --count) parameters[input.byte() % parameters.size()] = operand(input);
    guest.out(data_port, command);
    for (int i = 0; i < lengths[command % 16]; ++i) guest.out(data_port, parameters[i]);
    for (int i = 0; i < 8 && choice & 0x18; ++i) guest.in(data_port);
}

template <uint16_t address_port, uint16_t data_port, uint8_t first, uint32_t count>
void write_registers(Guest& guest, FuzzInput& input) {
    for (int writes = 1 + input.byte() % 8; writes > 0; --writes) {
        guest.out(address_port, first + input.byte() % count);
        guest.out(data_port, operand(input));
    }
}

void play_codec(Guest& guest, FuzzInput& input) {
    guest.out(0xF40, input.byte());  // its IRQ and DMA channel
    set_up_dma(guest, input);
    for (const uint8_t reg : {8, 10, 9}) {
        guest.out(0xF44, reg);
        guest.out(0xF45, input.byte() | (reg == 9));
    }
}

// The AMD-98's third PSG and its drums hang on the I/O ports of the other two.
void write_third_psg(Guest& guest, FuzzInput& input) {
    for (const uint16_t address_port : {0xD8, 0xD9}) guest.out(address_port, 0x0F);
    for (const uint8_t operation : {0x42, 0x40}) {
        guest.out(0xDA, operation == 0x42 ? input.byte() % 16 : input.byte());
        for (const uint8_t strobe : {1, 0}) guest.out(0xDB, operation | strobe);
    }
}

void change_palette(Guest& guest, FuzzInput& input) {
    guest.out(0x6A, 1);  // analog
    guest.out(0xA2, 0x0D);
    for (const uint16_t port : {0xA8, 0xAA, 0xAC, 0xAE}) guest.out(port, input.byte());
}

void command_midi(Guest& guest, FuzzInput& input) {
    constexpr uint8_t commands[] = {0x3F, 0xFF, 0x0A, 0x8F, 0x95, 0xB8, 0xC8, 0xD0, 0xDF, 0xE0, 0xE1, 0xE7, 0xEC};
    constexpr uint8_t statuses[] = {0x00, 0x90, 0x90, 0x99, 0x80, 0xB0, 0xC0, 0xE0, 0xF0, 0xF7, 0xF8, 0xFC};
    guest.out(0xE0D2, input.byte() % 2 ? input.pick(commands) : input.byte());
    for (int count = input.byte() % 12; count > 0; --count) {
        guest.in(0xE0D0);
        guest.out(0xE0D0, input.byte() % 3 ? operand(input) : input.pick(statuses));
    }
}

void command_emulator(Guest& guest, FuzzInput& input) {
    constexpr std::string_view commands[] = {"OVX", "clock", "multiple", "cpu", "check_hostdrv", "hardwarereset"};
    for (const char letter : input.pick(commands)) guest.out(0x7EF, letter);
}

void press_key(Guest&, FuzzInput& input) { keystat_host_key(input.byte()); }

const Device devices[] = {
    {{0x00, 0x02, 0x08, 0x0A, 0x71, 0x73, 0x75, 0x77, 0x35, 0x37, 0x3FDB}, start_timer},
    {{0x01, 0x03, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x17, 0x19, 0x1B, 0x1D, 0x1F, 0x23, 0x29}, set_up_dma},
    {{0x41, 0x43, 0x7FD9, 0x7FDB, 0x7FDD, 0x7FDF, 0xBFDB, 0x20, 0x33, 0x40, 0x42}, press_key},
    {{0x30, 0x32, 0x35, 0x37, 0x50, 0x52, 0x5C, 0x5E, 0x5F, 0x75, 0x77, 0x31, 0x871E}, start_timer},
    {{0xF0, 0xF2, 0xF6, 0x439, 0x43D, 0x43F, 0xC03, 0xC07, 0x7EF, 0x851E}, command_emulator},
    {{0x8E1, 0x8E3, 0x8E5, 0x8E7, 0x8E9, 0xF2, 0xA1, 0xA3, 0xA5, 0xA9, 0x68}, access_memory},
    {{0x60, 0x62, 0x64, 0x68, 0x6A, 0x6C, 0x6E, 0x70, 0x72, 0x74, 0x76, 0x78, 0x7A}, command_gdc},
    {{0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC, 0xAE, 0x68, 0x6A, 0x7C, 0x7E}, command_gdc},
    {{0x7C, 0x7E, 0xA6, 0x4A0, 0x4A2, 0x4A3, 0x4A5, 0x4A8, 0x4AC, 0x4AD, 0x4AE, 0x4AF}, use_charger},
    {{0x90, 0x92, 0x94, 0xC8, 0xCA, 0xCC, 0xBE, 0x4BE}, command_fdc},
    {{0x188, 0x18A, 0x18C, 0x18E, 0xA460}, write_registers<0x188, 0x18A, 0x00, 0xB8>},
    {{0x188, 0x18A, 0x18C, 0x18E, 0xA460}, write_registers<0x188, 0x18A, 0x22, 0x08>},
    {{0x18C, 0x18E, 0xA460}, write_registers<0x18C, 0x18E, 0x00, 0xB8>},
    {{0x188, 0x18C, 0x18E, 0xA460}, write_registers<0x18C, 0x18E, 0x00, 0x11>},
    {{0x088, 0x08A, 0x08C, 0x08E, 0x18C, 0x18E}, write_registers<0x088, 0x08A, 0x00, 0xB8>},
    {{0x588, 0x58A, 0x58C, 0x58E}, write_registers<0x588, 0x58A, 0x00, 0x100>},
    {{0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDE}, write_registers<0xD9, 0xDB, 0x00, 0x11>},
    {{0xA460, 0xA466, 0xA468, 0xA468, 0xA46A, 0xA46C, 0xA46C}, write_registers<0xA468, 0xA46A, 0x80, 0x40>},
    {{0xF40, 0xF44, 0xF45, 0xF46, 0xF47, 0xC24, 0xC2B, 0xC2D, 0x480}, write_registers<0xF44, 0xF45, 0x00, 0x20>},
    {{0xF40, 0xF46, 0xF47, 0x15, 0x1F}, play_codec},
    {{0xDA, 0xDB}, write_third_psg},
    {{0xE0D0, 0xE0D2}, command_midi},
    {{0xA8, 0xAA, 0xAC, 0xAE, 0xA4}, change_palette},
};

// ---- Steps

constexpr uint8_t noise_step = 0xFF;

void take_step(Guest& guest, FuzzInput& input, const Device& device) {
    const uint8_t kind = input.byte() % 32;
    const uint16_t port = kind == 0 ? input.word() : input.pick(device.ports);
    if (kind < 10) {
        guest.out(port, operand(input));
    } else if (kind < 14) {
        guest.in(port);
    } else if (kind < 16) {
        guest.access(kind == 14 ? 0xED : 0xEF, port, input.word());
    } else if (kind == 16) {
        const uint8_t repeated = input.byte() % 2 ? 0x6C : 0x6E;  // INSB or OUTSB
        guest.set(CX, input.byte() * 8);
        guest.set(DX, port);
        guest.emit({0xF3, repeated});
    } else if (kind == 17) {
        guest.set(CX, 1 + input.byte());
        guest.emit({0xE2, 0xFE});  // LOOP on the spot
    } else if (kind == 18) {
        guest.emit({low_byte(0xFA + input.byte() % 2)});  // CLI or STI
    } else {
        device.sequence(guest, input);
    }
    if (guest.is_full()) guest.run();
}

// Some hundred steps that keep to a few devices.
void take_random_steps(Guest& guest, FuzzInput& input) {
    const Device* chosen[] = {&input.pick(devices), &input.pick(devices), &input.pick(devices)};
    const uint16_t seed = input.word();
    const Bytes bytes = noise(seed, input.byte() * 32);
    for (FuzzInput steps(bytes); !steps.empty() && guest.machine.has_frames_left();) {
        take_step(guest, steps, *steps.pick(chosen));
    }
    guest.run();
}

}  // namespace

// Every device meets every sound board, while the models and the graphic chargers take turns.
std::vector<Bytes> fuzz_seeds() {
    std::vector<Bytes> seeds;
    for (uint8_t i = 0; i < 60; ++i) {
        Bytes seed = HostileMachine::configuration(i, i / 3, i / 6);
        for (uint8_t round = 0; round < 8; ++round) {
            const uint8_t device = (i % 6 * 4 + round / 2) % std::size(devices);
            seed.insert(seed.end(), {noise_step, device, low_byte(device + 1), low_byte(i + round), i, round, 0x80});
        }
        seeds.push_back(seed);
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    FuzzInput input(bytes);
    Guest guest(input);
    while (!input.empty() && guest.machine.has_frames_left()) {
        const uint8_t step = input.byte();
        if (step >= 0xC0) {
            take_random_steps(guest, input);
        } else if (step >= 0xB0) {
            guest.run();
        } else {
            take_step(guest, input, devices[step % std::size(devices)]);
        }
    }
    guest.run();
    guest.machine.save_and_load();
}

}  // namespace ovx
