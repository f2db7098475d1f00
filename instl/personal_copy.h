// A program the user may not change (an installed /usr/bin/PXR that belongs to root): the
// installer says so and why, and offers to make a personal copy in ~/.local/bin (with its
// lower-case link), whose settings the user may then change. Main thread, before the pages.
#pragma once

#include <string>

#include "instl/program_lookup.h"

namespace pxr::instl {

enum class CopyOffer {
    not_offered,  // the program is missing, or no copy can be offered: "Can't find" stands
    declined,     // the user said no (the reason was shown)
    failed,       // the copy could not be made (the reason was shown)
    made,         // *copy names the personal copy, to be edited instead
};

// The personal copy's host path for a program of that name: $HOME/.local/bin/NAME, "" when
// HOME is not set.
std::string personal_copy_path(const std::string& program_name);

// Called when `program` could not be opened for update (reason: the host's, may be empty).
CopyOffer offer_personal_copy(const ProgramLocation& program, const std::string& reason,
                              ProgramLocation* copy);

}  // namespace pxr::instl
