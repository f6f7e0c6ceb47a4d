// A ticket lock. A plain mutex would let a thread that leaves and enters thousands of times a second overtake a
// sleeping one for ever.
#include "platform/critical_section.h"

namespace ovx {
namespace {

// Its address tells the threads apart.
thread_local char this_thread;

[[gnu::noinline]] void wait_for_turn(CRITICAL_SECTION& section, DWORD ticket) {
    std::unique_lock room(section.waiting_room);
    section.called.wait(room, [&] { return section.now_serving == ticket; });
}

[[gnu::noinline]] void call_next(CRITICAL_SECTION& section) {
    const std::scoped_lock room(section.waiting_room);
    section.called.notify_all();
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    section->next_ticket = section->now_serving = 0;
    section->owner = nullptr;
    section->depth = 0;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    EnterCriticalSection(section);
    LeaveCriticalSection(section);
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    if (section->owner.load(std::memory_order_relaxed) != &this_thread) {
        const DWORD ticket = section->next_ticket++;
        if (section->now_serving != ticket) wait_for_turn(*section, ticket);
        section->owner.store(&this_thread, std::memory_order_relaxed);
    }
    ++section->depth;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    if (--section->depth > 0) return;
    section->owner.store(nullptr, std::memory_order_relaxed);
    const DWORD turn = ++section->now_serving;
    if (section->next_ticket != turn) call_next(*section);
}

}  // namespace ovx
