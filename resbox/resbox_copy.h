// Moving resources between two open resource files: the visitors of extract and of the copy
// made during a delete.
#pragma once

#include <cstdint>

#include "common/resfile.h"
#include "resbox/resbox_options.h"

namespace pxr {

struct CopyContext {
    uint16_t target = 0;  // the file resources are appended to
    const ResboxOptions* options = nullptr;
};

int extract_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);
int copy_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);

}  // namespace pxr
