// As much of DOS and of the guest's driver as it takes to call the host drive.
#pragma once

#include <string>
#include <string_view>

#include "support/headless/test_machine.h"

namespace ovx {

class DosRedirector {
public:
    static constexpr uint8_t drive = 7;  // H:
    static constexpr uint32_t sda = 0x20000, cds = 0x21000, sft = 0x22000, transfer = 0x30000;

    // Offsets in the swappable data area, from the DOS literature.
    struct Offsets {
        uint32_t name1, name2, search, found, fcb, attribute, cds_pointer;
    };

    struct Registers {
        uint16_t es = sft >> 4, ds = 0x2300, di = 0, si = 0, bp = 0, sp = 0, bx = 0, dx = 0, cx = 0, ax = 0;
        uint16_t ip = 0, cs = 0, flags = 0, parameter = 0;
    };

    DosRedirector(TestMachine& machine, uint8_t dos_major);

    // Returns the system port's reply.
    std::string command(std::string_view text, bool carry = true);

    // Puts a path below the drive's root, and its last component in FCB form, where DOS has them during a call.
    void set_path(std::string_view path, std::string_view fcb = "           ");
    void set_current_directory(std::string_view path);

    // Returns 0, the DOS error code, or `passed_on`.
    static constexpr int passed_on = -1;
    int call(uint8_t function, bool carry = true);
    int open(std::string_view path, uint16_t mode, uint8_t function = 0x16);
    int write(std::string_view text);

    static void put_text(uint32_t address, std::string_view text);
    static std::string text_at(uint32_t address, size_t length);

    Offsets at;
    Registers regs;

private:
    TestMachine& machine_;
};

}  // namespace ovx
