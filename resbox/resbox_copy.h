// Moving resources between two open resource files: the visitors of extract and of the copy
// made during a delete. The target's end is read once (ResKeys), so that copying n resources
// costs n appends, not a walk of the target for each.
#pragma once

#include <cstdint>

#include "common/res_keys.h"
#include "common/resfile.h"
#include "resbox/resbox_options.h"

namespace pxr {

struct CopyContext {
    uint16_t target = 0;  // the file resources are appended to
    const ResboxOptions* options = nullptr;
    ResKeys keys;           // of the target, loaded before the first resource is copied
    bool reported = false;  // an error was reported: the target lacks a resource
};

int extract_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);
int copy_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);

}  // namespace pxr
