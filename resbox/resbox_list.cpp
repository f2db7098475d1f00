// The listing: one line per resource with a note taken from the data of known types.
#include <cstring>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "resbox/resbox_operations.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

constexpr uint16_t FONT_BYTES = 815;
constexpr size_t FONT_POINT_SIZE = 34;
constexpr size_t FONT_NUMBER = 33;

// Module-like resources: a first read, then a block holding the note's text.
struct NoteLayout {
    char type[5];
    uint16_t first_read;
    uint16_t block;
    uint16_t text_offset;  // inside the block
};

constexpr NoteLayout NOTE_LAYOUTS[] = {
    {"IFMT", 8, 114, 50},
    {"GRAF", 8, 119, 94},
    {"PDRV", 8, 69, 45},
    {"SCAN", 8, 148, 120},
};

const char* const READ_ERROR_NOTE = "Error reading data";

// Text from `from` to its terminating zero or the end of the bytes.
std::string text_at(const std::vector<uint8_t>& bytes, size_t from) {
    std::string text;
    for (size_t i = from; i < bytes.size() && bytes[i] != 0; ++i) {
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

// Reads `count` bytes of the resource; false when the resource or the file is shorter.
bool read_part(const ResEntryHeader& entry, uint32_t already, uint16_t count, uint16_t handle,
               std::vector<uint8_t>* bytes) {
    bytes->assign(count, 0);
    return already + count <= entry.size && res_read(bytes->data(), handle, count);
}

bool font_note(const ResEntryHeader& entry, uint16_t handle, std::string* note) {
    std::vector<uint8_t> data;
    if (!read_part(entry, 0, FONT_BYTES, handle, &data)) {
        return false;
    }
    char tail[32];
    std::snprintf(tail, sizeof tail, " %upt #%u", data[FONT_POINT_SIZE], data[FONT_NUMBER]);
    *note = text_at(data, 0) + tail;
    return true;
}

bool module_note(const NoteLayout& layout, const ResEntryHeader& entry, uint16_t handle,
                 std::string* note) {
    std::vector<uint8_t> bytes;
    if (!read_part(entry, 0, layout.first_read, handle, &bytes) ||
        !read_part(entry, layout.first_read, layout.block, handle, &bytes)) {
        return false;
    }
    *note = text_at(bytes, layout.text_offset);
    return true;
}

// context: a bool, set when a note could not be read.
int list_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context) {
    std::string note;
    if (!resource_note(*entry, handle, &note)) {
        *static_cast<bool*>(context) = true;
    }
    resbox_print("Rsrc %4.4u - type:%4.4s - nmbr:%9.9lu - %5.5u bytes %s\n", index,
                 type_text(entry->type).c_str(), static_cast<unsigned long>(entry->number),
                 entry->size, note.c_str());
    return 1;
}

}  // namespace

// A note is read only from the resource's own bytes: a resource too short for its note
// shows the read error rather than bytes of the resource after it.
bool resource_note(const ResEntryHeader& entry, uint16_t handle, std::string* note) {
    note->clear();
    bool read = true;
    if (std::memcmp(entry.type, "FONT", 4) == 0) {
        read = font_note(entry, handle, note);
    }
    for (const NoteLayout& layout : NOTE_LAYOUTS) {
        if (std::memcmp(entry.type, layout.type, 4) == 0) {
            read = module_note(layout, entry, handle, note);
        }
    }
    if (!read) {
        *note = READ_ERROR_NOTE;
    }
    return read;
}

// A walk that breaks off (a file cut short, say) is reported after the lines it listed.
int list_resources(const ResboxOptions& options) {
    const char* path = options.resource_path.c_str();
    uint16_t handle = open_reporting(options.resource_path, ResAccess::read);
    if (handle == 0) {
        return RESBOX_FAILED;
    }
    ResFileHeader header;
    if (!res_read_header(&header, handle)) {
        resbox_print("%s is a bad resource file\n", shown_res_name(path).c_str());
        res_close(handle);
        return RESBOX_FAILED;
    }
    resbox_print("Description: %s\n", description_text(header).c_str());
    resbox_print("%u resource(s)\n", header.resource_count);
    resbox_print("_____________________\n");
    bool note_failed = false;
    bool walked = res_enumerate(handle, list_visitor, &note_failed) != 0;
    if (!walked) {
        resbox_print("Error reading %s\n", shown_res_name(path).c_str());
    }
    res_close(handle);
    return walked && !note_failed ? RESBOX_DONE : RESBOX_FAILED;
}

}  // namespace pxr
