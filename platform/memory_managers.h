// Factories of the emulated expanded and extended memory managers.
#pragma once

#include <memory>

#include "platform/ems.h"
#include "platform/xms.h"

namespace pxr {

// kilobytes 0 makes the manager absent.
std::unique_ptr<EmsManager> make_ems(uint32_t kilobytes);
std::unique_ptr<XmsDriver> make_xms(uint32_t kilobytes, uint16_t version = 0x0300);

}  // namespace pxr
