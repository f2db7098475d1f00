// The host's paper setting: PXR_PAPER ("a4" or "letter") when it names one of the two,
// otherwise the host's own setting, read as libpaper documents it: PAPERSIZE when set (even
// empty), else the first word of the file that PAPERCONF names, else of /etc/papersize
// (blanks, and comments from a '#' where a word would begin to the end of the line, are
// passed over). Letter when nothing says otherwise. Main thread.
#pragma once

#include <string>

#include "platform/platform.h"

namespace pxr {

class HostPaper : public Paper {
  public:
    uint16_t paper_size() override;
};

// PAPER_A4 or PAPER_LETTER for a PXR_PAPER value (case does not matter); -1 for anything else.
int paper_from_override(const std::string& value);

// The paper of a host paper name: A4 for "a4" (case does not matter), the one name that
// libpaper gives A4's size; Letter for every other name, known or not.
uint16_t paper_from_host_name(const std::string& name);

// The paper name that a papersize file holds: its first word ("" when it holds none).
std::string paper_name_in(const std::string& contents);

// The host's paper name: PAPERSIZE, else the papersize file's ("" when there is none).
std::string host_paper_name();

}  // namespace pxr
