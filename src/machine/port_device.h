// Whatever is plugged into the serial port, the printer port or the MIDI interface on the host's side.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ovx {

enum class PortDeviceKind : uint32_t { null = 0, midi_out = 2, printer_dac = 3 };
enum class PortRequest : uint32_t { serial = 0, printer = 3, midi = 4 };
enum class PortMessage : uint32_t { reset = 0, restore = 1, save = 2 };

// A device's state as a state file holds it: the head, then the payload.
struct PortDeviceBlob {
    struct Head {
        uint32_t size;  // with the head
        uint32_t tag;
        std::array<uint32_t, 2> reserved;
    } head{};
    std::vector<uint8_t> payload;
};
static_assert(sizeof(PortDeviceBlob::Head) == 16);

// The head of every device object.
struct PortDevice {
    PortDeviceKind kind;
    bool (*read)(PortDevice& device, uint8_t& byte);

    // Returns the length of the message that the byte completed, from which the port reckons its busy time.
    uint32_t (*write)(PortDevice& device, uint8_t byte);
    uint8_t (*status)(PortDevice& device);

    // "save" fills the blob, "restore" reads it, "reset" takes none. Returns whether the device acted.
    bool (*message)(PortDevice& device, PortMessage type, PortDeviceBlob* blob);
    void (*release)(PortDevice& device);
};

bool comport_null_read(PortDevice& device, uint8_t& byte);
uint32_t comport_null_write(PortDevice& device, uint8_t byte);
uint8_t comport_null_status(PortDevice& device);
bool comport_null_message(PortDevice& device, PortMessage type, PortDeviceBlob* blob);
void comport_null_release(PortDevice& device);

// What a port gets when nothing is plugged in.
extern PortDevice comport_null_device;

// Null is allowed.
void comport_release(PortDevice* device);

}  // namespace ovx
