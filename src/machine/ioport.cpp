/*
 * Dispatches an access by the port's high byte to a page, then by its low byte to a handler in
 * that page. After `ioport_create` the 256 high bytes share two pages; attaching to one port or to
 * its mirrors gives the high bytes concerned a copy, which starts with the handlers attached so
 * far. A range goes into whatever pages exist at that moment, so where attachments overlap, the
 * later one wins. `ioport_init_classes` empties the whole table and therefore comes before
 * `ioport_create`. A class per low byte decides which byte accesses a word access to a system port
 * makes.
 */
#include "machine/ioport.h"

#include <array>
#include <deque>

#include "common/bytes.h"
#include "cpu/state.h"
#include "machine/config.h"
#include "machine/devices/artic.h"
#include "machine/devices/dipsw.h"
#include "machine/devices/egc.h"
#include "machine/peripherals.h"

namespace ovx {
namespace {

constexpr uint16_t expansion_bits = 0x0C00;  // clear in a system port
constexpr uint16_t mirror_step = 0x1000;

// How a system port answers a word access. All but the first take only the low byte of a write.
enum class WordAccess : uint8_t { two_bytes, none, high_from_ah, high_ff, high_00, high_08 };

// What a word read leaves on the bus when no chip answers it.
constexpr uint16_t floating_word = 0x2588;

// Tells an attachment whether it may write into the page or has to copy it first. A `mirrors` page
// serves high bytes that differ only in address bits 12-15, a `single` page just one. `shared` has
// to stay the zero value, because `ioport_create` leaves the first page's kind at its default.
enum class PageKind : uint8_t { shared, mirrors, single };

// The handlers of the ports that share a high byte.
struct IoHandlerPage {
    std::array<IoOutHandler, 256> out;
    std::array<IoInHandler, 256> in;
    bool is_system;
    PageKind kind;

