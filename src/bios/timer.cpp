// INT 1Ch: the calendar, and the interval timer whose ticks the ROM's INT 08h counts down.
#include "bios/guest_record.h"
#include "bios/services.h"
#include "bios/work_area.h"
#include "cpu/bus.h"
#include "machine/config.h"
#include "machine/devices/calendar.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"

namespace ovx {
namespace {

enum class Function : uint8_t { get_time, set_time, start_timer, continue_timer };

// The clock chip knows no year, so a memory switch keeps it.
void set_time(const BcdTime& time) {
    memory_switch(8) = time[0];
    calendar_set_bcd(time);
}

void start_tick() {
    constexpr uint32_t ticks_per_second = 100;
    const uint32_t count = config.base_clock / ticks_per_second;
    ioport_out8(pit_port::count0, low_byte(count));
    ioport_out8(pit_port::count0, high_byte(count));
    pic.master.imr &= ~irq_bit(Irq::timer);
}

void start_timer() {
    constexpr uint32_t time_up_vector = 0x07;
    interrupt_vector(time_up_vector).set(cpu.es(), cpu.bx());
    work::timer_ticks.set(cpu.cx());
    ioport_out8(pit_port::control, pit_control::low_then_high | pit_control::square_wave);
    start_tick();
}

}  // namespace

void bios_int1c() {
    switch (static_cast<Function>(cpu.ah())) {
        case Function::get_time: bios_write_record(cpu.es(), cpu.bx(), calendar_read_bcd()); break;
        case Function::set_time: set_time(bios_read_record<BcdTime>(cpu.es(), cpu.bx())); break;
        case Function::start_timer: start_timer(); break;
        case Function::continue_timer: start_tick(); break;
    }
}

}  // namespace ovx
