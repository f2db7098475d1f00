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

uint16_t paper_size() {
    Paper* paper = installed().paper;
    return paper != nullptr ? paper->paper_size() : PAPER_LETTER;
}

}  // namespace pxr