    // A null handler leaves the earlier one in place. Once the defaults are filled in, no slot is
    // null, so `read` and `write` call without a test.
    void attach(uint8_t low, IoOutHandler handler) {
        if (handler) out[low] = handler;
    }
    void attach(uint8_t low, IoInHandler handler) {
        if (handler) in[low] = handler;
    }
};

struct IoPageTable {
    std::array<IoHandlerPage*, 256> by_high_byte;
    int32_t wait;
    // A deque, because growing it at the end leaves the existing pages where they are; the
    // pointers in `by_high_byte` depend on that.
    std::deque<IoHandlerPage> pages;
    std::array<WordAccess, 256> word_access;
};

IoPageTable table;

// Returns the table's entry itself, so that the attaching functions can point it at a new copy.
IoHandlerPage*& page_of(uint16_t port) { return table.by_high_byte[high_byte(port)]; }

IoHandlerPage* copy_page(const IoHandlerPage& source, PageKind kind) {
    IoHandlerPage& copy = table.pages.emplace_back(source);
    copy.kind = kind;
    return &copy;
}

void ioport_default_out(uint16_t port, uint8_t value) {
    // The sound board's window has the first try; the DIP switches see only what it declines.
    if (!board118_window_out(port, value) && dipsw_owns_port(port)) dipsw_out(port, value);
}

uint8_t ioport_default_in(uint16_t port) {
    if (uint8_t value = 0; board118_window_in(port, value)) return value;
    return dipsw_owns_port(port) ? dipsw_in(port) : open_bus;
}

// `turn` starts afresh in each page, so that all get the same deal. With base 00h, mask F1h and
// four handlers, 00h, 02h, 04h and 06h take them in order and 08h starts again with the first. The
// list must not be empty, as its size is the divisor.
template <class Handler>
void attach_range(bool system_only, uint8_t base, uint8_t mask, std::initializer_list<Handler> handlers) {
    for (IoHandlerPage& page : table.pages) {
        if (system_only && !page.is_system) continue;
        size_t turn = 0;
        for (int low = 0; low < 256; ++low) {
            if ((low & mask) == base) page.attach(low_byte(low), handlers.begin()[turn++ % handlers.size()]);
        }
    }
}

template <class Handler>
void attach_single(uint16_t port, Handler handler) {
    IoHandlerPage*& page = page_of(port);
    // Without the copy, the handler would also answer at the other high bytes that use this page.
    // A second handler for the same high byte finds the page already `single` and goes straight
    // in.
    if (page->kind != PageKind::single) page = copy_page(*page, PageKind::single);
    page->attach(low_byte(port), handler);
}

// The sixteen mirrors agree in the bits that choose between the shared pages, so one copy serves them all.
template <class Handler>
void attach_mirrors(uint16_t port, Handler handler) {
    IoHandlerPage* copy = nullptr;
    // Port 0188h gives 0188h, 1188h and so on up to F188h. The counter is wider than a port, since
    // a 16-bit one would wrap and never end the loop.
    for (uint32_t mirror = port % mirror_step; mirror <= UINT16_MAX; mirror += mirror_step) {
        IoHandlerPage*& page = page_of(static_cast<uint16_t>(mirror));
        if (page->kind == PageKind::shared) {
            if (!copy) copy = copy_page(*page, PageKind::mirrors);
            page = copy;
        }
        page->attach(low_byte(port), handler);
    }
}

void write(uint16_t port, uint8_t value) { page_of(port)->out[low_byte(port)](port, value); }
uint8_t read(uint16_t port) { return page_of(port)->in[low_byte(port)](port); }

// Port 1060h has both expansion bits clear and takes the class of 60h, `high_00`; port 0460h has
// one set and is `two_bytes`.
WordAccess word_access_of(uint16_t port) {
    return port & expansion_bits ? WordAccess::two_bytes : table.word_access[low_byte(port)];
}

}  // namespace

void ioport_init_classes() {
    // Sets every class to the zero value, `two_bytes`, which therefore holds for the ports not
    // listed below.
    table = {};
    const auto assign = [](WordAccess access, std::initializer_list<uint8_t> ports) {
        for (const uint8_t port : ports) table.word_access[port] = access;
    };
    assign(WordAccess::none, {0x01, 0x03, 0x05, 0x07, 0x09, 0x0B, 0x0D, 0x0F, 0x15,  //
                              0x19, 0x1F, 0x21, 0x23, 0x25, 0x27, 0x29, 0xF2, 0xF6});
    assign(WordAccess::high_from_ah, {0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDC, 0xDE});
    assign(WordAccess::high_ff, {0x30, 0x32, 0x34, 0x36, 0x40, 0x42, 0x44, 0x46, 0x71, 0x75, 0x79, 0xAD, 0xAF});
    assign(WordAccess::high_00, {0x60, 0x62, 0x64, 0x68, 0x6A, 0x6C, 0x70, 0x72, 0x74,  //
                                 0x76, 0x7A, 0x7C, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAC});
    assign(WordAccess::high_08, {0x20, 0x22, 0x24, 0x26});
}

void ioport_create() {
    ioport_destroy();
    IoHandlerPage& expansion = table.pages.emplace_back();
    expansion.out.fill(ioport_default_out);
    expansion.in.fill(ioport_default_in);
    // Copied only after the defaults are filled in, so that this page has them too. Later copies
    // inherit `is_system`, so `attach_range` still finds them.
    IoHandlerPage& system = *copy_page(expansion, PageKind::shared);
    system.is_system = true;

    // High bytes 00h-03h, 10h-13h and so on get the system page; 04h-0Fh, 14h-1Fh and so on get
    // the expansion page.
    for (int high = 0; high < 256; ++high) table.by_high_byte[high] = high << 8 & expansion_bits ? &expansion : &system;
    table.wait = static_cast<int32_t>(config.multiple);
}

// Leaves the word classes alone, so that `ioport_create` can run again without
// `ioport_init_classes`.
void ioport_destroy() {
    table.by_high_byte = {};
    table.pages.clear();
}

void ioport_attach_out_sys(uint8_t base, uint8_t mask, std::initializer_list<IoOutHandler> handlers) {
    attach_range(true, base, mask, handlers);
}

void ioport_attach_in_sys(uint8_t base, uint8_t mask, std::initializer_list<IoInHandler> handlers) {
    attach_range(true, base, mask, handlers);
}

void ioport_attach_out_all(uint8_t base, uint8_t mask, std::initializer_list<IoOutHandler> handlers) {
    attach_range(false, base, mask, handlers);
}

void ioport_attach_in_all(uint8_t base, uint8_t mask, std::initializer_list<IoInHandler> handlers) {
    attach_range(false, base, mask, handlers);
}

void ioport_attach_out(uint16_t port, IoOutHandler handler) { attach_single(port, handler); }
void ioport_attach_in(uint16_t port, IoInHandler handler) { attach_single(port, handler); }
void ioport_attach_out_mirrors(uint16_t port, IoOutHandler handler) { attach_mirrors(port, handler); }
void ioport_attach_in_mirrors(uint16_t port, IoInHandler handler) { attach_mirrors(port, handler); }

// The wait comes first, so that a handler which reads the clock sees it.
void ioport_out8(uint16_t port, uint8_t value) {
    cpu.remaining_clocks -= table.wait;
    write(port, value);
}

uint8_t ioport_in8(uint16_t port) {
    cpu.remaining_clocks -= table.wait;
    return read(port);
}

void ioport_out16(uint16_t port, uint16_t value) {
    cpu.remaining_clocks -= table.wait;
    if (is_egc_register(port)) return egc_out_register_word(port, value);

    const WordAccess access = word_access_of(port);
    // With `none` the write reaches no handler at all; the other classes except `two_bytes` drop
    // the high byte.
    if (access != WordAccess::none) write(port, low_byte(value));
    if (access == WordAccess::two_bytes) write(port + 1, high_byte(value));
}

uint16_t ioport_in16(uint16_t port) {
    cpu.remaining_clocks -= table.wait;
    if (port >= artic_port::first && port <= artic_port::last) return artic_in16(port);
    const WordAccess access = word_access_of(port);
    // Returns before `read`, so no handler runs and no device sees the access.
    if (access == WordAccess::none) return floating_word;

    const uint8_t low = read(port);
    switch (access) {
        // If the port reads 12h while AH holds 34h, the result is 3412h.
        case WordAccess::high_from_ah: return make_word(low, cpu.ah());
        case WordAccess::high_ff: return make_word(low, 0xFF);
        case WordAccess::high_00: return make_word(low, 0x00);
        case WordAccess::high_08: return make_word(low, 0x08);
        default: return make_word(low, read(port + 1));
    }
}

// Each half charges its own wait on top of this one, so a wait of 2 costs 6 clocks. Each half also
// takes the class of its own port.
void ioport_out32(uint16_t port, uint32_t value) {
    cpu.remaining_clocks -= table.wait;
    ioport_out16(port, static_cast<uint16_t>(value));
    ioport_out16(port + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t ioport_in32(uint16_t port) {
    cpu.remaining_clocks -= table.wait;
    const uint32_t low = ioport_in16(port);
    return low | uint32_t{ioport_in16(port + 2)} << 16;
}

}  // namespace ovx
