// The interpreter's working state, and the steps that instructions are made of.
//
// Every opcode has a handler, which ends by jumping to the handler of the next. They hand each other a host pointer
// into the guest's code, a clock count and the address of `cpu_and_memory`, which therefore stay in host registers.
// Handlers reach everything through that address, and the rest of the program through the globals: they are the same
// record, but the handheld loads the address of a global from memory. One such chain is a *burst*: it
// borrows some clocks from the slice, and returns to the loop in execute.cpp when they are spent.
//
// A burst is short, for two reasons. Code cannot run further than its clocks carry it, so only jumps have to check
// that it is still in plain memory and inside its segment. And where the compiler leaves the jumps between handlers as
// calls, the host's stack stays shallow all the same.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/bytes.h"
#include "cpu/memory.h"
#include "cpu/opaque.h"
#include "cpu/state.h"
#include "cpu/status_flags.h"

namespace ovx::x86 {

// FLAGS as the guest sees them. TF, IF and DF are always current in `cpu.flags`.
inline uint16_t read_flags(const CpuState& processor) {
    return (processor.flags & ~StatusFlags::mask) | processor.interpreter.status.pack();
}

inline void write_flags(CpuState& processor, uint16_t flags) {
    processor.flags = flags;
    processor.interpreter.status.unpack(flags);
}

// For as long as it lives, `cpu.flags` is complete and may be changed.
class PublishedFlags {
public:
    PublishedFlags() { cpu.flags = published_; }
    ~PublishedFlags() {
        if (cpu.flags != published_) cpu.interpreter.status.unpack(cpu.flags);
    }

private:
    const uint16_t published_ = read_flags(cpu);
};

inline constexpr uint32_t max_prefixes = 7;

namespace vector {
inline constexpr uint8_t divide_error = 0;
inline constexpr uint8_t single_step = 1;
inline constexpr uint8_t breakpoint = 3;
inline constexpr uint8_t overflow = 4;
inline constexpr uint8_t bound = 5;
inline constexpr uint8_t invalid_opcode = 6;
}  // namespace vector

// Works on `cpu` alone, which must be up to date.
void enter_interrupt(uint8_t number);

// Handlers are flattened, so that a `Core` never has to exist in memory. These keep a call out of them.
template <auto procedure, class... Arguments>
[[gnu::noinline]] auto out_of_line(Arguments... arguments) {
    return procedure(arguments...);
}

template <auto procedure, class... Arguments>
[[gnu::noinline]] auto with_flags_published(Arguments... arguments) {
    const PublishedFlags flags;
    return procedure(arguments...);
}

// Whether an access can be made on `guest_memory` itself, be it a read or a write.
template <class T>
constexpr bool is_main_memory(size_t linear) {
    return linear <= address::direct_write_limit - sizeof(T);
}

// The part of main memory that handlers reach without the map. It stops short of the end, at a limit that the handheld
// compares with in one step, and the map reaches the rest as directly, only later.
inline constexpr uint32_t direct_window_end = 0x9F000;
static_assert(direct_window_end <= address::direct_write_limit - sizeof(uint16_t));

constexpr bool is_in_direct_window(size_t linear) { return linear < direct_window_end; }

// Returns the clocks that the burst has left over to the slice. Out of line, it leaves the handlers more registers.
[[gnu::noinline]] inline void end_burst(Code next, int32_t clocks) {
    cpu.remaining_clocks += clocks;
    cpu.interpreter.burst_end = next;
}

// While a burst runs, the slice's remaining clocks are `cpu.remaining_clocks` plus the burst's own. The slice's share
// stays above 0, so that the burst ends no later than the slice.
class Core {
public:
    Core(Code code, int32_t clocks, CpuAndMemory& state) : code_(code), clocks_(clocks), state_(&state) {}

    // Takes up a burst again, with fewer than `clocks` clocks from the slice.
    static Core borrowing(Code code, int32_t clocks, CpuAndMemory& state) {
        const int32_t borrowed = std::min(clocks, state.cpu.remaining_clocks) - 1;
        state.cpu.remaining_clocks -= borrowed;
        return {code, borrowed, state};
    }

    // Every handler's last act.
    void proceed() const {
        const Code next = opaque(code_);
        if (clocks_ >= 0) [[likely]] {
            return (*interpreter().opcodes)[*next](next, clocks_, *state_);
        }
        end_burst(next, clocks_);
    }

    // Hands the rest of the instruction to another procedure, with the state unless it finds that itself.
    template <class Stage, class... Arguments>
    void continue_in(Stage stage, Arguments... arguments) const {
        if constexpr (std::is_invocable_v<Stage, Code, int32_t, CpuAndMemory&, Arguments...>) {
            stage(code_, clocks_, *state_, arguments...);
        } else {
            stage(code_, clocks_, arguments...);
        }
    }

    // ---- State

    CpuAndMemory& state() const { return *state_; }
    CpuState& cpu() const { return state_->cpu; }
    StatusFlags& status() const { return interpreter().status; }

    // ---- Clocks

    void spend(int32_t clocks) { clocks_ = opaque(clocks_) - clocks; }
    int32_t remaining_clocks() const { return cpu().remaining_clocks + clocks_; }

    // Moves the end of the slice, but not the present.
    void set_remaining_clocks(int32_t clocks) {
        cpu().slice_clocks += clocks - remaining_clocks();
        skip_to_remaining_clocks(clocks);
    }

