// What a print run sent where, for the status row at the run's end.
#pragma once

#include <string>

namespace pxr {

struct PrintRun;

// "12 pictures on 1 page sent to LPT1.PRN" (the destination as the printer port names it, cut
// at its front to fit the status row); "" when the run printed no picture.
std::string run_summary_text(const PrintRun& run);

}  // namespace pxr
