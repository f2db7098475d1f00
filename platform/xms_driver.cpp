#include "platform/xms_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"

namespace pxr {

namespace {

uint16_t read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(read16(p)) | (static_cast<uint32_t>(read16(p + 2)) << 16);
}

uint8_t high_byte(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}

}  // namespace

EmulatedXms::EmulatedXms(uint32_t kilobytes, uint16_t version)
    : total_kb_(kilobytes), version_(version) {}

void EmulatedXms::int2f(XmsRegs& regs) {
    if (total_kb_ == 0) {
        return;  // no driver: the multiplex call comes back unchanged
    }
    if (regs.ax == 0x4300) {
        regs.ax = 0x4380;
    } else if (regs.ax == 0x4310) {
        regs.es = static_cast<uint16_t>(XMS_ENTRY_POINT >> 16);
        regs.bx = static_cast<uint16_t>(XMS_ENTRY_POINT & 0xFFFF);
    }
}

void EmulatedXms::fail(XmsRegs& regs, uint8_t error) {
    regs.ax = 0;
    regs.bx = static_cast<uint16_t>((regs.bx & 0xFF00) | error);
}

void EmulatedXms::call(XmsRegs& regs) {
    if (total_kb_ == 0) {
        fail(regs, XMS_ERR_NOT_IMPLEMENTED);
        return;
    }
    switch (high_byte(regs.ax)) {
        case 0x00:  // get version: AX version, BX internal revision, DX 0 (no HMA)
            regs.ax = version_;
            regs.bx = 0x0001;
            regs.dx = 0;
            break;
        case 0x08:
            query_free(regs);
            break;
        case 0x09:
            allocate_block(regs);
            break;
        case 0x0A:
            free_block(regs);
            break;
        case 0x0B:
            move_block(regs);
            break;
        default:
            fail(regs, XMS_ERR_NOT_IMPLEMENTED);
            break;
    }
}

uint32_t EmulatedXms::free_kilobytes() const {
    uint32_t used = 0;
    for (const auto& [handle, bytes] : blocks_) {
        used += static_cast<uint32_t>(bytes.size() / 1024);
    }
    return total_kb_ - used;
}

// Function 08h: AX the largest free block, DX all free memory, in kilobytes.
void EmulatedXms::query_free(XmsRegs& regs) const {
    uint16_t kb = static_cast<uint16_t>(std::min<uint32_t>(free_kilobytes(), 0xFFFF));
    regs.ax = kb;
    regs.dx = kb;
    if (kb == 0) {
        regs.bx = static_cast<uint16_t>((regs.bx & 0xFF00) | XMS_ERR_OUT_OF_MEMORY);
    }
}

void EmulatedXms::allocate_block(XmsRegs& regs) {
    if (regs.dx > free_kilobytes()) {
        fail(regs, XMS_ERR_OUT_OF_MEMORY);
        return;
    }
    for (uint16_t handle = 1; handle <= XMS_MAX_HANDLES; ++handle) {
        if (blocks_.count(handle) == 0) {
            blocks_[handle].assign(static_cast<size_t>(regs.dx) * 1024, 0);
            regs.ax = 1;
            regs.dx = handle;
            return;
        }
    }
    fail(regs, XMS_ERR_NO_HANDLES);
}

void EmulatedXms::free_block(XmsRegs& regs) {
    if (blocks_.erase(regs.dx) == 0) {
        fail(regs, XMS_ERR_BAD_HANDLE);
        return;
    }
    regs.ax = 1;
}

// Handle 0 is conventional memory, the offset a far address (segment in the high word); any
// other handle is a block, the offset counted from its start. Every byte of the range must lie
// inside the memory it names.
uint8_t* EmulatedXms::move_end(uint16_t handle, uint32_t offset, uint32_t length,
                               bool* bad_handle) {
    *bad_handle = false;
    if (handle == 0) {
        uint8_t* p = far_pointer(offset);
        return in_real_memory(p, length) ? p : nullptr;
    }
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) {
        *bad_handle = true;
        return nullptr;
    }
    uint64_t size = it->second.size();
    if (offset > size || length > size - offset) {
        return nullptr;
    }
    return it->second.data() + offset;
}

// Function 0Bh with the move structure at DS:SI: length (32 bits), source handle (16), source
// offset (32), destination handle (16), destination offset (32).
void EmulatedXms::move_block(XmsRegs& regs) {
    const uint8_t* move = far_pointer(regs.ds, regs.si);
    if (!in_real_memory(move, XMS_MOVE_BYTES)) {
        fail(regs, XMS_ERR_BAD_LENGTH);
        return;
    }
    uint32_t length = read32(move);
    if (length % 2 != 0) {
        fail(regs, XMS_ERR_BAD_LENGTH);
        return;
    }
    bool bad_handle = false;
    const uint8_t* source = move_end(read16(move + 4), read32(move + 6), length, &bad_handle);
    if (source == nullptr) {
        fail(regs, bad_handle ? XMS_ERR_BAD_SOURCE_HANDLE : XMS_ERR_BAD_SOURCE_OFFSET);
        return;
    }
    uint8_t* dest = move_end(read16(move + 10), read32(move + 12), length, &bad_handle);
    if (dest == nullptr) {
        fail(regs, bad_handle ? XMS_ERR_BAD_DEST_HANDLE : XMS_ERR_BAD_DEST_OFFSET);
        return;
    }
    std::memmove(dest, source, length);
    regs.ax = 1;
}

}  // namespace pxr
