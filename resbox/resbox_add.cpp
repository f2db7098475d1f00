// Add: every resource of the second file is appended to the resource file, renumbered to the
// lowest free number of its type when its own is taken. The resource file's keys are read
// once, so that the clash test and the free-number search cost no walk of their own.
#include <cstring>

#include "common/res_keys.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "resbox/resbox_operations.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

const char* const ADD_DESCRIPTION = "Resource file created by RESBOX";

struct AddContext {
    uint16_t target;
    const ResboxOptions* options;
    ResKeys keys;           // of the target, kept up to date by every append
    bool reported = false;  // an error was reported: the target lacks a resource
};

uint32_t number_for_add(const ResEntryHeader& entry, AddContext& add) {
    if (add.options->option_number != RES_NO_NUMBER) {
        return add.options->option_number;
    }
    if (add.keys.holds(entry.type, entry.number)) {
        return add.keys.first_free_number(entry.type);
    }
    return entry.number;
}

enum class Added { ok, skipped, read_failed, write_failed };

// Reads the resource's data and appends it under `number`. A resource whose buffer cannot be
// allocated is passed over.
Added append_copy(const ResEntryHeader& entry, uint16_t source, AddContext& add, uint32_t number) {
    uint8_t* buffer = far_alloc(entry.size > 0 ? entry.size : 1);
    if (buffer == nullptr) {
        return Added::skipped;
    }
    Added result = Added::ok;
    if (!res_read(buffer, source, entry.size)) {
        result = Added::read_failed;
    } else if (!add.keys.append(add.target, entry.type, number, entry.size, buffer)) {
        result = Added::write_failed;
    }
    far_free(buffer);
    return result;
}

int add_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t, void* context) {
    AddContext& add = *static_cast<AddContext*>(context);
    uint32_t number = number_for_add(*entry, add);
    const std::string type = type_text(entry->type);
    if (add.keys.holds(entry->type, number)) {
        resbox_print("Resource type:%4.4s - number %lu exists - not adding\n", type.c_str(),
                     static_cast<unsigned long>(number));
        add.reported = true;
        return 1;
    }
    Added added = append_copy(*entry, handle, add, number);
    if (added == Added::ok) {
        resbox_print("Adding resource type:%4.4s - number %9.9lu - size %5.5u bytes\n",
                     type.c_str(), static_cast<unsigned long>(number), entry->size);
        return 1;
    }
    add.reported = true;
    switch (added) {
        case Added::skipped:
            report_no_memory(*entry);
            return 1;
        case Added::read_failed:
            resbox_print("Error reading resource data\n");
            return 0;
        default:
            resbox_print("Error writing resource data\n");
            return 0;
    }
}

}  // namespace

// A walk of the second file that breaks off without a message of the visitor's (the file cut
// short, say) is reported too.
int add_resources(const ResboxOptions& options) {
    DosFiles& files = *platform().files;
    if (!files.exists(options.resource_path.c_str())) {
        res_create(options.resource_path.c_str(), ADD_DESCRIPTION);
    }
    uint16_t main = open_reporting(options.resource_path, ResAccess::read_write);
    if (main == 0) {
        return RESBOX_FAILED;
    }
    uint16_t second = open_reporting(options.second_path, ResAccess::read);
    if (second == 0) {
        res_close(main);
        return RESBOX_FAILED;
    }
    AddContext add{main, &options, {}};
    add.keys.load(main);  // a target it cannot walk refuses every append, and says so
    if (!res_enumerate(second, add_visitor, &add) && !add.reported) {
        resbox_print("Error reading %s\n", shown_res_name(options.second_path).c_str());
        add.reported = true;
    }
    res_close(second);
    res_close(main);
    return add.reported ? RESBOX_FAILED : RESBOX_DONE;
}

}  // namespace pxr
