#include "platform/ems_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"

namespace pxr {

EmulatedEms::EmulatedEms(uint32_t kilobytes)
    : installed_(kilobytes > 0),
      total_pages_(static_cast<uint16_t>(std::min<uint32_t>(kilobytes / 16, 0xFFFF))) {}

void EmulatedEms::int67(EmsRegs& regs) {
    regs.carry = false;
    if (!installed_) {
        regs.ah = EMS_ERR_SOFTWARE;
        return;
    }
    switch (regs.ah) {
        case 0x40:  // get status
            regs.ah = EMS_OK;
            break;
        case 0x41:  // get page frame address
            regs.bx = EMS_FRAME_SEGMENT;
            regs.ah = EMS_OK;
            break;
        case 0x42:  // get unallocated page count
            regs.bx = free_pages();
            regs.dx = total_pages_;
            regs.ah = EMS_OK;
            break;
        case 0x43:
            allocate_pages(regs);
            break;
        case 0x44:
            map_page(regs);
            break;
        case 0x45:
            deallocate_pages(regs);
            break;
        default:
            regs.ah = EMS_ERR_BAD_FUNCTION;
            break;
    }
}

uint16_t EmulatedEms::free_pages() const {
    uint32_t used = 0;
    for (const auto& [handle, bytes] : handles_) {
        used += static_cast<uint32_t>(bytes.size() / EMS_MANAGER_PAGE_BYTES);
    }
    return static_cast<uint16_t>(total_pages_ - used);
}

void EmulatedEms::allocate_pages(EmsRegs& regs) {
    uint16_t wanted = regs.bx;
    if (wanted == 0) {
        regs.ah = EMS_ERR_ZERO_PAGES;
        return;
    }
    if (wanted > total_pages_) {
        regs.ah = EMS_ERR_TOO_MANY_PAGES;
        return;
    }
    if (wanted > free_pages()) {
        regs.ah = EMS_ERR_NOT_ENOUGH_PAGES;
        return;
    }
    for (uint16_t handle = 1; handle <= EMS_MAX_HANDLES; ++handle) {
        if (handles_.count(handle) == 0) {
            handles_[handle].assign(static_cast<size_t>(wanted) * EMS_MANAGER_PAGE_BYTES, 0);
            regs.dx = handle;
            regs.ah = EMS_OK;
            return;
        }
    }
    regs.ah = EMS_ERR_NO_HANDLES;
}

uint8_t* EmulatedEms::frame_page(int physical) const {
    return far_pointer(EMS_FRAME_SEGMENT, 0) + physical * EMS_MANAGER_PAGE_BYTES;
}

uint8_t* EmulatedEms::backing_page(uint16_t handle, uint16_t logical) {
    return handles_[handle].data() + static_cast<size_t>(logical) * EMS_MANAGER_PAGE_BYTES;
}

// Copies what the program left in a physical page back to the logical page it shows.
void EmulatedEms::write_back(int physical) {
    const Mapping& m = frame_[physical];
    if (m.mapped) {
        std::memcpy(backing_page(m.handle, m.logical), frame_page(physical),
                    EMS_MANAGER_PAGE_BYTES);
    }
}

// The frame is memory of its own, so mapping is a copy: the page the frame showed goes back
// to its store first, then the new page is brought in. Mapping the page already shown costs
// nothing. A logical page shown in another physical page is taken out of it, so that only one
// copy of the page is ever live.
void EmulatedEms::map_page(EmsRegs& regs) {
    auto it = handles_.find(regs.dx);
    if (it == handles_.end()) {
        regs.ah = EMS_ERR_BAD_HANDLE;
        return;
    }
    if (regs.al >= EMS_PHYSICAL_PAGES) {
        regs.ah = EMS_ERR_BAD_PHYSICAL_PAGE;
        return;
    }
    if (regs.bx >= it->second.size() / EMS_MANAGER_PAGE_BYTES) {
        regs.ah = EMS_ERR_BAD_LOGICAL_PAGE;
        return;
    }
    int physical = regs.al;
    Mapping wanted{true, regs.dx, regs.bx};
    regs.ah = EMS_OK;
    Mapping& shown = frame_[physical];
    if (shown.mapped && shown.handle == wanted.handle && shown.logical == wanted.logical) {
        return;
    }
    write_back(physical);
    for (int other = 0; other < EMS_PHYSICAL_PAGES; ++other) {
        Mapping& m = frame_[other];
        if (other != physical && m.mapped && m.handle == wanted.handle &&
            m.logical == wanted.logical) {
            write_back(other);
            m.mapped = false;
        }
    }
    std::memcpy(frame_page(physical), backing_page(wanted.handle, wanted.logical),
                EMS_MANAGER_PAGE_BYTES);
    shown = wanted;
}

void EmulatedEms::deallocate_pages(EmsRegs& regs) {
    auto it = handles_.find(regs.dx);
    if (it == handles_.end()) {
        regs.ah = EMS_ERR_BAD_HANDLE;
        return;
    }
    for (Mapping& m : frame_) {
        if (m.mapped && m.handle == regs.dx) {
            m.mapped = false;
        }
    }
    handles_.erase(it);
    regs.ah = EMS_OK;
}

}  // namespace pxr
