// Extract and delete.
#include "resbox/resbox_operations.h"

#include <algorithm>
#include <cstring>

#include "common/dos_file.h"
#include "platform/platform.h"
#include "resbox/resbox_copy.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

constexpr size_t MAX_DESCRIPTION = RES_DESCRIPTION_SIZE - 1;

const char* const EXTRACT_DESCRIPTION = "Extracted resource";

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

// The copy starts as an empty resource file with the original's description.
bool start_copy(uint16_t copy, const ResFileHeader& original) {
    ResFileHeader header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, original.magic, sizeof header.magic);
    std::string description = description_text(original);
    std::memcpy(header.description, description.data(),
                std::min(description.size(), MAX_DESCRIPTION));
    return file_seek(copy, 0, 0) == 0 &&
           file_write(&header, RES_HEADER_SIZE, copy) == RES_HEADER_SIZE;
}

// Copies the resource file without the resource into copy. True when the copy holds every
// other resource, checked by its count: a resource passed over for want of memory makes it
// incomplete too, so that it never replaces the file.
bool copy_without(const ResboxOptions& options, const ResFileHeader& header, uint16_t main,
                  uint16_t copy) {
    CopyAllBut all_but{{copy, &options, {}}, options.option_type, options.option_number, false};
    ResFileHeader copied;
    return start_copy(copy, header) && all_but.copy.keys.load(copy) &&
           res_enumerate(main, copy_all_but_visitor, &all_but) != 0 && all_but.passed_over &&
           res_read_header(&copied, copy) && copied.resource_count + 1 == header.resource_count;
}

// What the end of a delete did to the file, said as it is; the exit status.
int report_replacement(const ResboxOptions& options, ReplaceResult result) {
    const char* path = options.resource_path.c_str();
    switch (result) {
        case ReplaceResult::replaced:
        case ReplaceResult::written_in_place:
            resbox_print("Resource type:%4.4s - number %lu deleted\n",
                         type_text(options.option_type).c_str(),
                         static_cast<unsigned long>(options.option_number));
            return RESBOX_DONE;
        case ReplaceResult::damaged:
            resbox_print("Error writing %s - the file may be damaged\n",
                         shown_res_name(path).c_str());
            return RESBOX_DELETE_FAILED;
        case ReplaceResult::unchanged:
            break;
    }
    resbox_print("Error writing %s - the file is unchanged\n", shown_res_name(path).c_str());
    return RESBOX_DELETE_FAILED;
}

// With the resource file open and holding the resource: builds the compacted copy and puts it
// in the file's place. A copy that cannot be completed is thrown away and the file stays as
// it was: removing the resource in place would move the rest of the file over it in steps,
// and a step that failed would leave the file damaged.
int replace_without(const ResboxOptions& options, const ResFileHeader& header, uint16_t main) {
    DosFiles& files = *platform().files;
    uint16_t copy = files.open_replacement(options.resource_path.c_str());
    if (copy == 0) {
        resbox_print("Error creating a copy of %s\n",
                     shown_res_name(options.resource_path).c_str());
        res_close(main);
        return RESBOX_DELETE_FAILED;
    }
    bool complete = copy_without(options, header, main, copy);
    res_close(main);
    if (complete) {
        return report_replacement(options, files.finish_replacement(copy, true));
    }
    files.finish_replacement(copy, false);
    resbox_print("Error reading %s - the file is unchanged\n",
                 shown_res_name(options.resource_path).c_str());
    return RESBOX_DELETE_FAILED;
}

}  // namespace

// Extracting into the resource file itself would truncate it before reading: refused as a
// file that cannot be created, whatever name the file is given (a link, another path). The
// resource file is only read, so one the user may not write (an installed PXR.RES) serves. A
// walk that breaks off without a message of the visitor's (the file cut short) is reported.
int extract_resources(const ResboxOptions& options) {
    uint16_t main = open_reporting(options.resource_path, ResAccess::read);
    if (main == 0) {
        return RESBOX_FAILED;
    }
    const char* second_path = options.second_path.c_str();
    if (platform().files->same_file(second_path, options.resource_path.c_str()) ||
        !res_create(second_path, EXTRACT_DESCRIPTION)) {
        resbox_print("Error creating %s\n", shown_res_name(second_path).c_str());
        res_close(main);
        return RESBOX_FAILED;
    }
    uint16_t second = open_reporting(options.second_path, ResAccess::read_write);
    if (second == 0) {
        res_close(main);
        return RESBOX_FAILED;
    }
    CopyContext copy{second, &options, {}};
    copy.keys.load(second);
    if (!res_enumerate(main, extract_visitor, &copy) && !copy.reported) {
        resbox_print("Error reading %s\n", shown_res_name(options.resource_path).c_str());
        copy.reported = true;
    }
    ResFileHeader header;
    unsigned count = res_read_header(&header, second) ? header.resource_count : 0;
    resbox_print("%u resource(s) extracted\n", count);
    res_close(second);
    res_close(main);
    return copy.reported ? RESBOX_FAILED : RESBOX_DONE;
}

// The compacted copy replaces the resource file as a whole (DosFiles::open_replacement): where
// the folder can take a copy, the old or the new file exists whole at every moment, and a
// crash on the way leaves the old one.
int delete_resource(const ResboxOptions& options) {
    if (options.option_number == RES_NO_NUMBER) {
        resbox_print("Bad resource number\n");
        return RESBOX_DELETE_FAILED;
    }
    if (!has_option_type(options)) {
        resbox_print("Bad resource type\n");
        return RESBOX_DELETE_FAILED;
    }
    uint16_t main = open_reporting(options.resource_path, ResAccess::read_write);
    if (main == 0) {
        return RESBOX_DELETE_FAILED;
    }
    ResFileHeader header;
    ResEntryHeader found;
    if (!res_read_header(&header, main)) {
        resbox_print("%s is a bad resource file\n", shown_res_name(options.resource_path).c_str());
        res_close(main);
        return RESBOX_DELETE_FAILED;
    }
    if (!res_find(main, options.option_type, options.option_number, &found)) {
        resbox_print("Resource type:%4.4s - number %lu not found\n",
                     type_text(options.option_type).c_str(),
                     static_cast<unsigned long>(options.option_number));
        res_close(main);
        return RESBOX_DELETE_FAILED;
    }
    return replace_without(options, header, main);
}

}  // namespace pxr