    // Lets the time in between pass.
    void skip_to_remaining_clocks(int32_t clocks) {
        clocks_ = -1;
        cpu().remaining_clocks = clocks - clocks_;
    }

    void end_slice() {
        if (remaining_clocks() > 0) set_remaining_clocks(0);
    }

    // Keeps interrupts away until the next instruction has run.
    void stretch_slice() {
        if (remaining_clocks() < 1 && interpreter().stretches_left-- > 0) set_remaining_clocks(1);
    }

    // ---- Code

    template <class T>
    T fetch() {
        code_ += sizeof(T);
        return load_le<T>(code_ - sizeof(T));
    }

    // An immediate of type `Encoded`, sign-extended to a `T`.
    template <class T, class Encoded>
    T fetch_extended() {
        return static_cast<T>(as_signed(fetch<Encoded>()));
    }

    uint16_t ip() const { return window().ip_of(code_); }

    void jump_by(ptrdiff_t distance) { jump_in_window(window().index_of(code_) + distance); }
    void jump_to(uint16_t target) { jump_in_window(size_t{target} - window().first_ip); }

    // Ends the burst, so that the code at CS:`target` is looked up afresh.
    void leave_for(uint16_t target) {
        code_ = window().first;
        window().first_ip = target;
        window().size = 0;
        skip_to_remaining_clocks(remaining_clocks());
    }

    // ---- Memory

    uint8_t* main_memory(uint32_t linear) const { return &state_->memory[linear]; }

    template <class T>
    T read(uint32_t linear) {
        if (is_in_direct_window(linear)) [[likely]] {
            return load_le<T>(main_memory(linear));
        }
        return sizeof(T) == 1 ? mem_cpu_read8(linear) : mem_cpu_read16(linear);
    }

    template <class T>
    void write(uint32_t linear, T value) {
        if (is_in_direct_window(linear)) [[likely]] {
            return store_le<T>(main_memory(linear), value);
        }
        return sizeof(T) == 1 ? mem_cpu_write8(linear, value) : mem_cpu_write16(linear, value);
    }

    // Calls a procedure that uses the memory map, and so may charge waits to the slice's share of the clocks.
    template <auto procedure, class... Arguments>
    auto through_map(Arguments... arguments) {
        const WaitCollector collector{*this};
        return out_of_line<procedure>(arguments...);
    }

    // ---- The world outside

    // Calls a procedure that may look at and change anything: registers, clocks, the memory map.
    template <auto procedure, class... Arguments>
    auto call_out(Arguments... arguments) {
        const Suspension suspension(*this);
        return with_flags_published<procedure>(arguments...);
    }

    // The same for one that has no use for the status flags, which are dear to work out.
    template <auto procedure, class... Arguments>
    auto call_out_without_flags(Arguments... arguments) {
        const Suspension suspension(*this);
        return out_of_line<procedure>(arguments...);
    }

    void interrupt(uint8_t number) { call_out<enter_interrupt>(number); }

    // An interrupt that returns to `length` bytes before the present position.
    void fault(uint8_t number, int32_t length) {
        leave_for(ip() - length);
        interrupt(number);
    }

private:
    InterpreterState& interpreter() const { return state_->cpu.interpreter; }
    CodeWindow& window() const { return interpreter().code_window; }

    void jump_in_window(size_t index) {
        if (index < window().size) [[likely]] {
            code_ = window().first + index;
        } else {
            leave_for(static_cast<uint16_t>(window().first_ip + index));
        }
    }

    uint8_t mem_cpu_read8(uint32_t linear) { return through_map<mem_read8>(linear); }
    uint16_t mem_cpu_read16(uint32_t linear) { return through_map<mem_read16>(linear); }
    void mem_cpu_write8(uint32_t linear, uint8_t value) { through_map<mem_write8>(linear, value); }
    void mem_cpu_write16(uint32_t linear, uint16_t value) { through_map<mem_write16>(linear, value); }

    // After a call the state is found through the global again, so that nothing has to keep its address meanwhile.
    void find_state_again() { state_ = &cpu_and_memory; }

    // What the slice's share cannot pay, the burst does.
    struct WaitCollector {
        Core& core;

        ~WaitCollector() {
            core.find_state_again();
            int32_t& slice_share = core.cpu().remaining_clocks;
            if (slice_share > 0) return;
            core.spend(1 - slice_share);
            slice_share = 1;
        }
    };

    struct Suspension {
        Core& core;
        const int32_t burst_clocks = core.clocks_;
        const uint32_t code_base = core.cpu().base[CS];

        explicit Suspension(Core& suspended) : core(suspended) {
            core.cpu().ip = core.ip();
            core.cpu().remaining_clocks = core.remaining_clocks();
        }

        // No change of the map can move a segment that lies in main memory, so there the burst goes on.
        ~Suspension() {
            core = borrowing(core.code_, burst_clocks + 1, cpu_and_memory);
            const CpuState& processor = core.cpu();
            if (processor.base[CS] == code_base && is_main_memory<uint8_t>(code_base + UINT16_MAX)) {
                core.jump_to(processor.ip);
            } else {
                core.leave_for(processor.ip);
            }
        }
    };

    Code code_;
    int32_t clocks_;
    CpuAndMemory* state_;
};

}  // namespace ovx::x86
