/*
 * Reads and changes resource files through a plain file handle. Nothing is cached between calls:
 * each search, walk, append or deletion starts by reading the file header at 0 and then steps from
 * entry header to entry header by the stored sizes. Calls therefore share only the file and its
 * position, which a successful search leaves at the resource's data. Append and delete write the
 * resource bytes first and the header with the new count last.
 */
#include "common/resfile.h"

#include <algorithm>
#include <cstring>

#include "common/dos_file.h"
#include "common/res_keys.h"
#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr char RES_MAGIC[8] = {'V', 'R', 'A', 'X', 'R', 'S', 'R', 'C'};
// One byte of the field is left for the closing zero, so 64 characters fit.
constexpr uint32_t MAX_DESCRIPTION = RES_DESCRIPTION_SIZE - 1;
constexpr uint16_t MAX_RESOURCES = 0xFFFF;
constexpr uint32_t MAX_CHUNK = 0xFFFF;
constexpr uint8_t SEEK_FROM_START = 0;
constexpr uint8_t SEEK_FROM_HERE = 1;

int read_entry(uint16_t handle, ResEntryHeader* entry) {
    return file_read(entry, RES_ENTRY_HEADER_SIZE, handle) == RES_ENTRY_HEADER_SIZE;
}

int skip_data(uint16_t handle, const ResEntryHeader& entry) {
    return file_seek(handle, entry.size, SEEK_FROM_HERE) != FILE_SEEK_ERROR;
}

int seek_to(uint16_t handle, uint32_t position) {
    return file_seek(handle, static_cast<int32_t>(position), SEEK_FROM_START) != FILE_SEEK_ERROR;
}

int write_header(uint16_t handle, const ResFileHeader& header) {
    return seek_to(handle, 0) && file_write(&header, RES_HEADER_SIZE, handle) == RES_HEADER_SIZE;
}

bool same_type(const ResEntryHeader& entry, const char type[4]) {
    return std::memcmp(entry.type, type, sizeof entry.type) == 0;
}

// Moves everything from `source` to the end of the file `distance` bytes towards the start,
// in chunks of at most 65535 bytes. Fails on an allocation, seek or write error.
int move_tail(uint16_t handle, uint32_t source, uint32_t distance) {
    // The buffer is never larger than the gap: removing a 5-byte resource (distance 15) needs only
    // 15 bytes, while a full one (distance 65545) is held to 65535, the most a 16-bit count can
    // ask for.
    uint32_t chunk = std::min(distance, MAX_CHUNK);
    uint8_t* buffer = far_alloc(chunk);
    if (buffer == nullptr) {
        return 0;
    }
    int ok = 1;
    for (;;) {
        // Both seeks are needed in every round, as the write leaves the position behind the copied
        // bytes, not at the next source.
        if (!seek_to(handle, source)) {
            ok = 0;
            break;
        }
        uint16_t got = file_read(buffer, static_cast<uint16_t>(chunk), handle);
        // got is 0 when the tail is empty or ends on a chunk boundary. Nothing is written then;
        // under DOS a write of 0 bytes would cut the file off at that point.
        if (got > 0 &&
            !(seek_to(handle, source - distance) && file_write(buffer, got, handle) == got)) {
            ok = 0;
            break;
        }
        // A short read is taken as the end of the file.
        if (got < chunk) {
            break;
        }
        source += chunk;
    }
    far_free(buffer);
    return ok;
}

// The handle when the file begins with a resource file header, else 0 (and it is closed).
uint16_t checked_header(uint16_t handle) {
    if (handle == 0) {
        return 0;
    }
    ResFileHeader header;
    if (file_read(&header, RES_HEADER_SIZE, handle) != RES_HEADER_SIZE ||
        std::memcmp(header.magic, RES_MAGIC, sizeof RES_MAGIC) != 0) {
        file_close(handle);
        return 0;
    }
    return handle;
}

}  // namespace

uint16_t res_open(const char* path) {
    return checked_header(file_open(path));
}

uint16_t res_open_for_reading(const char* path) {
    return checked_header(file_open_read(path));
}

uint16_t res_close(uint16_t handle) {
    return file_close(handle);
}

int res_read_header(ResFileHeader* header, uint16_t handle) {
    return seek_to(handle, 0) && file_read(header, RES_HEADER_SIZE, handle) == RES_HEADER_SIZE;
}

int res_read(void* buffer, uint16_t handle, uint16_t count) {
    return file_read(buffer, count, handle) == count;
}

int res_find(uint16_t handle, const char type[4], uint32_t number, ResEntryHeader* entry) {
    ResFileHeader header;
    if (!res_read_header(&header, handle)) {
        return 0;
    }
    for (uint32_t i = 0; i < header.resource_count; ++i) {
        ResEntryHeader current;
        if (!read_entry(handle, &current)) {
            return 0;
        }
        // The position is already behind the entry header, so on a match the caller can read the
        // data at once.
        if (same_type(current, type) && current.number == number) {
            *entry = current;
            return 1;
        }
        if (!skip_data(handle, current)) {
            return 0;
        }
    }
    return 0;
}

