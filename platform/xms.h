// Emulated XMS driver: INT 2Fh 4300h/4310h and the driver entry functions 00h, 09h, 0Ah, 0Bh.
// The move structure of function 0Bh lies at DS:SI in the emulated memory; handle 0 means
// conventional memory addressed by a far pointer (offset low word, segment high word).
#pragma once

#include <cstdint>

namespace pxr {

struct XmsRegs {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
};

class XmsDriver {
  public:
    virtual ~XmsDriver() = default;
    // INT 2Fh with AX = 4300h (AL = 80h when installed) or 4310h (ES:BX = entry point).
    virtual void int2f(XmsRegs& regs) = 0;
    // A far call to the driver's entry point with the function in AH.
    virtual void call(XmsRegs& regs) = 0;
};

}  // namespace pxr
