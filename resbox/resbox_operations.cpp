// Add, extract and delete.
#include "resbox/resbox_operations.h"

#include <cstring>

#include "platform/platform.h"
#include "resbox/resbox_copy.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

constexpr int DELETE_FAILED_STATUS = 255;

const char* const ADD_DESCRIPTION = "Resource file created by RESBOX";
const char* const EXTRACT_DESCRIPTION = "Extracted resource";

// Opens a resource file or reports that it cannot; 0 then.
uint16_t open_reporting(const std::string& path) {
    uint16_t handle = res_open(path.c_str());
    if (handle == 0) {
        resbox_print("Error opening %s\n", path.c_str());
    }
    return handle;
}

// Steps 5 to 7 of a delete, with both files open: returns whether the copy is complete.
bool delete_and_copy(const ResboxOptions& options, uint16_t main, uint16_t temp) {
    const std::string type = type_text(options.option_type);
    unsigned long number = options.option_number;
    if (!res_delete(main, options.option_type, options.option_number)) {
        resbox_print("Resource type:%4.4s - number %lu not found\n", type.c_str(), number);
        return false;
    }
    CopyContext copy{temp, &options};
    bool complete = res_enumerate(main, copy_visitor, &copy) != 0;
    if (!complete) {
        resbox_print("Error reading %s\n", options.resource_path.c_str());
    }
    resbox_print("Resource type:%4.4s - number %lu deleted\n", type.c_str(), number);
    return complete;
}

// Opens the resource file and builds the compacted copy in temp_name; whether it is complete.
bool build_compacted_copy(const ResboxOptions& options, const std::string& temp_name) {
    uint16_t main = open_reporting(options.resource_path);
    if (main == 0) {
        return false;
    }
    bool complete = false;
    ResFileHeader header;
    if (!res_read_header(&header, main)) {
        resbox_print("%s is a bad resource file\n", options.resource_path.c_str());
    } else if (!res_create(temp_name.c_str(), description_text(header).c_str())) {
        resbox_print("Error creating %s\n", temp_name.c_str());
    } else if (uint16_t temp = open_reporting(temp_name); temp != 0) {
        complete = delete_and_copy(options, main, temp);
        res_close(temp);
    }
    res_close(main);
    return complete;
}

}  // namespace

void add_resources(const ResboxOptions& options) {
    DosFiles& files = *platform().files;
    if (!files.exists(options.resource_path.c_str())) {
        res_create(options.resource_path.c_str(), ADD_DESCRIPTION);
    }
    uint16_t main = open_reporting(options.resource_path);
    if (main == 0) {
        return;
    }
    uint16_t second = open_reporting(options.second_path);
    if (second == 0) {
        res_close(main);
        return;
    }
    CopyContext copy{main, &options};
    res_enumerate(second, add_visitor, &copy);
    res_close(second);
    res_close(main);
}

// Extracting into the resource file itself would truncate it before reading: refused as a
// file that cannot be created.
void extract_resources(const ResboxOptions& options) {
    uint16_t main = open_reporting(options.resource_path);
    if (main == 0) {
        return;
    }
    const char* second_path = options.second_path.c_str();
    if (options.second_path == options.resource_path ||
        !res_create(second_path, EXTRACT_DESCRIPTION)) {
        resbox_print("Error creating %s\n", second_path);
        res_close(main);
        return;
    }
    uint16_t second = open_reporting(options.second_path);
    if (second == 0) {
        res_close(main);
        return;
    }
    CopyContext copy{second, &options};
    res_enumerate(main, extract_visitor, &copy);
    ResFileHeader header;
    unsigned count = res_read_header(&header, second) ? header.resource_count : 0;
    resbox_print("%u resource(s) extracted\n", count);
    res_close(second);
    res_close(main);
}

// The compacted copy replaces the resource file in one rename, so that either the old or
// the new file exists whole at every moment.
int delete_resource(const ResboxOptions& options) {
    if (options.option_number == RES_NO_NUMBER) {
        resbox_print("Bad resource number\n");
        return 0;
    }
    if (!has_option_type(options)) {
        resbox_print("Bad resource type\n");
        return 0;
    }
    std::string temp_name = make_temp_name(options.resource_path);
    bool complete = build_compacted_copy(options, temp_name);
    DosFiles& files = *platform().files;
    DosStatus final_step =
        complete ? files.replace_file(temp_name.c_str(), options.resource_path.c_str())
                 : files.delete_file(temp_name.c_str());
    return final_step.ok ? 0 : DELETE_FAILED_STATUS;
}

}  // namespace pxr
