// A floppy driver for MFM disks that works as a guest's does: through the ports of the controller and of its DMA
// channel.
#pragma once

#include <cstdint>

#include "support/bytes.h"

namespace ovx {

class FloppyDriver {
public:
    // The first three bytes of a result, ST0 lowest, without the unit and the head.
    static constexpr uint32_t ok = 0, not_ready = 0x48, no_id = 0x0140, not_writable = 0x0240, no_data = 0x0440;

    // Selects the 1 MB interface or the 640 KB one, and DMA mode.
    explicit FloppyDriver(uint8_t unit = 0, bool high_density = true);

    // Sends a command, lets DMA run for as long as it will, and returns the result bytes.
    Bytes command(const Bytes& bytes) const;

    // Returns ST0 and the cylinder, as SENSE INTERRUPT STATUS reports them once the interrupt has come.
    Bytes seek(uint8_t cylinder) const;

    // Of sectors with the size code N, from record R on. `data` says how many bytes are moved.
    struct Address {
        uint8_t c, h, r, n;
    };
    uint32_t read(Address first, Bytes& data) const;
    uint32_t write(Address first, const Bytes& data) const;

    // Gives the track records 1 to `last.r`.
    uint32_t format(Address last, uint8_t fill) const;

    // These seek first. A failed read gives no bytes.
    Bytes read_at(Address first, uint32_t size) const;
    uint32_t write_at(Address first, const Bytes& data) const;
    uint32_t format_at(Address last, uint8_t fill) const;

    // For commands of one's own.
    void start_dma_to_memory(uint32_t size) const;
    static Bytes received(uint32_t size);
    void start_dma_from_memory(const Bytes& data) const;

private:
    void start_dma(uint8_t mode, uint32_t size) const;
    uint8_t selection(uint8_t head) const { return static_cast<uint8_t>(unit_ | head << 2); }

    uint8_t unit_, channel_;
    uint16_t status_port_, data_port_;
};

}  // namespace ovx
