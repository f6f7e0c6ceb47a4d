/*
 * Moves two kinds of section between the machine and a state file: the sound board's and those of
 * devices on ports. A board's section is its type number, then the records of the chips that the
 * type has. One table and one walk serve both saving and loading, which keeps the order of the
 * records the same on both sides. After loading, the chips' update functions run on the new
 * records. A port's section is a blob that the device itself fills and takes back through
 * messages.
 */
#include "machine/host.h"
#include "machine/settings.h"
#include "sound/boards/board14.h"
#include "sound/boards/fmboard.h"
#include "sound/chips/adpcmb.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/opn.h"
#include "sound/chips/opn_timer.h"
#include "sound/chips/pcm86.h"
#include "sound/chips/psg.h"
#include "sound/midi/mpu98.h"
#include "state/sections.h"

namespace ovx {
namespace {

// The chips of a board that have something to save.
struct BoardParts {
    bool organ = false, opn = false;
    uint32_t psg_count = 0;
    bool adpcm = false, pcm = false, codec = false;
};

BoardParts parts_of(uint32_t type) {
    // A type read from a file can be any 32-bit number. One above 255 has no parts, so it can't
    // pass for a real board if the cast drops its high bits.
    if (type > UINT8_MAX) return {};
    switch (static_cast<SoundBoardType>(type)) {
        using enum SoundBoardType;
        case pc9801_14: return {.organ = true};
        case pc9801_26k: return {.opn = true, .psg_count = 1};
        case pc9801_86: return {.opn = true, .psg_count = 1, .pcm = true};
        // Two PSGs here, yet `opn` still stands for a single set of timer, board and key records.
        case pc9801_26k_86: return {.opn = true, .psg_count = 2, .pcm = true};
        case pc9801_118: return {.opn = true, .psg_count = 1, .codec = true};
        case pc9801_86_adpcm: return {.opn = true, .psg_count = 1, .adpcm = true, .pcm = true};
        case speak:
        case spark: return {.opn = true, .psg_count = 1, .adpcm = true};
        case amd98: return {.psg_count = 3};
        default: return {};
    }
}

// Calls `move(record)` for each in the file's order, and combines the results.
int move_records(const BoardParts& parts, auto move) {
    // A record that fails does not stop the walk; its result stays in the combined word.
    int result = state_result::ok;
    if (parts.organ) result |= move(board14);
    if (parts.opn) {
        result |= move(opn_timer);
        result |= move(fmboard);
        result |= move(opn_keys);
    }
    // The count must not exceed the number of elements in `psgs`; the table above asks for three
    // at most.
    for (PsgState& psg : std::span(psgs).first(parts.psg_count)) result |= move(psg.registers);
    if (parts.adpcm) result |= move(adpcmb);
    if (parts.pcm) result |= move(pcm86);
    if (parts.codec) result |= move(cs4231);
    return result;
}

// A PSG takes any register values.
int read_record(StateFile& state, PsgRegisters& registers) { return statefile_read(state, registers); }
// Overload resolution prefers the plain function above for PSG registers, so the other records
// come here.
int read_record(StateFile& state, auto& record) { return statefile_read_valid(state, record); }

// Gives the port's own pointer by reference, so that loading can store a new device in it.
PortDevice*& device_of(const StateSectionEntry& entry) { return *static_cast<PortDevice**>(entry.data); }

}  // namespace

int statefile_save_fmboard(StateFile& state, const StateSectionEntry&) {
    const auto type = static_cast<uint32_t>(fmboard_type);
    // The type goes first, as the loader needs it to know which records follow.
    const int result = statefile_write(state, bytes_of(type));
    return result |
           move_records(parts_of(type), [&](const auto& record) { return statefile_write(state, bytes_of(record)); });
}

// The generators that save only their registers get them back when the board binds.
int statefile_load_fmboard(StateFile& state, const StateSectionEntry&) {
    uint32_t type = 0;
    if (statefile_read(state, bytes_of(type)) != state_result::ok) return state_result::failed;

    // The configuration's board is reset already. Another reset would put its ROM over the memory just loaded.
    if (type != static_cast<uint32_t>(fmboard_type)) fmboard_reset(type);

    // The file's type decides what is read, because the records were written for that board.
    const BoardParts parts = parts_of(type);
    const int result = move_records(parts, [&](auto& record) { return read_record(state, record); });
    if (parts.organ) board14_restore();
    adpcmb_update(adpcmb);
    pcm86_update();
    cs4231_update();
    // Has to follow the reading, as the bit comes from the loaded record. No type has both `pcm`
    // and `codec`, so at most one of these two calls is made.
    if (parts.pcm) fmboard_extension(pcm86.control & pcm86_extension_on);
    if (parts.codec) fmboard_extension(cs4231.control & pcm86_extension_on);
    return result;
}

int statefile_save_comport(StateFile& state, const StateSectionEntry& entry) {
    PortDevice* device = device_of(entry);
    PortDeviceBlob blob;
    // With no device, or one that declines the message, nothing is written into the section.
    if (!device || !device->message(*device, PortMessage::save, &blob)) return state_result::ok;
    const int result = statefile_write(state, bytes_of(blob.head));
    return result | statefile_write(state, blob.payload);
}

int statefile_load_comport(StateFile& state, const StateSectionEntry& entry) {
    constexpr uint32_t largest_blob = 0x10000;
    PortDeviceBlob blob;
    // The size comes from the file, so it is bounded before it decides how much memory to
    // allocate.
    if (statefile_read(state, bytes_of(blob.head)) != state_result::ok || blob.head.size > largest_blob) {
        return state_result::failed;
    }
    // The size counts the head too. A smaller one means that there is no device to restore, and
    // would make the subtraction below wrap round to a huge length.
    if (blob.head.size < sizeof blob.head) return state_result::ok;
    blob.payload.resize(blob.head.size - sizeof blob.head);
    if (statefile_read(state, blob.payload) != state_result::ok) return state_result::failed;

    // The reset has left the port without a device. One that an earlier section made is among the stream's sources.
    PortDevice*& device = device_of(entry);
    // The address of the pointer, not its value, tells which port this is.
    if (!device) device = comport_create(&device == &mpu98_device ? PortRequest::midi : PortRequest::serial);
    device->message(*device, PortMessage::restore, &blob);
    return state_result::ok;
}

}  // namespace ovx
