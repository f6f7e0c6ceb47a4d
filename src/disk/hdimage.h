// Hard-disk images: THD, NHD and HDI for SASI drives, VHD for SCSI ones. Each is a header and then the sectors in
// order.
#pragma once

#include <array>
#include <cstdint>

#include "disk/sxsi.h"

namespace ovx {

inline constexpr uint16_t sasi_sector_size = 256;

struct SasiGeometry {
    uint8_t sectors, surfaces;
    uint16_t cylinders;
    bool operator==(const SasiGeometry&) const = default;
};

// The standard drives, from 5 to 40 MB, by media type.
inline constexpr std::array<SasiGeometry, 7> SasiGeometryTable = {
    {{33, 4, 153}, {33, 4, 310}, {33, 6, 310}, {33, 8, 310}, {33, 4, 615}, {33, 6, 615}, {33, 8, 615}}};
inline constexpr uint8_t sasi_other_geometry = 15;

// The extension names the format. Returns 0, or 1 with the device unchanged.
int hdimage_open(SxsiDevice& device, const char* path);

}  // namespace ovx
