#include "cpu/fetch.h"

#include <string_view>

#include "cpu/operands.h"

namespace ovx::x86 {
namespace {

// What follows each opcode:
//   b  a byte       m  ModR/M           t  ModR/M, and for TEST a byte    f  two words
//   w  a word       B  ModR/M, a byte   T  ModR/M, and for TEST a word    e  a word, a byte
//   .  nothing      W  ModR/M, a word   x  a second opcode                p  an instruction
constexpr std::string_view operand_shapes =
    "mmmmbw..mmmmbw.x"   // 00
    "mmmmbw..mmmmbw.."   // 10
    "mmmmbwp.mmmmbwp."   // 20
    "mmmmbwp.mmmmbwp."   // 30
    "................"   // 40
    "................"   // 50
    "..m.....wWbB...."   // 60
    "bbbbbbbbbbbbbbbb"   // 70
    "BWBBmmmmmmmmmmmm"   // 80
    "..........f....."   // 90
    "wwww....bw......"   // A0
    "bbbbbbbbwwwwwwww"   // B0
    "BBw.mmBWe.w..b.."   // C0
    "mmmmbb..mmmmmmmm"   // D0
    "bbbbbbbbwwfb...."   // E0
    "..pp..tT......mm";  // F0
static_assert(operand_shapes.size() == 256);

class Fetcher {
public:
    InstructionBytes instruction() {
        char shape = operand_shapes[byte()];
        while (shape == 'p' && length_ <= max_prefixes) shape = operand_shapes[byte()];
        operands(shape);
        return bytes_;
    }

private:
    void operands(char shape) {
        switch (shape) {
            case 'b': return field(1);
            case 'w': return field(2);
            case 'f': return field(2), field(2);
            case 'e': return field(2), field(1);
            case 'm': return modrm(), field(0);
            case 'B': return modrm(), field(1);
            case 'W': return modrm(), field(2);
            case 't': return field(modrm().reg() < 2 ? 1 : 0);
            case 'T': return field(modrm().reg() < 2 ? 2 : 0);
            case 'x': return operands(byte() < 2 ? 'm' : '.');
            default: return;
        }
    }

    ModRm modrm() {
        const ModRm fetched{byte()};
        field(fetched.displacement_size());
        return fetched;
    }

    uint8_t byte() {
        field(1);
        return bytes_[length_ - 1];
    }

    // A word is one access, with one wait.
    void field(uint32_t size) {
        const uint32_t linear = cpu.base[CS] + static_cast<uint16_t>(cpu.ip + length_);
        if (size == 1) bytes_[length_] = mem_read8(linear);
        if (size == 2) store_le<uint16_t>(&bytes_[length_], mem_read16(linear));
        length_ += size;
    }

    InstructionBytes bytes_{};
    uint32_t length_ = 0;
};

}  // namespace

InstructionBytes fetch_instruction() { return Fetcher().instruction(); }

}  // namespace ovx::x86
