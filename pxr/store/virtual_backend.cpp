#include "pxr/store/virtual_backend.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/services/status_row.h"

namespace pxr {

namespace {

constexpr const char* TEMP_FILE_NAME = "TEMP_$$$.$$$";
constexpr int WRITING_TEXT = 41;  // "Writing"

struct VirtualState {
    uint16_t handle = 0;  // 0: no file open
    uint8_t* line_buffer = nullptr;
    uint16_t line_bytes = 0;
};

VirtualState temp;

DosFiles* files() {
    return platform().files;
}

void forget_line_buffer() {
    far_free(temp.line_buffer);
    temp.line_buffer = nullptr;
    temp.line_bytes = 0;
}

void delete_temp_file() {
    char name[TEMP_NAME_BYTES];
    if (build_temp_name(name)) {
        files()->delete_file(name);
    }
}

// Writes line_count zero lines from the current end of the file, with the progress box and
// the "Writing" status line. False on an error or a short write.
bool pre_fill(const char* name, uint16_t line_count) {
    std::memset(temp.line_buffer, 0, temp.line_bytes);
    show_progress(0, line_count);
    show_status(WRITING_TEXT, name);
    for (uint32_t i = 0; i < line_count; ++i) {
        show_progress(static_cast<uint16_t>(i + 1), 0);
        if (files()->write_file(temp.handle, temp.line_buffer, temp.line_bytes) !=
            temp.line_bytes) {
            return false;
        }
    }
    return true;
}

int virtual_is_present() {
    return 1;
}

int virtual_prepare() {
    return 1;
}

// The name is fixed and TEMP may be shared, so the file is created without following a link
// planted under that name; a regular file of that name is truncated and reused.
int virtual_allocate(uint16_t, uint16_t line_bytes, uint16_t line_count) {
    temp = VirtualState{};
    if (files() == nullptr) {
        return 0;
    }
    temp.line_buffer = far_alloc(line_bytes);
    if (temp.line_buffer == nullptr) {
        return 0;
    }
    temp.line_bytes = line_bytes;
    char name[TEMP_NAME_BYTES];
    if (!build_temp_name(name)) {
        forget_line_buffer();
        return 0;
    }
    temp.handle = files()->create_file_no_follow(name);
    if (temp.handle == 0) {
        forget_line_buffer();
        return 0;
    }
    if (!pre_fill(name, line_count)) {
        forget_line_buffer();
        files()->close_file(temp.handle);
        temp.handle = 0;
        files()->delete_file(name);
        return 0;
    }
    return 1;
}

void virtual_release() {
    forget_line_buffer();
    if (files() == nullptr) {
        return;
    }
    if (temp.handle != 0) {
        files()->close_file(temp.handle);
        temp.handle = 0;
    }
    delete_temp_file();
}

// Moves the file pointer to line `index`; false on an error.
bool seek_line(uint16_t index) {
    if (temp.handle == 0 || files() == nullptr) {
        return false;
    }
    auto offset =
        static_cast<int32_t>(static_cast<int16_t>(index)) * static_cast<int32_t>(temp.line_bytes);
    return files()->seek_file(temp.handle, offset, 0) != 0xFFFFFFFFu;
}

uint8_t* virtual_read_line(uint16_t index) {
    if (!seek_line(index)) {
        return nullptr;
    }
    if (files()->read_file(temp.handle, temp.line_buffer, temp.line_bytes) != temp.line_bytes) {
        return nullptr;
    }
    return temp.line_buffer;
}

int virtual_write_line(const uint8_t* line, uint16_t index) {
    if (!seek_line(index)) {
        return 0;
    }
    uint16_t written = files()->write_file(temp.handle, line, temp.line_bytes);
    return written == temp.line_bytes ? written : 0;
}

}  // namespace

// TEMP as it is, even empty. Without it the host's own temporary folder, on drive C: (the
// host's root): TMPDIR when it is an absolute path that fits, else /tmp. The current folder
// may be one the user cannot write, such as a photo CD.
std::string temp_directory(System& system, bool* host_folder) {
    *host_folder = false;
    std::string directory;
    if (system.get_env("TEMP", &directory)) {
        return directory;
    }
    std::string host;
    if (!system.get_env("TMPDIR", &host) || host.empty() || host[0] != '/') {
        host = "/tmp";
    }
    if (host.back() != '/') {
        host += '/';
    }
    *host_folder = true;
    directory = "C:" + host;
    return directory.size() <= TEMP_DIRECTORY_MAX ? directory : "C:/tmp/";
}

int build_temp_name(char (&name)[TEMP_NAME_BYTES]) {
    name[0] = '\0';
    std::string directory;
    std::string file_name = TEMP_FILE_NAME;
    if (platform().system != nullptr) {
        bool host_folder = false;
        directory = temp_directory(*platform().system, &host_folder);
        if (host_folder) {
            // A folder that every program shares: the file is named after this process, so
            // that programs running at once (another user's too) never share one.
            char own[16];
            std::snprintf(own, sizeof own, "PX%06X.$$$",
                          platform().system->process_id() & 0xFFFFFFu);
            file_name = own;
        }
    }
    if (directory.size() > TEMP_DIRECTORY_MAX) {
        return 0;
    }
    std::memcpy(name, directory.data(), directory.size());
    std::strcpy(name + directory.size(), file_name.c_str());
    return 1;
}

const StoreBackEnd& virtual_backend() {
    static const StoreBackEnd table = {virtual_is_present, virtual_prepare,   virtual_allocate,
                                       virtual_release,    virtual_read_line, virtual_write_line,
                                       "Virtual"};
    return table;
}

}  // namespace pxr
