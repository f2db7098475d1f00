// Lists that host settings hold in one string: "/usr/bin:/bin", "A=/media/floppy;D=/srv".
// Plain functions: any thread.
#pragma once

#include <string>
#include <vector>

namespace pxr {

// The items between the separators, in order, empty ones included ("a::b" gives "a", "", "b";
// "" gives one empty item).
std::vector<std::string> split_list(const std::string& text, char separator);

}  // namespace pxr
