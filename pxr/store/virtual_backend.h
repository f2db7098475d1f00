// The "Virtual" back-end: lines in a temporary file, created and zero-filled per image.
#pragma once

#include <cstddef>
#include <string>

#include "pxr/store/line_store.h"

namespace pxr {

constexpr size_t TEMP_NAME_BYTES = 82;
constexpr size_t TEMP_DIRECTORY_MAX = 69;  // what TEMP may add before "TEMP_$$$.$$$"

const StoreBackEnd& virtual_backend();

class System;

// The folder of the temporary file as a DOS path prefix: TEMP when it is set (even empty),
// else the host's temporary folder (TMPDIR, else /tmp) on drive C:, ending in "/"
// (*host_folder is then true).
std::string temp_directory(System& system, bool* host_folder);

// The temporary file's name: TEMP immediately followed by "TEMP_$$$.$$$"; in the host's
// temporary folder, which programs share, "PXnnnnnn.$$$" with the process number in hex.
// Returns 0 and leaves an empty name when TEMP is longer than TEMP_DIRECTORY_MAX.
int build_temp_name(char (&name)[TEMP_NAME_BYTES]);

}  // namespace pxr
