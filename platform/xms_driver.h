// The emulated XMS driver behind make_xms(): extended memory blocks in host memory, moves
// between blocks and the emulated conventional memory.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/xms.h"

namespace pxr {

// Error codes returned in BL when AX is 0.
constexpr uint8_t XMS_ERR_NOT_IMPLEMENTED = 0x80;
constexpr uint8_t XMS_ERR_OUT_OF_MEMORY = 0xA0;
constexpr uint8_t XMS_ERR_NO_HANDLES = 0xA1;
constexpr uint8_t XMS_ERR_BAD_HANDLE = 0xA2;
constexpr uint8_t XMS_ERR_BAD_SOURCE_HANDLE = 0xA3;
constexpr uint8_t XMS_ERR_BAD_SOURCE_OFFSET = 0xA4;
constexpr uint8_t XMS_ERR_BAD_DEST_HANDLE = 0xA5;
constexpr uint8_t XMS_ERR_BAD_DEST_OFFSET = 0xA6;
constexpr uint8_t XMS_ERR_BAD_LENGTH = 0xA7;

// Where INT 2Fh 4310h says the driver's entry point is (segment in the high word).
constexpr uint32_t XMS_ENTRY_POINT = 0xF0000100;
constexpr uint16_t XMS_MAX_HANDLES = 32;
constexpr uint32_t XMS_MOVE_BYTES = 16;

class EmulatedXms : public XmsDriver {
  public:
    EmulatedXms(uint32_t kilobytes, uint16_t version);
    void int2f(XmsRegs& regs) override;
    void call(XmsRegs& regs) override;

  private:
    // One end of a move: host address of the first byte, or null when the range is not valid.
    uint8_t* move_end(uint16_t handle, uint32_t offset, uint32_t length, bool* bad_handle);
    void allocate_block(XmsRegs& regs);
    void free_block(XmsRegs& regs);
    void move_block(XmsRegs& regs);
    void query_free(XmsRegs& regs) const;
    uint32_t free_kilobytes() const;
    static void fail(XmsRegs& regs, uint8_t error);

    uint32_t total_kb_;
    uint16_t version_;
    std::map<uint16_t, std::vector<uint8_t>> blocks_;  // handle -> block bytes
};

}  // namespace pxr
