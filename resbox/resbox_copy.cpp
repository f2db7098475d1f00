/*
 * Copies one resource at a time from a source file to the target through a temporary memory
 * buffer. The two visitors are called once per resource of a walk and hand their choice to
 * append_resource, which does the copy, prints the outcome and decides whether the walk continues.
 * Errors are kept in the shared context, so a caller can tell after the walk that something was
 * left out.
 */
#include "resbox/resbox_copy.h"

#include <cstring>

#include "platform/real_memory.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

// The first two let the walk go on; the two failures end it.
enum class Copied { ok, skipped, read_failed, write_failed };

// Reads the resource's data and appends it to the target under `number`. A resource whose
// buffer cannot be allocated is passed over.
Copied copy_resource(const ResEntryHeader& entry, uint16_t source, CopyContext& copy,
                     uint32_t number) {
    // An empty resource still asks for one byte, so that a null result means lack of memory and
    // not a size of zero.
    uint8_t* buffer = far_alloc(entry.size > 0 ? entry.size : 1);
    if (buffer == nullptr) {
        return Copied::skipped;
    }
    Copied result = Copied::ok;
    if (!res_read(buffer, source, entry.size)) {
        result = Copied::read_failed;
    } else if (!copy.keys.append(copy.target, entry.type, number, entry.size, buffer)) {
        result = Copied::write_failed;
    }
    far_free(buffer);
    return result;
}

}  // namespace

int append_resource(const ResEntryHeader& entry, uint16_t source, CopyContext& copy,
                    uint32_t number, const char* verb) {
    Copied result = copy_resource(entry, source, copy, number);
    if (result == Copied::ok) {
        if (verb != nullptr) {
            resbox_print("%s resource type:%4.4s - number %9.9lu - size %5.5u bytes\n", verb,
                         type_text(entry.type).c_str(), static_cast<unsigned long>(number),
                         entry.size);
        }
        return 1;
    }
    // Set for a skipped resource too: the walk goes on, but the run as a whole has not succeeded.
    copy.reported = true;
    if (result == Copied::skipped) {
        report_no_memory(entry);
        return 1;
    }
    resbox_print(result == Copied::read_failed ? "Error reading resource data\n"
                                               : "Error writing resource data\n");
    return 0;
}

int extract_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t, void* context) {
    CopyContext& copy = *static_cast<CopyContext*>(context);
    const ResboxOptions& options = *copy.options;
    // A filter that was not given matches everything, and both must match: /T alone takes all
    // numbers of that type.
    bool type_ok = !has_option_type(options) ||
                   std::memcmp(entry->type, options.option_type, sizeof entry->type) == 0;
    bool number_ok =
        options.option_number == RES_NO_NUMBER || entry->number == options.option_number;
    if (!type_ok || !number_ok) {
        // Nonzero means continue; returning 0 here would end the walk at the first resource that
        // does not match.
        return 1;
    }
    return append_resource(*entry, handle, copy, entry->number, "Extracting");
}

int copy_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t, void* context) {
    CopyContext& copy = *static_cast<CopyContext*>(context);
    // The null verb silences only the success line; errors are still printed.
    return append_resource(*entry, handle, copy, entry->number, nullptr);
}

}  // namespace pxr
