// The four operations of the resource mover. Each reports on standard output.
#pragma once

#include "resbox/resbox_options.h"

namespace pxr {

void list_resources(const ResboxOptions& options);
void add_resources(const ResboxOptions& options);
void extract_resources(const ResboxOptions& options);
int delete_resource(const ResboxOptions& options);  // the exit status

// The note the listing shows for a resource; the file is positioned at its data.
std::string resource_note(const ResEntryHeader& entry, uint16_t handle);

}  // namespace pxr
