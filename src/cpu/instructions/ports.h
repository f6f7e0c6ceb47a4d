// IN and OUT.
#pragma once

#include <cstdint>

#include "cpu/bus.h"
#include "cpu/forms.h"

namespace ovx::x86 {

template <class T>
T read_port(Core& core, uint16_t port) {
    return sizeof(T) == 1 ? core.call_out_without_flags<ioport_in8>(port)
                          : core.call_out_without_flags<ioport_in16>(port);
}

template <class T>
void write_port(Core& core, uint16_t port, T value) {
    if constexpr (sizeof(T) == 1) {
        core.call_out<ioport_out8>(port, value);
    } else {
        core.call_out<ioport_out16>(port, value);
    }
}

template <class T>
void in_dx(Core& core) {
    const T value = read_port<T>(core, core.cpu().dx());
    accumulator<T>(core).set(value);
}

template <class T>
void out_dx(Core& core) {
    write_port<T>(core, core.cpu().dx(), accumulator<T>(core).get());
}

// The byte form tells the device where the code goes on, so that it can recognise a polling loop.
template <class T>
void in_imm(Core& core) {
    const Byte port = core.fetch<Byte>();
    if (sizeof(T) == 1) core.cpu().in_address = core.cpu().base[CS] + core.ip();
    const T value = read_port<T>(core, port);
    accumulator<T>(core).set(value);
    core.cpu().in_address = 0;
}

template <class T>
void out_imm(Core& core) {
    write_port<T>(core, core.fetch<Byte>(), accumulator<T>(core).get());
}

}  // namespace ovx::x86
