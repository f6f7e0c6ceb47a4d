// One call of DOS's network redirector: the caller's registers, and copies of the structures that DOS keeps for it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "bios/hostdrv/names.h"
#include "common/bytes.h"
#include "cpu/memory.h"

namespace ovx {

inline constexpr char network_name[] = R"(\\HOSTDRV\)";

enum class DosError : uint16_t {
    file_not_found = 2,
    path_not_found = 3,
    access_denied = 5,
    no_more_files = 18,
    write_fault = 29,
    read_fault = 30,
};

// As the guest's driver pushed them.
struct SavedRegisters {
    uint16_t es, ds, di, si, bp, sp, bx, dx, cx, ax, ip, cs, flags;
};

// Where the swappable data area has its fields, in one version of DOS.
struct SdaLayout {
    uint16_t size, cds_size;
    uint16_t first_name, second_name;  // past the network name
    uint16_t search_block, found_entry;
    uint16_t fcb_name, search_attributes;
    uint16_t cds_pointer;
};

namespace sda_field {
inline constexpr uint16_t transfer_address = 0x00C;
inline constexpr uint16_t extended_action = 0x2DD;
inline constexpr uint16_t extended_mode = 0x2E1;
}  // namespace sda_field

struct HostDriveRequest {
    bool refuse_paths;
    SavedRegisters regs;

    // Larger than what is copied into them, so that every text in them ends.
    const SdaLayout* layout;
    std::array<uint8_t, 824> sda;
    std::array<uint8_t, 92> cds;  // the current directory structure

    template <class Field>
    Field get(uint16_t offset) const {
        return load_le<Field>(&sda[offset]);
    }
    template <class Field>
    void set(uint16_t offset, const Field& field) {
        store_le<Field>(&sda[offset], field);
    }

    std::string_view first_name() const { return reinterpret_cast<const char*>(&sda[layout->first_name]); }
    std::string_view second_name() const { return reinterpret_cast<const char*>(&sda[layout->second_name]); }
    FcbName last_name() const { return get<FcbName>(layout->fcb_name); }
    bool has_wildcard() const;

    // The text from the root offset to the end of the CDS's path; empty when the offset lies outside it.
    std::span<char> current_directory();

    // The word that the caller pushed before the call.
    static uint16_t stack_parameter();
};

void hostdrv_load_regs(HostDriveRequest& request);
void hostdrv_store_regs(const HostDriveRequest& request);
void hostdrv_read_sda(HostDriveRequest& request);
void hostdrv_write_sda(const HostDriveRequest& request);

// Reads the data area. False when the call is already answered: passed on, or refused.
bool hostdrv_begin_path_request(HostDriveRequest& request);

void hostdrv_succeed(HostDriveRequest& request);
void hostdrv_fail(HostDriveRequest& request, DosError error);

// The call is for another redirector.
void hostdrv_pass_on();

}  // namespace ovx
