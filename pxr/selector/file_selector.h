// The file selector: lists, pages, tags and hands keys to the print job.
#pragma once

#include "pxr/selector/file_entry.h"

namespace pxr {

void run_file_selector(const char* pattern_list, FileAction file_action);

}  // namespace pxr
