// CD-ROM images: an ISO 9660 file of 2048-byte user sectors or 2352-byte raw ones, alone or named by a cue sheet that
// lists its tracks. The device reads user sectors.
#pragma once

#include <cstdint>
#include <span>

#include "disk/sxsi.h"

namespace ovx {

inline constexpr uint32_t cd_user_sector_size = 2048, cd_raw_sector_size = 2352;

// Bits of the device's media type.
namespace cd_media {
inline constexpr uint8_t data = 0x10;
inline constexpr uint8_t audio = 0x20;
}  // namespace cd_media

// The ADR and control fields of the table of contents.
enum class CdTrackType : uint8_t { audio = 0x10, data = 0x14 };

inline constexpr uint8_t cd_lead_out = 0xAA;

struct CdTrack {
    CdTrackType type;
    uint8_t number;
    uint32_t start;
    bool operator==(const CdTrack&) const = default;
};

// Returns 0, or 1 with the device unchanged.
int cdimage_open(SxsiDevice& device, const char* path);

// The lead-out comes last. Empty without a medium.
std::span<const CdTrack> cdimage_get_tracks(const SxsiDevice& device);

// Returns 0, or 1 on failure and for an image of user sectors.
int cdimage_read_raw(SxsiDevice& device, uint32_t sector, std::span<uint8_t, cd_raw_sector_size> buffer);

}  // namespace ovx
