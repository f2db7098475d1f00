// What the labels call a file and its folder when they print the host's names.
#pragma once

#include <string>

namespace pxr {

// The host's name of the file that the DOS name stands for in the current directory; the DOS
// name itself when the host layer knows no other.
std::string host_file_name(const char* dos_name);
// The host folder of the current directory, with the user's home folder ($HOME) as "~"
// ("~/Pictures/2024"); the DOS directory text when the host layer has no host folders.
std::string host_folder_text();
// A host folder with the home folder as "~"; a home folder of "/" or "" is not abbreviated.
std::string with_home_as_tilde(const std::string& folder, std::string home);

}  // namespace pxr
