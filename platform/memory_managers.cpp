/*
 * Builds the emulated managers and returns them, owned by the caller, through their interfaces,
 * which keeps the concrete classes out of callers' includes.
 */
#include "platform/memory_managers.h"

#include "platform/ems_manager.h"
#include "platform/xms_driver.h"

namespace pxr {

std::unique_ptr<EmsManager> make_ems(uint32_t kilobytes) {
    return std::make_unique<EmulatedEms>(kilobytes);
}

std::unique_ptr<XmsDriver> make_xms(uint32_t kilobytes, uint16_t version) {
    return std::make_unique<EmulatedXms>(kilobytes, version);
}

}  // namespace pxr
