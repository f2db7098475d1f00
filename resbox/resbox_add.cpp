// Add: every resource of the second file is appended to the resource file, renumbered to the
// lowest free number of its type when its own is taken. The resource file's keys are read
// once, so that the clash test and the free-number search cost no walk of their own.
#include "platform/platform.h"
#include "resbox/resbox_copy.h"
#include "resbox/resbox_operations.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

const char* const ADD_DESCRIPTION = "Resource file created by RESBOX";

uint32_t number_for_add(const ResEntryHeader& entry, CopyContext& add) {
    if (add.options->option_number != RES_NO_NUMBER) {
        return add.options->option_number;
    }
    if (add.keys.holds(entry.type, entry.number)) {
        return add.keys.first_free_number(entry.type);
    }
    return entry.number;
}

int add_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t, void* context) {
    CopyContext& add = *static_cast<CopyContext*>(context);
    uint32_t number = number_for_add(*entry, add);
    const std::string type = type_text(entry->type);
    if (add.keys.holds(entry->type, number)) {
        resbox_print("Resource type:%4.4s - number %lu exists - not adding\n", type.c_str(),
                     static_cast<unsigned long>(number));
        add.reported = true;
        return 1;
    }
    return append_resource(*entry, handle, add, number, "Adding");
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
    CopyContext add{main, &options, {}};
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
