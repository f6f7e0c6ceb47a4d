/*
 * Turns the CPU's registers and flags into text, and writes that text, the interrupt controllers'
 * state and copies of memory to files. `debugdump_write_registers` builds the text, then saves the
 * four segments through `debugdump_write_segment`. The text functions touch no file and can be
 * used alone.
 */
#include "pccore/debugdump.h"

#include <array>
#include <cstdio>
#include <vector>

#include "common/hostfile.h"
#include "cpu/memory.h"
#include "cpu/state.h"
#include "machine/devices/mouse.h"
#include "machine/devices/pic.h"
#include "machine/devices/ppi.h"

namespace ovx {
namespace {

uint32_t dump_counter;

// The braces reject narrowing: a signed variable does not compile, and every argument matches its
// %x or %u. Text beyond 159 characters is cut off; the register lines take 118.
template <class... Values>
std::string formatted(const char* format, Values... values) {
    std::array<char, 160> text;
    std::snprintf(text.data(), text.size(), format, unsigned{values}...);
    return text.data();
}

void write_file(const char* name, std::span<const uint8_t> bytes) {
    const ScopedFile file(hostfile_create_in_program_folder(name));
    if (file.is_open()) hostfile_write(file, bytes);
}

}  // namespace

std::string debugdump_flags_text(uint16_t flags) {
    constexpr struct {
        uint16_t bit;
        const char *clear, *set;
    } names[] = {
        {flag::overflow, "NV", "OV"}, {flag::direction, "DN", "UP"}, {flag::interrupt, "DI", "EI"},
        {flag::sign, "PL", "NG"},     {flag::zero, "NZ", "ZR"},      {flag::auxiliary, "NA", "AC"},
        {flag::parity, "PO", "PE"},   {flag::carry, "NC", "CY"},
    };
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ' ';
        text += flags & name.bit ? name.set : name.clear;
    }
    return text;
}

std::string debugdump_registers_text() {
    return formatted(
               "AX=%.4x  BX=%.4x  CX=%.4x  DX=%.4x  SP=%.4x  BP=%.4x  SI=%.4x  DI=%.4x\r\n"
               "DS=%.4x  ES=%.4x  SS=%.4x  CS=%.4x  IP=%.4x   ",
               cpu.ax(), cpu.bx(), cpu.cx(), cpu.dx(), cpu.sp(), cpu.bp(), cpu.si(), cpu.di(), cpu.ds(), cpu.es(),
               cpu.ss(), cpu.cs(), cpu.ip) +
           debugdump_flags_text(cpu.flags) + "\r\n";
}

uint32_t debugdump_write_registers() {
    const std::string text =
        debugdump_registers_text() +
        formatted("\r\nPIC0=%.2x:%.2x:%.2x\r\nPIC1=%.2x:%.2x:%.2x\r\n8255PORTC = %.2x / system-port = %.2x",
                  pic.master.imr, pic.master.irr, pic.master.isr, pic.slave.imr, pic.slave.irr, pic.slave.isr,
                  bus_mouse.port_c, ppi.port_c);
    write_file(formatted("i286reg.%.3u", dump_counter).c_str(), std::vector<uint8_t>(text.begin(), text.end()));

    constexpr struct {
        Segment segment;
        const char* name;
    } files[] = {{CS, "i286_cs.%.3u"}, {DS, "i286_ds.%.3u"}, {ES, "i286_es.%.3u"}, {SS, "i286_ss.%.3u"}};
    for (const auto& file : files) {
        debugdump_write_segment(formatted(file.name, dump_counter).c_str(), cpu.base[file.segment], UINT16_MAX);
    }
    // Counts on only after the last file, so that all five share a number: 7 gives i286reg.007 and
    // i286_cs.007 to i286_ss.007.
    return ++dump_counter;
}

// Neither uses nor advances the snapshot counter.
void debugdump_write_memory() { write_file("memory.bin", guest_bytes(0, address::font)); }

void debugdump_write_segment(const char* name, uint32_t linear, uint16_t last_offset) {
    // The sum is an `int`, so a last offset of FFFFh gives 10000h bytes, a whole segment, instead
    // of wrapping to none.
    std::vector<uint8_t> bytes(last_offset + 1);
    mem_read_block_linear(linear, bytes);
    write_file(name, bytes);
}

}  // namespace ovx
