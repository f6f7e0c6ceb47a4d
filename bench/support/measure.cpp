#include "support/measure.h"

// valgrind's requests are instructions that do nothing natively. For ARM the counter recognises these two
// procedures by name instead, so they must stay out of line and keep their symbols.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS
#endif

extern "C" [[gnu::noinline, gnu::used]] void ovx_count_begin() {
    CALLGRIND_ZERO_STATS;
    asm volatile("" ::: "memory");
}

extern "C" [[gnu::noinline, gnu::used]] void ovx_count_end() {
    asm volatile("" ::: "memory");
    CALLGRIND_DUMP_STATS;
}
