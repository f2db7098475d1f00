// DOS 8.3 names on a host directory: which host names are valid short names, the "~N" aliases
// given to the others (stable for the life of the run), and DOS wildcard matching.
#pragma once

#include <cstdint>
#include <map>
#include <set>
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

// The short names of one host folder for the life of the run. A short name once given keeps
// naming the same host name while that name is in the folder, whatever else is deleted,
// renamed or created beside it; a name that comes back after it was gone gets its old short
// name again when nobody holds it meanwhile. New names are taken in bytewise order: a valid
// short name keeps its upper-cased form unless another entry holds it, every other name gets
// STEM~N.EXT, numbered per stem after the highest number given so far, so that an alias of a
// file that went away is never handed to another one.
// Single-threaded: owned by one file layer.
class FolderAliases {
  public:
    // Brings the table up to date with the host names now in the folder.
    void update(const std::vector<std::string>& host_names);
    // The entries now in the folder, in bytewise host-name order.
    std::vector<DosNameEntry> entries() const;
    // The host name that holds a short name (upper case), "" when none does.
    std::string host_name_of(const std::string& dos_name) const;
    // The short name of a host name now in the folder, "" when it is not there.
    std::string dos_name_of(const std::string& host_name) const;
    // True when the short name is a "~N" alias given to an entry that is not there now.
    bool alias_of_gone_entry(const std::string& dos_name) const;
    // The entry `host_name`, when it comes, gets `dos_name` (a name a program renamed a file
    // to) unless another entry holds it then.
    void promise(const std::string& host_name, const std::string& dos_name);

  private:
    bool held(const std::string& dos_name) const { return holders_.count(dos_name) != 0; }
    void hold(const std::string& host_name, const std::string& dos_name);
    std::string new_alias(const std::string& host_name);

    std::map<std::string, std::string> given_;     // host name -> short name, ever given
    std::map<std::string, std::string> holders_;   // short name -> host name now present
    std::map<std::string, std::string> present_;   // host name now present -> short name
    std::set<std::string> aliases_given_;          // every STEM~N.EXT ever handed out
    std::map<std::string, unsigned> last_number_;  // per alias stem and extension
};

// Short names for a listing seen for the first time (a fresh FolderAliases). Returned in
// bytewise host-name order.
std::vector<DosNameEntry> assign_short_names(const std::vector<std::string>& host_names);

// The extension of the aliases of a host name ("WEB" for "phone.webp"), "" for none.
std::string alias_extension(const std::string& host_name);

// DOS wildcard match of a short name against a search pattern: both are compared in their
// 8 + 3 blank-padded form; "*" fills the rest of its part with "?", and "?" matches any
// character, the padding included ("*." thus matches names without extension).
bool dos_wildcard_match(const std::string& pattern, const std::string& name);

// The host name a new file gets when created as `name`: its letters as given, the base cut to
// 8 and the extension to 3 characters; a name of an extension alone (".RES") is kept. Empty
// when the name holds a character DOS forbids.
std::string short_name_for_new_file(const std::string& name);

}  // namespace pxr
