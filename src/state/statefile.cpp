/*
 * Saves, checks and loads a machine state by going through the sections of a file. A table gives
 * each kind of section its three functions, and checking and loading share one loop that differs
 * only in which of them it calls. Loading takes the configuration first, resets the hardware to
 * suit it, reads the other sections into that machine and finally rebuilds what the records imply.
 * Results are ORed together on the way, so a section's trouble still shows in the word returned at
 * the end.
 */
#include "state/statefile.h"

#include <algorithm>

#include "bios/rom_image.h"
#include "cpu/memory.h"
#include "disk/drive_noise.h"
#include "disk/sxsi.h"
#include "machine/devices/rombank.h"
#include "machine/devices/rs232c.h"
#include "machine/devices/vram.h"
#include "machine/event.h"
#include "machine/host.h"
#include "pccore/pccore.h"
#include "screen/screen.h"
#include "sound/midi/mpu98.h"
#include "sound/stream.h"
#include "state/sections.h"

namespace ovx {
namespace {

int statefile_check_ver(StateFile& state, const StateSectionEntry& entry) {
    // Only the very same version passes; an older one fails just as a newer one does.
    return fail_unless(state.section.version == entry.version);
}

int statefile_check_size_ver(StateFile& state, const StateSectionEntry& entry) {
    // Only for kinds whose table entry holds a fixed size. The `|` makes both tests run.
    return statefile_check_ver(state, entry) | fail_unless(state.section.size == entry.size);
}

struct KindProcs {
    // Members of one type, so that `read_sections` can be told by a member pointer which one to
    // call.
    SectionProc *save, *check, *load;
};

constexpr KindProcs procs_of(StateSectionKind kind) {
    using enum StateSectionKind;
    // There is no default case, so a compiler can warn when a new kind is left out.
    switch (kind) {
        case block: return {statefile_save_block, statefile_check_size_ver, statefile_load_block};
        case port_device: return {statefile_save_comport, statefile_check_ver, statefile_load_comport};
        case dma_controller: return {statefile_save_dmac, statefile_check_ver, statefile_load_dmac};
        case egc: return {statefile_save_egc, statefile_check_ver, statefile_load_egc};
        case epson: return {statefile_save_epson, statefile_check_ver, statefile_load_epson};
        case events: return {statefile_save_events, statefile_check_ver, statefile_load_events};
        case extended_memory: return {statefile_save_extmem, statefile_check_ver, statefile_load_extmem};
        case floppy_drives: return {statefile_save_fdd, statefile_check_fdd, statefile_load_fdd};
        case sound_board: return {statefile_save_fmboard, statefile_check_ver, statefile_load_fmboard};
        case user_characters: return {statefile_save_gaiji, statefile_check_ver, statefile_load_gaiji};
        case host_drive: return {hostdrv_state_save, statefile_check_ver, hostdrv_state_load};
        case memory: return {statefile_save_memory, statefile_check_size_ver, statefile_load_memory};
        case sxsi_devices: return {statefile_save_sxsi, statefile_check_sxsi, statefile_load_sxsi};
        case terminate: break;
    }
    return {statefile_save_block, nullptr, nullptr};  // written as an empty block, and never read
}

// Hands every section up to "TERMINATE" to its checker or its loader.
int read_sections(StateFile& state, std::span<const StateSectionEntry> known, SectionProc* KindProcs::*step) {
    int result = state_result::ok;
    // The test is on the word gathered so far, not on the latest header alone.
    while ((result |= statefile_begin_read_section(state)) != state_result::failed) {
        // Looked up by tag, so sections are handled in the order of the file, whatever the table's
        // order. An unknown tag is noted as skipped and the loop goes on.
        const auto entry = std::ranges::find(known, state.section.tag, &StateSectionEntry::tag);
        if (entry == known.end()) {
            result |= state_result::skipped;
        } else if (entry->kind == StateSectionKind::terminate) {
            // Leaves before the lookup below, which would give null functions for this kind.
            break;
        } else {
            result |= (procs_of(entry->kind).*step)(state, *entry);
        }
    }
    return result;
}

// Everything that is derived from the records and not saved with them.
void rebuild_machine() {
    event_limit_slice();
    bios_resume();
    rombank_resume();
    pccore_bind_hardware();
    screen_force_rebuild();
    mem_set_vram_access_mode(vram_access_mode.bits);
    fddsound_cancel();
}

}  // namespace

int statefile_save(const char* path) {
    auto state = statefile_create(path);
    if (!state) return state_result::failed;

    const SoundLock lock;              // the wave thread advances the sound chips' records
    event_count_from(EventId::frame);  // the next frame starts where the last one ended
    event_limit_slice();
    int result = state_result::ok;
    for (const StateSectionEntry& entry : statefile_sections()) {
        result |= statefile_begin_write_section(*state, entry.tag, entry.version);
        // Stops writing further sections, but the file is still closed below.
        if (result == state_result::failed) break;
        result |= procs_of(entry.kind).save(*state, entry);
    }
    return result | statefile_close(*state);
}

int statefile_check(const char* path, std::span<char> conflicts) {
    auto state = statefile_open(path, conflicts);
    // The whole table is passed, configuration included, whereas loading deals with that section
    // by itself.
    return state ? read_sections(*state, statefile_sections(), &KindProcs::check) : state_result::failed;
}

int statefile_load(const char* path) {
    const StateSectionEntry& configuration = statefile_sections().front();
    auto state = statefile_open(path);
    // The file must begin with the configuration. Refusing it here comes before anything in the
    // machine is touched.
    if (!state || statefile_begin_read_section(*state) != state_result::ok || state->section.tag != configuration.tag) {
        return state_result::failed;
    }

    // No return may come between here and the unmute, or the sound would stay muted.
    hostsound_mute(Mute::busy);
    rs232c_midi_panic();
    mpu98_device_reset();
    sxsi_reset_all();

    int result = statefile_load_block(*state, configuration);
    // Needs the configuration just loaded, and must precede the other sections, whose contents it
    // would otherwise reset. It runs even if the configuration failed.
    pccore_reset_hardware();
    // The table is passed without its first entry, so a second configuration section counts as
    // skipped instead of changing the machine midway.
    if (result == state_result::ok) result = read_sections(*state, statefile_sections().subspan(1), &KindProcs::load);

    // Also runs after a failure, so that the derived state matches whatever records did get
    // loaded.
    rebuild_machine();
    hostsound_unmute(Mute::busy);
    return result;
}

}  // namespace ovx
