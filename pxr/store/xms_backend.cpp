/*
 * Keeps equal-length lines in a block owned by an extended memory driver and offers its functions
 * as a StoreBackEnd table. They share the one `xms` state, so one block is tracked at a time.
 * xms_is_present has to run first, because it alone finds the driver's entry point; xms_allocate
 * then takes the buffer and the block, and xms_release gives both back. Reads and writes both end
 * in move(), which describes one line's transfer and passes it to the driver.
 */
#include "pxr/store/xms_backend.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "platform/xms.h"

namespace pxr {

namespace {

constexpr uint16_t NO_HANDLE = 0xFFFF;
constexpr uint16_t VERSION_UNKNOWN = 0xFFFF;
constexpr uint32_t MOVE_BYTES = 16;

struct XmsState {
    uint32_t entry_point = 0;  // 0 until INT 2Fh 4310h has named it
    uint16_t handle = NO_HANDLE;
    uint8_t* line_buffer = nullptr;  // line_bytes bytes, then the move structure
    uint8_t* move = nullptr;
    uint16_t line_bytes = 0;
};

XmsState xms;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v & 0xFFFF));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

// With no driver installed the registers come back unchanged, so the presence check finds AL still
// 0 from 0x4300 and not 0x80.
void multiplex(XmsRegs& regs) {
    if (platform().xms != nullptr) {
        platform().xms->int2f(regs);
    }
}

// A call through the driver's entry point. Until the entry point is known the call goes to a
// stub that answers 0xFFFF.
void driver(XmsRegs& regs) {
    if (xms.entry_point == 0 || platform().xms == nullptr) {
        regs.ax = 0xFFFF;
        return;
    }
    platform().xms->call(regs);
}

XmsRegs function(uint8_t number) {
    XmsRegs regs;
    regs.ax = static_cast<uint16_t>(number << 8);
    return regs;
}

int xms_is_present() {
    uint16_t version = VERSION_UNKNOWN;
    XmsRegs check;
    check.ax = 0x4300;
    multiplex(check);
    if ((check.ax & 0xFF) == 0x80) {
        XmsRegs entry;
        entry.ax = 0x4310;
        multiplex(entry);
        // ES:BX is packed with the segment in the upper half. It must be stored before the version
        // call, since driver() answers 0xFFFF while it is 0.
        xms.entry_point = (static_cast<uint32_t>(entry.es) << 16) | entry.bx;
        XmsRegs get_version = function(0x00);
        driver(get_version);
        version = get_version.ax;
    } else {
        xms.entry_point = 0;
    }
    // The signed comparison makes versions from 0x8000 up negative, so they fail along with the
    // low ones: 0x0300 passes, 0x0150 and 0x8000 do not.
    return static_cast<int16_t>(version) >= 0x0200 && version != VERSION_UNKNOWN ? 1 : 0;
}

int xms_prepare() {
    return 1;
}

void free_line_buffer() {
    far_free(xms.line_buffer);
    xms.line_buffer = nullptr;
    xms.move = nullptr;
    xms.line_bytes = 0;
}

// The move structure shares the line buffer's block, right after the (even) line.
int xms_allocate(uint16_t kilobytes, uint16_t line_bytes, uint16_t) {
    // Only the entry point survives this reset. A handle or buffer still held would be forgotten,
    // not freed, so xms_release must come before another allocation.
    xms = XmsState{xms.entry_point};
    // Rounds up to an even offset: 576 stays 576, 577 becomes 578.
    uint32_t move_offset = (static_cast<uint32_t>(line_bytes) + 1u) & ~1u;
    xms.line_buffer = far_alloc(move_offset + MOVE_BYTES);
    if (xms.line_buffer == nullptr) {
        return 0;
    }
    xms.move = xms.line_buffer + move_offset;
    xms.line_bytes = line_bytes;
    XmsRegs alloc = function(0x09);
    alloc.dx = static_cast<uint16_t>(kilobytes + 1);
    driver(alloc);
    // AX 0 is the driver's refusal. Giving the buffer back also clears `move`, so later reads
    // return nullptr.
    if (alloc.ax == 0) {
        free_line_buffer();
        return 0;
    }
    xms.handle = alloc.dx;
    return 1;
}

void xms_release() {
    if (xms.handle != NO_HANDLE) {
        XmsRegs free_block = function(0x0A);
        free_block.dx = xms.handle;
        driver(free_block);
        xms.handle = NO_HANDLE;
    }
    free_line_buffer();
}

uint32_t line_offset(uint16_t index) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(index)) *
                                 static_cast<int32_t>(xms.line_bytes));
}

// Function 0Bh over the move structure; true when the driver moved the bytes.
bool move(uint16_t source_handle, uint32_t source_offset, uint16_t dest_handle,
          uint32_t dest_offset) {
    if (xms.move == nullptr) {
        return false;
    }
    // The 16 bytes are packed: length at 0, source handle at 4 and offset at 6, destination handle
    // at 10 and offset at 12. Handle 0 means conventional memory, and its offset is then a far
    // address.
    put32(xms.move, xms.line_bytes);
    put16(xms.move + 4, source_handle);
    put32(xms.move + 6, source_offset);
    put16(xms.move + 10, dest_handle);
    put32(xms.move + 12, dest_offset);
    XmsRegs regs = function(0x0B);
    regs.ds = far_segment(xms.move);
    regs.si = far_offset(xms.move);
    driver(regs);
    return regs.ax != 0;
}

// The result is the shared buffer itself, so the next read, or a write that has to pass through
// the buffer, overwrites the line.
uint8_t* xms_read_line(uint16_t index) {
    if (!move(xms.handle, line_offset(index), 0, far_address(xms.line_buffer))) {
        return nullptr;
    }
    return xms.line_buffer;
}

// A line outside the emulated memory has no far address; it goes through the line buffer.
int xms_write_line(const uint8_t* line, uint16_t index) {
    if (xms.line_buffer != nullptr && !in_real_memory(line, xms.line_bytes)) {
        std::memcpy(xms.line_buffer, line, xms.line_bytes);
        line = xms.line_buffer;
    }
    return move(0, far_address(line), xms.handle, line_offset(index)) ? 1 : 0;
}

}  // namespace

const StoreBackEnd& xms_backend() {
    static const StoreBackEnd table = {xms_is_present, xms_prepare,    xms_allocate, xms_release,
                                       xms_read_line,  xms_write_line, "Extended"};
    return table;
}

}  // namespace pxr
