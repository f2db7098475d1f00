// The four operations of the resource mover. Each reports on standard output.
#pragma once

#include "resbox/resbox_options.h"

namespace pxr {

// Exit statuses: an operation that reported an error ends the program with a failure status,
// so that a script or a build never takes an incomplete file for a good one.
constexpr int RESBOX_DONE = 0;
constexpr int RESBOX_FAILED = 1;           // list, add, extract
constexpr int RESBOX_DELETE_FAILED = 255;  // delete

// Each returns the exit status.
int list_resources(const ResboxOptions& options);
int add_resources(const ResboxOptions& options);
int extract_resources(const ResboxOptions& options);
int delete_resource(const ResboxOptions& options);

// The note the listing shows for a resource; the file is positioned at its data. False when
// the note is "Error reading data".
bool resource_note(const ResEntryHeader& entry, uint16_t handle, std::string* note);

}  // namespace pxr
