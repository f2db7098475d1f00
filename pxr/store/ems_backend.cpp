/*
 * Keeps lines of equal length in the pages of an expanded memory manager, reached through
 * interrupt 67h. Preparing finds the page frame, allocating lays the lines out and reserves pages,
 * and reading or writing first maps the line's page into the frame. All steps share one state
 * record, so they must run in that order and only one set of lines exists at a time. Since every
 * line appears through the same physical page, an address from a read holds only until another
 * page is mapped.
 */
#include "pxr/store/ems_backend.h"

#include <cstring>

#include "platform/ems.h"
#include "platform/platform.h"
#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr uint16_t NO_HANDLE = 0xFFFF;

struct EmsState {
    uint16_t frame_segment = 0;
    uint16_t handle = NO_HANDLE;
    uint8_t* line_map = nullptr;
    uint16_t line_bytes = 0;
    uint16_t line_count = 0;  // lines in line_map; 0 while nothing is allocated
};

EmsState ems;

uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

EmsRegs int67(uint8_t function) {
    EmsRegs regs;
    regs.ah = function;
    return regs;
}

void call(EmsRegs& regs) {
    // A platform without a manager answers with a non-zero status in AH, so callers see a failed
    // call instead of using a null pointer.
    if (platform().ems == nullptr) {
        regs.ah = 0x80;
        return;
    }
    platform().ems->int67(regs);
}

int ems_is_present() {
    DosFiles* files = platform().files;
    if (files == nullptr) {
        return 0;
    }
    // Opening this name also succeeds for an ordinary disk file, so the character device bit
    // decides. The handle is closed before the result is judged, so no path leaves it open.
    uint16_t handle = files->open_file("EMMXXXX0", OPEN_READ);
    if (handle == 0) {
        return 0;
    }
    uint16_t info = 0;
    DosStatus status = files->device_info(handle, &info);
    files->close_file(handle);
    return status.ok && (info & DEVICE_INFO_CHARACTER) != 0 ? 1 : 0;
}

int ems_prepare() {
    EmsRegs status = int67(0x40);
    call(status);
    if (status.ah != 0) {
        return 0;
    }
    EmsRegs frame = int67(0x41);
    call(frame);
    if (frame.ah != 0) {
        return 0;
    }
    ems.frame_segment = frame.bx;
    return 1;
}

void free_line_map() {
    far_free(ems.line_map);
    ems.line_map = nullptr;
    ems.line_count = 0;
}

// Lines longer than a page, or more lines than a 16-bit map size can hold, do not fit the
// layout; they are refused instead of spilling past physical page 0.
int ems_allocate(uint16_t, uint16_t line_bytes, uint16_t line_count) {
    // Keeps only the frame segment found by ems_prepare. The line count becomes 0, so after an
    // early return map_line refuses every index.
    ems = EmsState{ems.frame_segment};
    // At 4 bytes an entry, 16383 lines need 65532 bytes; 16384 would need 65536, which the 16-bit
    // size below would turn into 0.
    if (line_bytes > EMS_PAGE_BYTES || line_count > 0xFFFF / EMS_MAP_ENTRY_BYTES) {
        return 0;
    }
    ems.line_map = far_alloc(static_cast<uint16_t>(line_count * EMS_MAP_ENTRY_BYTES));
    if (ems.line_map == nullptr) {
        return 0;
    }
    uint16_t pages = ems_lay_out_lines(ems.line_map, line_bytes, line_count);
    EmsRegs count = int67(0x42);
    call(count);
    if (count.carry || pages > count.dx) {
        free_line_map();
        return 0;
    }
    EmsRegs alloc = int67(0x43);
    alloc.bx = pages;
    call(alloc);
    if (alloc.ah != 0) {
        free_line_map();
        return 0;
    }
    // The handle and shape are stored only once the pages are reserved; from here map_line accepts
    // indexes.
    ems.handle = alloc.dx;
    ems.line_bytes = line_bytes;
    ems.line_count = line_count;
    return 1;
}

void ems_release() {
    EmsRegs dealloc = int67(0x45);
    dealloc.dx = ems.handle;
    call(dealloc);
    ems.handle = NO_HANDLE;
    free_line_map();
}

// Maps the page of line `index` into physical page 0; the line's address, or null.
uint8_t* map_line(uint16_t index) {
    if (index >= ems.line_count) {
        return nullptr;
    }
    const uint8_t* entry = ems.line_map + static_cast<uint32_t>(index) * EMS_MAP_ENTRY_BYTES;
    // Function 44h takes the physical page in AL, the logical page in BX and the handle in DX.
    EmsRegs map = int67(0x44);
    map.al = 0;
    map.bx = get16(entry + 2);
    map.dx = ems.handle;
    call(map);
    if (map.ah != 0) {
        return nullptr;
    }
    return far_pointer(ems.frame_segment, get16(entry));
}

uint8_t* ems_read_line(uint16_t index) {
    return map_line(index);
}

int ems_write_line(const uint8_t* line, uint16_t index) {
    uint8_t* target = map_line(index);
    if (target != nullptr) {
        std::memmove(target, line, ems.line_bytes);
    }
    return 1;
}

}  // namespace

uint16_t ems_lay_out_lines(uint8_t* map, uint16_t line_bytes, uint16_t line_count) {
    uint16_t offset = 0;
    uint16_t page = 0;
    for (uint16_t i = 0; i < line_count; ++i) {
        put16(map + static_cast<uint32_t>(i) * EMS_MAP_ENTRY_BYTES, offset);
        put16(map + static_cast<uint32_t>(i) * EMS_MAP_ENTRY_BYTES + 2, page);
        offset = static_cast<uint16_t>(offset + line_bytes);
        // Looks ahead to the next line: with 5000 bytes, lines start at 0, 5000 and 10000, and as
        // 15000 + 5000 exceeds 16384 the fourth starts page 1.
        if (static_cast<uint32_t>(offset) + line_bytes > EMS_PAGE_BYTES) {
            ++page;
            offset = 0;
        }
    }
    return static_cast<uint16_t>(page + 1);
}

const StoreBackEnd& ems_backend() {
    static const StoreBackEnd table = {ems_is_present, ems_prepare,    ems_allocate, ems_release,
                                       ems_read_line,  ems_write_line, "Expanded"};
    return table;
}

}  // namespace pxr
