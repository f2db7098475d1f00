// Placeholder: the emulated memory managers are being built.
#include "platform/memory_managers.h"

namespace pxr {

std::unique_ptr<EmsManager> make_ems(uint32_t) {
    return nullptr;
}

std::unique_ptr<XmsDriver> make_xms(uint32_t, uint16_t) {
    return nullptr;
}

}  // namespace pxr
