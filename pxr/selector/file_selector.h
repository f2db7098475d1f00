// The file selector: lists, pages, tags and hands keys to the print job.
#pragma once

#include "pxr/selector/file_entry.h"

namespace pxr {

// walk_notice, when given, hears of every walk over the tagged files before it starts.
void run_file_selector(const char* pattern_list, FileAction file_action,
                       WalkNotice walk_notice = nullptr);

}  // namespace pxr
