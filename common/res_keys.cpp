/*
 * Keeps the used numbers of each type in memory, filled by one walk over the file and kept in step
 * by each successful append. load has to succeed before append will write; holds and
 * first_free_number only look at the numbers gathered so far and do not touch the file.
 */
#include "common/res_keys.h"

#include <cstring>

#include "common/dos_file.h"

namespace pxr {

namespace {

constexpr uint16_t MAX_RESOURCES = 0xFFFF;

int seek_to(uint16_t handle, uint32_t position) {
    return file_seek(handle, static_cast<int32_t>(position), 0) == position;
}

}  // namespace

ResKeys::Type ResKeys::type_of(const char type[4]) {
    Type t;
    std::memcpy(t.data(), type, t.size());
    return t;
}

void ResKeys::add_key(const char type[4], uint32_t number) {
    numbers_[type_of(type)].used.insert(number);
}

bool ResKeys::load(uint16_t handle) {
    // Cleared first, so a load that fails cannot leave append working from an earlier end_.
    numbers_.clear();
    complete_ = false;
    if (!res_read_header(&header_, handle)) {
        return false;
    }
    for (uint32_t i = 0; i < header_.resource_count; ++i) {
        ResEntryHeader entry;
        if (file_read(&entry, RES_ENTRY_HEADER_SIZE, handle) != RES_ENTRY_HEADER_SIZE) {
            return false;
        }
        add_key(entry.type, entry.number);
        if (file_seek(handle, entry.size, 1) == FILE_SEEK_ERROR) {
            return false;
        }
    }
    end_ = file_tell(handle);
    complete_ = end_ != FILE_SEEK_ERROR;
    return complete_;
}

bool ResKeys::holds(const char type[4], uint32_t number) const {
    auto found = numbers_.find(type_of(type));
    return found != numbers_.end() && found->second.used.count(number) != 0;
}

uint32_t ResKeys::first_free_number(const char type[4]) {
    Numbers& numbers = numbers_[type_of(type)];
    // The search goes on from where the last one stopped: with 0, 1 and 3 used it stops at 2. The
    // check for RES_NO_NUMBER keeps the counter from wrapping to 0.
    while (numbers.lowest_free != RES_NO_NUMBER && numbers.used.count(numbers.lowest_free) != 0) {
        ++numbers.lowest_free;
    }
    return numbers.lowest_free;
}

int ResKeys::append(uint16_t handle, const char type[4], uint32_t number, uint16_t size,
                    const void* data) {
    if (!complete_ || number == RES_NO_NUMBER || header_.resource_count == MAX_RESOURCES) {
        return 0;
    }
    ResEntryHeader entry;
    std::memcpy(entry.type, type, sizeof entry.type);
    entry.number = number;
    entry.size = size;
    if (!seek_to(handle, end_) ||
        file_write(&entry, RES_ENTRY_HEADER_SIZE, handle) != RES_ENTRY_HEADER_SIZE ||
        (size > 0 && file_write(data, size, handle) != size)) {
        return 0;
    }
    // The new count is tried on a copy: if the write fails, header_ and end_ stay as they were and
    // the next append starts at the same place.
    ResFileHeader header = header_;
    ++header.resource_count;
    if (!seek_to(handle, 0) || file_write(&header, RES_HEADER_SIZE, handle) != RES_HEADER_SIZE) {
        return 0;
    }
    header_ = header;
    end_ += RES_ENTRY_HEADER_SIZE + size;
    add_key(type, number);
    return 1;
}

}  // namespace pxr
