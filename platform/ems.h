// Emulated expanded memory manager (INT 67h functions 40h-45h) with a real 64 KB page frame
// at segment D000h of the emulated memory. Physical page 0 shows whichever logical page was
// mapped last.
#pragma once

#include <cstdint>

namespace pxr {

struct EmsRegs {
    uint8_t ah = 0;
    uint8_t al = 0;
    uint16_t bx = 0;
    uint16_t dx = 0;
    bool carry = false;
};

class EmsManager {
  public:
    virtual ~EmsManager() = default;
    // True when a manager is installed (the device "EMMXXXX0" exists).
    virtual bool installed() const = 0;
    // INT 67h with the function in AH; AH is non-zero on return when the call failed.
    virtual void int67(EmsRegs& regs) = 0;
};

}  // namespace pxr