int res_find_nth(uint16_t handle, const char type[4], uint16_t index, ResEntryHeader* entry) {
    ResFileHeader header;
    if (!res_read_header(&header, handle)) {
        return 0;
    }
    uint32_t seen = 0;
    for (uint32_t i = 0; i < header.resource_count; ++i) {
        ResEntryHeader current;
        if (!read_entry(handle, &current)) {
            return 0;
        }
        // The type is tested first, so seen goes up only for resources of that type.
        if (same_type(current, type) && seen++ == index) {
            *entry = current;
            return 1;
        }
        if (!skip_data(handle, current)) {
            return 0;
        }
    }
    return 0;
}

// The next resource is found from the size read from the file, whatever the visitor does
// to its copy of the header.
int res_enumerate(uint16_t handle, ResVisitor visitor, void* context) {
    ResFileHeader header;
    if (!res_read_header(&header, handle)) {
        return 0;
    }
    for (uint32_t i = 0; i < header.resource_count; ++i) {
        ResEntryHeader entry;
        if (!read_entry(handle, &entry)) {
            return 0;
        }
        // Remembered because the visitor may read any amount of the data or seek elsewhere.
        uint32_t data_start = file_tell(handle);
        if (data_start == FILE_SEEK_ERROR) {
            return 0;
        }
        ResEntryHeader copy = entry;
        if (!visitor(&copy, handle, static_cast<uint16_t>(i), context)) {
            return 0;
        }
        if (!seek_to(handle, data_start + entry.size)) {
            return 0;
        }
    }
    return 1;
}

int res_append(uint16_t handle, const char type[4], uint32_t number, uint16_t size,
               const void* data) {
    ResFileHeader header;
    if (!res_read_header(&header, handle) || number == RES_NO_NUMBER ||
        header.resource_count == MAX_RESOURCES) {
        return 0;
    }
    // After the last counted resource the position is where the new one goes. Bytes behind it,
    // such as those left by res_delete, are overwritten.
    for (uint32_t i = 0; i < header.resource_count; ++i) {
        ResEntryHeader current;
        if (!read_entry(handle, &current) || !skip_data(handle, current)) {
            return 0;
        }
    }
    ResEntryHeader entry;
    std::memcpy(entry.type, type, sizeof entry.type);
    entry.number = number;
    entry.size = size;
    if (file_write(&entry, RES_ENTRY_HEADER_SIZE, handle) != RES_ENTRY_HEADER_SIZE) {
        return 0;
    }
    if (size > 0 && file_write(data, size, handle) != size) {
        return 0;
    }
    // Counted only now: if a write above failed, the old count still hides the partial resource.
    ++header.resource_count;
    return write_header(handle, header);
}

// A failed move leaves the count as it was and fails, so that a damaged result is never
// reported as a deletion.
int res_delete(uint16_t handle, const char type[4], uint32_t number) {
    ResFileHeader header;
    ResEntryHeader entry;
    // res_find reads the header again and leaves the position at the data, which the next step
    // relies on.
    if (!res_read_header(&header, handle) || !res_find(handle, type, number, &entry)) {
        return 0;
    }
    uint32_t data_start = file_tell(handle);
    if (data_start == FILE_SEEK_ERROR) {
        return 0;
    }
    // For a 4-byte resource at 88 the data starts at 98, and everything from 102 on moves down by
    // 14.
    uint32_t removed = entry.size + RES_ENTRY_HEADER_SIZE;
    if (!move_tail(handle, data_start + entry.size, removed)) {
        return 0;
    }
    // The file keeps its length; the bytes behind the last counted resource are slack.
    --header.resource_count;
    return write_header(handle, header);
}

int res_create(const char* path, const char* description) {
    uint16_t handle = file_create(path);
    if (handle == 0) {
        return 0;
    }
    ResFileHeader header;
    // Zeroing gives a count of 0 and ends the description, since strncpy adds no zero when it
    // copies all 64 characters.
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, RES_MAGIC, sizeof RES_MAGIC);
    if (description != nullptr) {
        std::strncpy(header.description, description, MAX_DESCRIPTION);
    }
    int written = file_write(&header, RES_HEADER_SIZE, handle) == RES_HEADER_SIZE;
    file_close(handle);
    return written;
}

// One walk gathers the numbers in use, where trying number after number with res_find would
// walk the file once for every number tried.
uint32_t res_first_free_number(uint16_t handle, const char type[4]) {
    uint32_t position = file_tell(handle);
    ResKeys keys;
    // A failed load still leaves the keys it read, and the answer then rests on those alone.
    keys.load(handle);
    uint32_t answer = keys.first_free_number(type);
    seek_to(handle, position);
    return answer;
}

}  // namespace pxr
