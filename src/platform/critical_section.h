// The handheld's lock between threads. Its owner may enter it again, and threads get it in the order they asked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/types.h"

namespace ovx {

// The fields are the platform's own.
struct CRITICAL_SECTION {
    std::atomic<DWORD> next_ticket, now_serving;
    std::atomic<const void*> owner;
    DWORD depth;
    std::mutex waiting_room;
    std::condition_variable called;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);

// Waits for whoever is still inside.
void DeleteCriticalSection(CRITICAL_SECTION* section);

void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

}  // namespace ovx
