// DOS 8.3 names on a host directory: which host names are valid short names, the stable
// "~N" aliases given to the others, and DOS wildcard matching.
#pragma once

#include <string>
#include <vector>

namespace pxr {

// One host directory entry with the short name DOS programs see for it.
struct DosNameEntry {
    std::string host_name;
    std::string dos_name;  // upper case, "NAME.EXT" or an alias such as "HOLIDA~1.JPG"
};

// True when the name, upper-cased, is a valid 8.3 name (1-8 characters, optionally a dot and
// 1-3 characters, only characters DOS allows). "." and ".." are not.
bool is_valid_short_name(const std::string& name);
std::string upper_ascii(std::string text);

// Short names for the entries of one directory. Names are taken in bytewise order: a valid
// short name keeps its upper-cased form unless an earlier name already took it; every other
// name gets STEM~N.EXT, numbered from 1 per stem and skipping names already in use. The same
// listing therefore always gives the same aliases. Returned in bytewise host-name order.
std::vector<DosNameEntry> assign_short_names(std::vector<std::string> host_names);

// DOS wildcard match of a short name against a search pattern: both are compared in their
// 8 + 3 blank-padded form; "*" fills the rest of its part with "?", and "?" matches any
// character, the padding included ("*." thus matches names without extension).
bool dos_wildcard_match(const std::string& pattern, const std::string& name);

// The short name a new file gets when created as `name`: upper case, the base cut to 8 and
// the extension to 3 characters; a name of an extension alone (".RES") is kept. Empty when
// the name holds a character DOS forbids.
std::string short_name_for_new_file(const std::string& name);

}  // namespace pxr
