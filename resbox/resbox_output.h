// Standard output of the resource mover.
#pragma once

#include <string>

namespace pxr {

// printf-style text to standard output.
void resbox_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A resource type as "%4.4s" shows it: at most four bytes, ending at a zero byte.
std::string type_text(const char type[4]);

}  // namespace pxr
