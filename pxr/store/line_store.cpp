/*
 * Keeps the lines of one image in a conventional block when enough memory is free, otherwise in
 * the back-end whose function table sits in line_store. The caller sets line_bytes and line_count
 * first, then allocates, puts and gets lines, and releases. A non-null conventional_image is what
 * sends put, get and release to the block instead of the back-end. Release also reselects the
 * configured back-end, which undoes a fallback to the temporary file.
 */
#include "pxr/store/line_store.h"

#include <cstring>

#include "platform/real_memory.h"
#include "pxr/services/config.h"
#include "pxr/store/ems_backend.h"
#include "pxr/store/virtual_backend.h"
#include "pxr/store/xms_backend.h"

namespace pxr {

LineStore line_store = {};

namespace {

bool table_filled(const StoreBackEnd& b) {
    return b.is_present != nullptr && b.prepare != nullptr && b.allocate != nullptr &&
           b.release != nullptr && b.read_line != nullptr && b.write_line != nullptr;
}

// Address of line `index` in the conventional block, as a normalised segment and offset: the
// byte offset is 32-bit (index sign-extended) and the segment arithmetic wraps like the real
// thing, so the pointer always stays inside the emulated memory.
uint8_t* conventional_line(uint16_t index) {
    const uint8_t* base = line_store.conventional_image;
    // Index 0xFFFF counts as -1: with 576-byte lines the product is -576, and its upper part, cut
    // to 16 bits, moves the segment back 36 paragraphs.
    uint32_t bytes = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(index)) *
                                           static_cast<int32_t>(line_store.line_bytes));
    uint16_t base_offset = far_offset(base);
    auto segment = static_cast<uint16_t>(far_segment(base) + base_offset / 16 + (bytes >> 4));
    auto offset = static_cast<uint16_t>(base_offset % 16 + bytes % 16);
    return far_pointer(segment, offset);
}

int try_backend(uint16_t kilobytes) {
    const StoreBackEnd& b = line_store.backend;
    return b.is_present() && b.prepare() &&
           b.allocate(kilobytes, line_store.line_bytes, line_store.line_count);
}

}  // namespace

// Types outside 1 to 5 get the temporary file, the one back-end that needs no manager, so the
// table is always filled.
void line_store_select(StoreBackEnd* backend, uint16_t memory_type) {
    switch (memory_type) {
        case MEM_EXTENDED:
        case MEM_EXTENDED_OR_VIRTUAL:
            *backend = xms_backend();
            break;
        case MEM_EXPANDED:
        case MEM_EXPANDED_OR_VIRTUAL:
            *backend = ems_backend();
            break;
        default:
            *backend = virtual_backend();
            break;
    }
}

int line_store_allocate() {
    line_store.conventional_image = nullptr;
    uint16_t memory_type = config().memory_type;
    if (!table_filled(line_store.backend)) {
        line_store_select(&line_store.backend, memory_type);
    }
    uint32_t image = static_cast<uint32_t>(line_store.line_bytes) * line_store.line_count;
    uint32_t required = image + static_cast<uint32_t>(config().memory_overhead_kb) * 1024u;
    // Strictly more than the image plus the margin must be free. Once this branch is taken, a
    // failed far_alloc ends the attempt without asking the back-end.
    if (far_free_bytes() > required) {
        line_store.conventional_image = far_alloc(image);
        return line_store.conventional_image != nullptr ? 1 : 0;
    }
    // Adds a whole kilobyte even to exact multiples: 414720 bytes are 405 KB and ask for 406.
    auto kilobytes = static_cast<uint16_t>(image / 1024 + 1);
    const StoreBackEnd& b = line_store.backend;
    if (!b.is_present() || !b.prepare()) {
        return 0;
    }
    if (b.allocate(kilobytes, line_store.line_bytes, line_store.line_count)) {
        return 1;
    }
    // Only a failed allocate gets this far, so a missing or unready manager does not lead to the
    // temporary file, even for the two types that permit it.
    if (memory_type != MEM_EXTENDED_OR_VIRTUAL && memory_type != MEM_EXPANDED_OR_VIRTUAL) {
        return 0;
    }
    line_store_select(&line_store.backend, MEM_VIRTUAL);
    if (try_backend(kilobytes)) {
        return 1;
    }
    // The temporary file failed too, so the table goes back to the configured back-end.
    line_store_select(&line_store.backend, memory_type);
    return 0;
}

void line_store_put(const uint8_t* line, uint16_t index) {
    // Indexes from 0x8000 up are dropped even when line_count is larger, since conventional_line
    // would take them as negative.
    if (static_cast<int16_t>(index) < 0 || index >= line_store.line_count) {
        return;
    }
    if (line_store.conventional_image != nullptr) {
        // memmove permits a source inside the block, such as a pointer from line_store_get.
        std::memmove(conventional_line(index), line, line_store.line_bytes);
        return;
    }
    if (line_store.backend.write_line != nullptr) {
        line_store.backend.write_line(line, index);
    }
}

// The index is not checked here, unlike in line_store_put, so the caller must keep it within the
// image.
uint8_t* line_store_get(uint16_t index) {
    if (line_store.conventional_image != nullptr) {
        return conventional_line(index);
    }
    if (line_store.backend.read_line == nullptr) {
        return nullptr;
    }
    return line_store.backend.read_line(index);
}

void line_store_release() {
    if (line_store.conventional_image != nullptr) {
        far_free(line_store.conventional_image);
    } else if (line_store.backend.release != nullptr) {
        line_store.backend.release();
    }
    line_store.conventional_image = nullptr;
    line_store_select(&line_store.backend, config().memory_type);
}

}  // namespace pxr
