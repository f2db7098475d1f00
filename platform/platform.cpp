#include "platform/platform.h"

namespace pxr {

namespace {

Platform& installed() {
    static Platform p;
    return p;
}

}  // namespace

Platform& platform() {
    return installed();
}

void set_platform(const Platform& p) {
    installed() = p;
}

}  // namespace pxr
