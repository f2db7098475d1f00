// The emulated expanded memory manager behind make_ems(): pages of 16 KB in host memory, a
// 64 KB page frame of four physical pages at segment D000h of the emulated memory.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/ems.h"

namespace pxr {

// Status codes returned in AH.
constexpr uint8_t EMS_OK = 0x00;
constexpr uint8_t EMS_ERR_SOFTWARE = 0x80;
constexpr uint8_t EMS_ERR_BAD_HANDLE = 0x83;
constexpr uint8_t EMS_ERR_BAD_FUNCTION = 0x84;
constexpr uint8_t EMS_ERR_NO_HANDLES = 0x85;
constexpr uint8_t EMS_ERR_TOO_MANY_PAGES = 0x87;
constexpr uint8_t EMS_ERR_NOT_ENOUGH_PAGES = 0x88;
constexpr uint8_t EMS_ERR_ZERO_PAGES = 0x89;
constexpr uint8_t EMS_ERR_BAD_LOGICAL_PAGE = 0x8A;
constexpr uint8_t EMS_ERR_BAD_PHYSICAL_PAGE = 0x8B;

constexpr uint32_t EMS_MANAGER_PAGE_BYTES = 16384;
constexpr int EMS_PHYSICAL_PAGES = 4;
constexpr uint16_t EMS_MAX_HANDLES = 254;

class EmulatedEms : public EmsManager {
  public:
    explicit EmulatedEms(uint32_t kilobytes);
    bool installed() const override { return installed_; }
    void int67(EmsRegs& regs) override;

  private:
    // What a physical page of the frame shows.
    struct Mapping {
        bool mapped = false;
        uint16_t handle = 0;
        uint16_t logical = 0;
    };

    void allocate_pages(EmsRegs& regs);
    void map_page(EmsRegs& regs);
    void deallocate_pages(EmsRegs& regs);
    uint16_t free_pages() const;
    uint8_t* frame_page(int physical) const;
    uint8_t* backing_page(uint16_t handle, uint16_t logical);
    void write_back(int physical);

    bool installed_;
    uint16_t total_pages_;
    std::map<uint16_t, std::vector<uint8_t>> handles_;  // handle -> its pages, back to back
    std::array<Mapping, EMS_PHYSICAL_PAGES> frame_{};
};

}  // namespace pxr
