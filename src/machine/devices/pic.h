// The two cascaded i8259A interrupt controllers: master at ports 00h/02h (IRQ 0-7), slave at 08h/0Ah (IRQ 8-15).
//
// Triggering modes, automatic end of interrupt and polling are not modelled.
#pragma once

#include <array>
#include <cstdint>

#include "machine/event.h"

namespace ovx {

// The lines that the board's own devices use. Expansion boards choose theirs by jumper, and cast.
enum class Irq : uint8_t {
    timer = 0,
    keyboard = 1,
    vsync = 2,
    serial = 4,
    floppy_640k = 10,
    floppy_1m = 11,
    mouse = 13,
};

// The line's bit in its controller's registers.
constexpr uint8_t irq_bit(Irq irq) { return static_cast<uint8_t>(1 << (static_cast<uint8_t>(irq) & 7)); }

namespace pic_port {
inline constexpr uint16_t master_command = 0x00;
inline constexpr uint16_t master_mask = 0x02;
inline constexpr uint16_t slave_command = 0x08;
inline constexpr uint16_t slave_mask = 0x0A;
}  // namespace pic_port

inline constexpr uint8_t pic_end_of_interrupt = 0x20;

struct PicUnit {
    std::array<uint8_t, 4> icw;
    uint8_t imr;  // masked
    uint8_t isr;  // in service
    uint8_t irr;  // requested
    uint8_t ocw3;
    uint8_t priority;  // the level that comes first
    uint8_t next_icw;  // index of the initialisation word expected; 0 when none is
    std::array<uint8_t, 2> spare;
};

struct PicPair {
    PicUnit master, slave;
};
static_assert(sizeof(PicPair) == 24);

inline bool is_valid(const PicUnit& u) { return u.priority < 8 && u.next_icw < u.icw.size(); }
inline bool is_valid(const PicPair& p) { return is_valid(p.master) && is_valid(p.slave); }

inline PicPair pic;

void pic_reset();
void pic_bind();

// Neither ends the running slice.
void pic_raise_irq(Irq irq);
void pic_lower_irq(Irq irq);

// Withdraws the request of the vertical sync, to raise it again at the next one.
void pic_defer_vsync();

// Delivers at most one interrupt; between slices only.
void pic_dispatch();

void pic_mask_event(EventItem& item);

}  // namespace ovx
