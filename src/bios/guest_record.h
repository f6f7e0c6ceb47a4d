// Records in the guest's memory, reached through the memory map. An offset wraps within its segment.
#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "cpu/memory.h"

namespace ovx {

struct FarPointer {
    uint16_t offset, segment;
};

template <class Record>
Record bios_read_record(uint16_t segment, uint32_t offset) {
    Record record;
    mem_read_block_seg(segment, static_cast<uint16_t>(offset), bytes_of(record));
    return record;
}

template <class Record>
void bios_write_record(uint16_t segment, uint32_t offset, const Record& record) {
    mem_write_block_seg(segment, static_cast<uint16_t>(offset), bytes_of(record));
}

template <class Record>
Record bios_read_record(FarPointer place) {
    return bios_read_record<Record>(place.segment, place.offset);
}

template <class Record>
void bios_write_record(FarPointer place, const Record& record) {
    bios_write_record(place.segment, place.offset, record);
}

}  // namespace ovx
