// Moving resources between two open resource files: the visitors of extract and of the copy
// made during a delete, and the append that add shares with them. The target's end is read
// once (ResKeys), so that copying n resources costs n appends, not a walk of the target for
// each.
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

// Appends the resource (its file positioned at its data) to the target under `number` and
// reports it: "VERB resource type:... - number ... - size ... bytes" once appended (nothing
// for a null verb), or the error, which marks the context reported. Returns whether the walk
// goes on: a resource passed over for lack of memory lets it go on, a read or write error
// ends it.
int append_resource(const ResEntryHeader& entry, uint16_t source, CopyContext& copy,
                    uint32_t number, const char* verb);

int extract_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);
int copy_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);

}  // namespace pxr
