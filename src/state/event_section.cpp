/*
 * Saves the event queue as tags in place of slot numbers and procedure addresses, and rebuilds it
 * from them. The table `tags` serves both directions through look_up. The payload is a
 * SavedCounts, then the ready events, then the fired ones, each list in its own order. Loading
 * clears the queue once the counts are valid, checks each event against the table before appending
 * it to its list, and finally checks that the ready events are sorted by clock.
 */
#include <algorithm>

#include "disk/drive_noise.h"
#include "machine/devices/fdc.h"
#include "machine/devices/gdc_draw.h"
#include "machine/devices/keyboard.h"
#include "machine/devices/mouse.h"
#include "machine/devices/pic.h"
#include "machine/devices/pit.h"
#include "machine/event.h"
#include "pccore/pccore.h"
#include "sound/boards/amd98.h"
#include "sound/boards/board14.h"
#include "sound/chips/cs4231.h"
#include "sound/chips/opn_timer.h"
#include "sound/chips/pcm86.h"
#include "sound/midi/mpu98.h"
#include "state/sections.h"

namespace ovx {
namespace {

// A slot, and a procedure that it can hold.
struct EventTags {
    EventId id;
    uint32_t event_tag;
    EventProc proc;
    uint32_t proc_tag;
};

// look_up takes the first row that matches, so rows that share a slot must carry the same
// event_tag, as both board_timer rows do with "mgen". A procedure and its proc_tag belong in one
// row only, or an event could load into the wrong slot.
constexpr EventTags tags[] = {
    {EventId::frame, four_cc("main"), pccore_vsync_end, four_cc("esc0")},
    {EventId::frame, four_cc("main"), pccore_vsync_start, four_cc("esc1")},
    {EventId::system_timer, four_cc("pit "), pit_timer0_event, four_cc("epit")},
    {EventId::beeper, four_cc("beep"), pit_beep_event, four_cc("ebep")},
    {EventId::serial_clock, four_cc("r232"), pit_rs232c_event, four_cc("ers1")},
    {EventId::board_timer, four_cc("mgen"), board14_timer_event, four_cc("emgn")},
    {EventId::board_timer, four_cc("mgen"), amd98_timer_event, four_cc("eamd")},
    {EventId::fm_timer_a, four_cc("fm-a"), opn_timer_event_a, four_cc("efma")},
    {EventId::fm_timer_b, four_cc("fm-b"), opn_timer_event_b, four_cc("efmb")},
    {EventId::mouse, four_cc("mous"), mouse_interrupt_event, four_cc("emus")},
    {EventId::keyboard, four_cc("mous"), kbd_transmit_event, four_cc("ekey")},  // told apart by the procedure
    {EventId::midi_wait, four_cc("midw"), mpu98_write_wait_event, four_cc("emd0")},
    {EventId::midi_tempo, four_cc("midi"), mpu98_tempo_event, four_cc("emd1")},
    {EventId::pic_mask, four_cc("picm"), pic_mask_event, four_cc("epic")},
    {EventId::cs4231, four_cc("4231"), cs4231_dma_event, four_cc("ecsd")},
    {EventId::gdc_busy, four_cc("gdcs"), gdc_busy_event, four_cc("egsw")},
    {EventId::floppy_seek, four_cc("fdbb"), fddsound_seek_done, four_cc("efbo")},
    {EventId::fdc_interrupt, four_cc("fdci"), fdc_interrupt_event, four_cc("efiw")},
    {EventId::pcm86, four_cc("pcm8"), pcm86_irq_event, four_cc("ep86")},

    // The format reserves these for devices that the machine does not have.
    {EventId::serial_channel1, four_cc("kch1"), nullptr, 0},
    {EventId::serial_channel2, four_cc("kch2"), nullptr, 0},
    {EventId::sasi, four_cc("sasi"), nullptr, 0},
    {EventId::scsi, four_cc("scsi"), nullptr, 0},
};

struct SavedCounts {
    uint32_t ready, fired;
};
static_assert(sizeof(SavedCounts) == 8);

struct SavedEvent {
    uint32_t event_tag;
    int32_t clock;
    uint32_t flags;
    uint32_t proc_tag;
};
static_assert(sizeof(SavedEvent) == 16);

// Beyond the slowest serial clock, and clear of overflow.
constexpr int32_t latest_due_clock = 0x60000000;

// Each count is limited by itself, so their sum, which bounds the loop in statefile_load_events,
// is at most twice event_slots.
bool is_valid(const SavedCounts& counts) { return counts.ready <= event_slots && counts.fired <= event_slots; }

// A fired event is at or past its time, so its clock lies between -max_slice_clocks and 0. One
// that has not fired may lie anywhere up to latest_due_clock.
bool is_valid(const SavedEvent& event) {
    return event.clock >= -max_slice_clocks && event.clock <= (event.flags & event_flag::fired ? 0 : latest_due_clock);
}

// Both give 0, or null, for what the table does not have.
template <class Key, class Value>
Value look_up(Key EventTags::*key, std::type_identity_t<Key> wanted, Value EventTags::*value) {
    // type_identity_t keeps `wanted` out of the deduction: Key comes from the member pointer
    // alone, and the argument converts to it.
    const auto* row = std::ranges::find(tags, wanted, key);
    return row == std::end(tags) ? Value{} : row->*value;
}

uint32_t statefile_proc_to_tag(EventProc proc) { return look_up(&EventTags::proc, proc, &EventTags::proc_tag); }
// Tag 0 finds the first reserved row, whose procedure is null, and so ends the same way as an
// unknown tag.
EventProc statefile_tag_to_proc(uint32_t tag) { return look_up(&EventTags::proc_tag, tag, &EventTags::proc); }

int statefile_save_event(StateFile& state, EventId id) {
    const EventItem& item = event_queue[id];
    const SavedEvent saved = {look_up(&EventTags::id, id, &EventTags::event_tag), item.clock, item.flags,
                              statefile_proc_to_tag(item.proc)};
    return statefile_write(state, bytes_of(saved));
}

int statefile_load_event(StateFile& state, EventList& list) {
    SavedEvent saved;
    if (statefile_read_valid(state, saved) != state_result::ok) return state_result::failed;

    const EventProc proc = statefile_tag_to_proc(saved.proc_tag);
    // The record has been read in full by now, so an event with an unknown tag can be dropped and
    // the next one still starts at the right place.
    if (!proc || !std::ranges::count(tags, saved.event_tag, &EventTags::event_tag)) return state_result::skipped;

    // The procedure decides the slot, since an event_tag can belong to two. "mous" with "ekey"
    // gives the keyboard slot, whose own tag is also "mous", so it fits. "mous" with "epit" gives
    // system_timer, whose tag is "pit ", and fails.
    const EventId id = look_up(&EventTags::proc, proc, &EventTags::id);
    const bool fits_its_slot = saved.event_tag == look_up(&EventTags::id, id, &EventTags::event_tag) &&
                               (id != EventId::frame || saved.clock <= max_slice_clocks);
    // A slot may be in a list only once. The frame event also has a tighter limit than is_valid
    // sets: max_slice_clocks in place of latest_due_clock.
    if (!fits_its_slot || list.contains(id)) return state_result::failed;

    // Comes after every check, so a rejected event changes neither the slot nor the list.
    event_queue[id] = {saved.clock, saved.flags, proc};
    list.append(id);
    return state_result::ok;
}

}  // namespace

int statefile_save_events(StateFile& state, const StateSectionEntry&) {
    const SavedCounts counts = {event_queue.ready.count, event_queue.fired.count};
    int result = statefile_write(state, bytes_of(counts));
    // Ready before fired: the records do not name their list, and the loader tells them apart by
    // position and the two counts.
    for (EventList* list : {&event_queue.ready, &event_queue.fired}) {
        for (const EventId id : list->ids()) result |= statefile_save_event(state, id);
    }
    return result;
}

int statefile_load_events(StateFile& state, const StateSectionEntry&) {
    SavedCounts counts;
    if (statefile_read_valid(state, counts) != state_result::ok) return state_result::failed;

    // Not before the counts have been accepted: if they are refused, the queue stays as it was.
    event_clear();
    int result = state_result::ok;
    for (uint32_t i = 0; i < counts.ready + counts.fired; ++i) {
        // With 3 ready and 1 fired, records 0 to 2 go to the ready list and record 3 to the fired
        // one. A skipped or failed record does not end the loop, but its bits stay in the result.
        result |= statefile_load_event(state, i < counts.ready ? event_queue.ready : event_queue.fired);
    }
    const auto due_clock = [](EventId id) { return event_queue[id].clock; };
    // Events are appended in the order of the file, so that order has to be checked. Equal clocks
    // pass, and a dropped event does not disturb the order of the others.
    return result | fail_unless(std::ranges::is_sorted(event_queue.ready.ids(), {}, due_clock));
}

}  // namespace ovx
