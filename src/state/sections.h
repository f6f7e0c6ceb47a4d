// What a state file holds, and how each kind of section is written and read.
#pragma once

#include <cstdint>
#include <span>

#include "state/format.h"

namespace ovx {

enum class StateSectionKind : uint16_t {
    block,
    terminate,
    port_device,
    dma_controller,
    egc,
    epson,
    events,
    extended_memory,
    floppy_drives,
    sound_board,
    user_characters,
    host_drive,
    memory,
    sxsi_devices,
};

struct StateSectionEntry {
    SectionTag tag;
    StateSectionKind kind;
    uint32_t size = 0;  // where it is fixed

    // A block's record, with the check that a saved one must pass; or where a port keeps its device.
    void* data = nullptr;
    bool (*accepts)(const void* record) = nullptr;

    uint16_t version = 0;
};

// In the file's order. The configuration comes first, as everything else is loaded into the machine it describes.
std::span<const StateSectionEntry> statefile_sections();

using SectionProc = int(StateFile& state, const StateSectionEntry& entry);

inline constexpr uint32_t memory_section_size = 0x130000;

// machine_sections.cpp
SectionProc statefile_save_block, statefile_load_block;
SectionProc statefile_save_memory, statefile_load_memory;
SectionProc statefile_save_extmem, statefile_load_extmem;
SectionProc statefile_save_epson, statefile_load_epson;
SectionProc statefile_save_gaiji, statefile_load_gaiji;
SectionProc statefile_save_dmac, statefile_load_dmac;
SectionProc statefile_save_egc, statefile_load_egc;

// event_section.cpp
SectionProc statefile_save_events, statefile_load_events;

// disk_sections.cpp
SectionProc statefile_save_fdd, statefile_check_fdd, statefile_load_fdd;
SectionProc statefile_save_sxsi, statefile_check_sxsi, statefile_load_sxsi;

// sound_sections.cpp
SectionProc statefile_save_fmboard, statefile_load_fmboard;
SectionProc statefile_save_comport, statefile_load_comport;

// hostdrv_section.cpp
SectionProc hostdrv_state_save, hostdrv_state_load;

}  // namespace ovx
