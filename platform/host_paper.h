// The host's paper setting: PXR_PAPER ("a4" or "letter") when it names one of the two,
// otherwise the host's own setting (PAPERSIZE, then the paper file such as /etc/papersize,
// read with libpaper); Letter when nothing says otherwise.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace pxr {

class HostPaper : public Paper {
  public:
    uint16_t paper_size() override;
};

// PAPER_A4 or PAPER_LETTER for a PXR_PAPER value (case does not matter); -1 for anything else.
int paper_from_override(const std::string& value);

// The paper of a host paper name as libpaper knows it: A4 when the name stands for a sheet of
// A4's size, Letter for every other name, known or not.
uint16_t paper_from_host_name(const char* name);

}  // namespace pxr
