// The letters an alias is made of: one per character of a host name, not per byte.
#pragma once

#include <string>
#include <string_view>

namespace pxr {

// One character for each character of a UTF-8 host name: ASCII as it is; a Latin letter with
// accents as its base letter in upper case ("É" and "é" give "E", "ệ" gives "E"); an accent
// written as a combining mark after its letter (as some hosts store names) as nothing; any
// other character, and each byte that is not UTF-8, as "_".
std::string alias_letters(std::string_view host_name);

}  // namespace pxr
