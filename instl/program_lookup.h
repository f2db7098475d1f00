// Where the installer finds the program it edits, and the DOS form of host folders: PATH
// holds host folders, and drive C: is the host's root folder, so /usr/bin is C:\usr\bin.
// Called from the installer's and the install tool's main thread.
#pragma once

#include <string>

namespace pxr::instl {

struct ProgramLocation {
    std::string dos_path;  // what the file services open ("PXR", "C:\usr\bin\PXR")
    std::string shown;     // how the messages name it ("PXR", "/usr/bin/PXR")
};

// A host path as a DOS path on drive C: (a relative one stays relative).
std::string dos_path_on_drive_c(const std::string& host_path);

// The program in the current folder when there is one there, else the first one in a folder
// of PATH, else the current folder's (which then cannot be opened, and is reported so).
ProgramLocation find_program();

// The configuration block's form of a host folder: its DOS path in upper case, ending in a
// backslash, as the installer's path page stores one. Empty when the folder is not an
// absolute path or does not fit the block.
std::string stored_folder_form(const std::string& host_folder);

}  // namespace pxr::instl
