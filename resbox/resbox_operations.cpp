// Add, extract and delete.
#include "resbox/resbox_operations.h"

#include <cstring>

#include "platform/platform.h"
#include "resbox/resbox_copy.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

constexpr int DELETE_FAILED_STATUS = 255;

const char* const EXTRACT_DESCRIPTION = "Extracted resource";

// Opens a resource file or reports that it cannot; 0 then.
uint16_t open_reporting(const std::string& path) {
    uint16_t handle = res_open(path.c_str());
    if (handle == 0) {
        resbox_print("Error opening %s\n", path.c_str());
    }
    return handle;
}

enum class CopyResult { not_found, incomplete, complete };

// The copy made during a delete: every resource but the first one with the key.
struct CopyAllBut {
    CopyContext copy;
    const char* type;
    uint32_t number;
    bool passed_over;
};

int copy_all_but_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context) {
    CopyAllBut& all_but = *static_cast<CopyAllBut*>(context);
    if (!all_but.passed_over && entry->number == all_but.number &&
        std::memcmp(entry->type, all_but.type, sizeof entry->type) == 0) {
        all_but.passed_over = true;
        return 1;
    }
    return copy_visitor(entry, handle, index, &all_but.copy);
}

// With both files open, copies the resource file without the resource into temp. The
// resource file itself is only read, so that it stays whole until the copy replaces it.
CopyResult copy_without(const ResboxOptions& options, uint16_t main, uint16_t temp) {
    const std::string type = type_text(options.option_type);
    unsigned long number = options.option_number;
    ResEntryHeader found;
    if (!res_find(main, options.option_type, options.option_number, &found)) {
        resbox_print("Resource type:%4.4s - number %lu not found\n", type.c_str(), number);
        return CopyResult::not_found;
    }
    CopyAllBut all_but{{temp, &options}, options.option_type, options.option_number, false};
    bool complete = res_enumerate(main, copy_all_but_visitor, &all_but) != 0 &&
                    platform().files->commit_file(temp).ok;
    if (!complete) {
        resbox_print("Error reading %s\n", options.resource_path.c_str());
    }
    resbox_print("Resource type:%4.4s - number %lu deleted\n", type.c_str(), number);
    return complete ? CopyResult::complete : CopyResult::incomplete;
}

// Opens the resource file and builds the compacted copy in temp_name.
CopyResult build_compacted_copy(const ResboxOptions& options, const std::string& temp_name) {
    uint16_t main = open_reporting(options.resource_path);
    if (main == 0) {
        return CopyResult::not_found;
    }
    CopyResult result = CopyResult::not_found;
    ResFileHeader header;
    if (!res_read_header(&header, main)) {
        resbox_print("%s is a bad resource file\n", options.resource_path.c_str());
    } else if (!res_create(temp_name.c_str(), description_text(header).c_str())) {
        resbox_print("Error creating %s\n", temp_name.c_str());
    } else if (uint16_t temp = open_reporting(temp_name); temp != 0) {
        result = copy_without(options, main, temp);
        res_close(temp);
    }
    res_close(main);
    return result;
}

// When no compacted copy can take the file's place, the resource is removed in place.
void remove_in_place(const ResboxOptions& options) {
    uint16_t main = res_open(options.resource_path.c_str());
    if (main != 0) {
        res_delete(main, options.option_type, options.option_number);
        res_close(main);
    }
}

}  // namespace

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
// the new file exists whole at every moment; a crash on the way leaves the old one. Only when
// the copy is incomplete or cannot replace the file is the resource removed in place.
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
    CopyResult copy = build_compacted_copy(options, temp_name);
    DosFiles& files = *platform().files;
    if (copy == CopyResult::complete) {
        if (files.replace_file(temp_name.c_str(), options.resource_path.c_str()).ok) {
            return 0;
        }
        remove_in_place(options);
        return DELETE_FAILED_STATUS;
    }
    if (copy == CopyResult::incomplete) {
        remove_in_place(options);
    }
    return files.delete_file(temp_name.c_str()).ok ? 0 : DELETE_FAILED_STATUS;
}

}  // namespace pxr
