// What the processor needs from the board.
//
// During a port access or a BIOS trap, `cpu` is up to date and the callee may change it; only a port read
// cannot rely on the status flags. Area handlers may only subtract from the remaining clocks: the interpreter holds a
// part of those, and IP and the status flags.
#pragma once

#include <cstdint>

namespace ovx {

// Port access. Each charges its own wait.
uint8_t ioport_in8(uint16_t port);
uint16_t ioport_in16(uint16_t port);
void ioport_out8(uint16_t port, uint8_t value);
void ioport_out16(uint16_t port, uint16_t value);

// Whether either interrupt controller has a request that is not masked.
bool pic_request_pending();

// Whether a DMA channel is working, and one transfer on each that is.
bool dmac_is_working();
void dmac_transfer();

// A NOP was executed at this address of the ROM.
void bios_trap_dispatch(uint32_t linear);

// How one 32 KB area answers. A word never crosses the end of its area. Handlers charge their own waits.
struct AreaHandlers {
    uint8_t (*read8)(uint32_t linear);
    void (*write8)(uint32_t linear, uint8_t value);
    uint16_t (*read16)(uint32_t linear);
    void (*write16)(uint32_t linear, uint16_t value);
};

// Video memory: the text area, and the graphics planes in an access mode (0-15).
const AreaHandlers& text_vram_handlers();
const AreaHandlers& graphics_vram_handlers(uint32_t mode);

}  // namespace ovx
