// Standard output of the resource mover.
#pragma once

#include <string>

#include "common/resfile.h"

namespace pxr {

// printf-style text to standard output.
void resbox_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A resource type as "%4.4s" shows it: at most four bytes, ending at a zero byte.
std::string type_text(const char type[4]);
// The description of a file header, ending at its zero or at the end of the field.
std::string description_text(const ResFileHeader& header);

// How an operation uses a resource file: only reads it (list, extract and the second file of
// an add), or changes it too.
enum class ResAccess { read, read_write };

// A resource passed over because its data found no room in memory.
void report_no_memory(const ResEntryHeader& entry);

// Opens a resource file, or writes "Error opening %s" and returns 0.
uint16_t open_reporting(const std::string& path, ResAccess access);

}  // namespace pxr
