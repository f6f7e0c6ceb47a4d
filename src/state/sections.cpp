/*
 * Lists the sections of a state file in one constant table, each with its tag, its kind and, where
 * needed, its size and data. `block` makes the entries for records that are stored as their raw
 * bytes, together with a check for the saved copy. The other entries rely on their kind to say how
 * they are moved.
 */
#include "state/sections.h"

#include "cpu/state.h"
#include "machine/config.h"
#include "machine/devices/artic.h"
#include "machine/devices/board_ports.h"
#include "machine/devices/calendar.h"
#include "machine/devices/cgwin.h"
#include "machine/devices/crtc.h"
#include "machine/devices/emsio.h"
#include "machine/devices/fdc.h"
#include "machine/devices/gdc.h"
#include "machine/devices/gdc_palette.h"
#include "machine/devices/keystat.h"
#include "machine/devices/mouse.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "machine/devices/ppi.h"
#include "machine/devices/rombank.h"
#include "machine/devices/rs232c.h"
#include "machine/devices/sysport.h"
#include "machine/devices/upd4990.h"
#include "machine/devices/vram.h"
#include "screen/screen.h"
#include "sound/beeper.h"
#include "sound/boards/amd98.h"
#include "sound/boards/board14.h"
#include "sound/midi/mpu98.h"

namespace ovx {
namespace {

using Kind = StateSectionKind;

// Takes the address, the size and the check from one Record type, so the three cannot disagree.
// The check gets a bare pointer and casts it back, so it must be given a whole Record.
template <class Record>
constexpr StateSectionEntry block(SectionTag tag, Record& record) {
    // Padding has no defined value but would be written with the rest, so a gap needs a named
    // field. A floating-point member fails this assertion as well.
    static_assert(std::has_unique_object_representations_v<Record>, "a saved record has no implicit padding");
    return {tag, Kind::block, sizeof record, &record,
            [](const void* saved) { return is_valid(*static_cast<const Record*>(saved)); }};
}

// A tag need not match its record's name: "CRTC" holds grcg, "CRTC2" crtc and "SYSTEMPORT" ppi.
// Ten characters is the limit, which "OVXSYSPORT" reaches; a longer tag would index past
// SectionTag::text and, in a constexpr table, not compile.
constexpr StateSectionEntry sections[] = {
    block("PCCORE", config),
    block<CpuRegisters>("CPU286", cpu),
    {"MEMORY", Kind::memory, memory_section_size},
    {"EXTMEM", Kind::extended_memory},
    block("ARTIC", artic),
    block("CGROM", cgwin.registers),
    block("CGWINDOW", cgwin.window),
    block("CRTC", grcg),
    block("CRTC2", crtc),
    {"DMAC", Kind::dma_controller},
    {"EGC", Kind::egc},
    {"EPSON", Kind::epson},
    block("FDC", fdc),
    block("EMSIO", emsio),
    block("GDC1", gdc),
    block("GDC2", display),
    block("PIT", pit),
    block("MOUSE", bus_mouse),
    block("NECIO", necio),
    block("NMIIO", nmi),
    block("OVXSYSPORT", sysport),
    block("PIC", pic),
    block("RS232C", rs232c),
    block("SYSTEMPORT", ppi),
    block("uPD4990", upd4990),
    block("VRAMCTRL", vram_access_mode),
    block("TEXTRAM", text_blink),
    {"GAIJI", Kind::user_characters},
    {"EVENT", Kind::events},
    block("CALENDAR", calendar),
    block("KEYSTAT", keystat),
    block("PALEVENT", palette_log),
    block("MPU98II", mpu98),
    {"CMMPU98", Kind::port_device, 0, &mpu98_device},
    {"CMRS232C", Kind::port_device, 0, &rs232c_device},
    {"FDD", Kind::floppy_drives},
    {"SXSI", Kind::sxsi_devices},
    {"FMBOARD", Kind::sound_board},
    block("BEEP", beeper),
    block("MUSICGEN", board14),
    block("AMD98", amd98),
    {"HOSTDRV", Kind::host_drive},
    {"TERMINATE", Kind::terminate},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const StateSectionEntry> statefile_sections() { return sections; }

}  // namespace ovx
