/*
 * Formats the mover's messages and sends each to the platform's standard output in one piece, and
 * turns fixed-size header fields, which may lack a terminating zero, into strings. The reporting
 * helpers build on resbox_print, so that operations share one wording.
 */
#include "resbox/resbox_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "resbox/resbox_options.h"

namespace pxr {

void resbox_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures, but it uses up args, so the second pass needs its own
    // copy. The extra byte takes the terminating zero, which is not written out.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::vector<char> text(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        platform().system->write_stdout(text.data(), static_cast<size_t>(length));
    }
    va_end(again);
}

std::string type_text(const char type[4]) {
    char copy[5] = {};
    std::memcpy(copy, type, 4);
    return copy;
}

std::string description_text(const ResFileHeader& header) {
    return std::string(header.description, strnlen(header.description, sizeof header.description));
}

void report_no_memory(const ResEntryHeader& entry) {
    resbox_print("Not enough memory for resource type:%4.4s - number %lu\n",
                 type_text(entry.type).c_str(), static_cast<unsigned long>(entry.number));
}

uint16_t open_reporting(const std::string& path, ResAccess access) {
    uint16_t handle =
        access == ResAccess::read ? res_open_for_reading(path.c_str()) : res_open(path.c_str());
    if (handle == 0) {
        resbox_print("Error opening %s\n", shown_res_name(path).c_str());
    }
    return handle;
}

}  // namespace pxr
