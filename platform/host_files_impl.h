// The host implementation of DosFiles (see host_files.h); shared by the files that build it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/platform.h"

namespace pxr {

// One drive: its host root and its current directory as host names below the root. A drive
// that follows the removable medium has the medium's mount point as its root ("" for none).
struct HostDrive {
    std::string root;
    std::vector<std::string> current;
    bool removable = false;
    MountedMedium medium;
};

// A DOS path resolved up to its last component.
struct LocatedPath {
    int drive = 0;
    std::vector<std::string> parts;  // host names of the directory holding the last component
    std::string last;                // the last component as given ("" after a trailing "\")
};

struct OpenHandle {
    int fd = -1;
    bool device = false;
    int drive = 0;
};

// A whole-file update under way (host_replace.cpp).
struct PendingReplacement {
    std::string target;  // the host file to replace, symbolic links resolved
    std::string copy;    // the copy beside it; "" when the content is held in memory
};

// Removes the copy of an update that is not to take place.
void discard(const PendingReplacement& pending);

struct HostSearch {
    std::vector<DosFindResult> results;
    size_t next = 0;
};

class HostFiles : public DosFiles {
  public:
    explicit HostFiles(const DriveMap& map);
    ~HostFiles() override;

    uint16_t create_file(const char* path) override;
    uint16_t create_file_no_follow(const char* path) override;
    uint16_t open_file(const char* path, uint8_t mode) override;
    uint16_t close_file(uint16_t handle) override;
    uint16_t read_file(uint16_t handle, void* buffer, uint16_t count) override;
    uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count) override;
    uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) override;
    DosStatus device_info(uint16_t handle, uint16_t* info) override;
    DosStatus delete_file(const char* path) override;
    DosStatus rename_file(const char* old_path, const char* new_path) override;
    bool exists(const char* path) override;
    // Committing a handle's data and telling files apart (host_files_commit.cpp).
    DosStatus commit_file(uint16_t handle) override;
    bool same_file(const char* path, const char* other_path) override;
    // Whole-file updates (host_replace.cpp).
    uint16_t open_replacement(const char* path) override;
    ReplaceResult finish_replacement(uint16_t handle, bool keep) override;
    bool find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                    uint32_t* search_id) override;
    bool find_next(uint32_t search_id, DosFindResult* out) override;
    void find_close(uint32_t search_id) override;
    int current_drive() override { return current_drive_; }
    // Host folder of the current directory of the current drive ("" when it is off line).
    std::string current_host_directory() const;
    void set_current_drive(int drive) override;
    bool current_directory(int drive, std::string* out) override;
    DosStatus change_directory(const char* path) override;
    std::string current_place() override;
    bool return_to_place(const std::string& place) override;
    CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override;
    // Removable media (host_media_drives.cpp).
    void disk_reset() override;
    DriveDescription describe_drive(int drive) override;
    // The host's names of what DOS paths name (host_shown_names.cpp).
    std::string host_name(const char* path) override;
    std::string host_folder(int drive) override;
    // Readers for other threads (host_file_reader.cpp).
    std::unique_ptr<FileReader> open_reader(const char* path) override;
    // host_file_place.cpp
    bool enter_folder_of(const std::string& host_path, std::string* listed_name) override;
    std::string failure_reason() override { return failure_; }
    void forget_failure() override { failure_.clear(); }

  private:
    // Notes why a request failed, for failure_reason(): the host's text for an errno value, or
    // words of our own. Both return the DOS error code that stands for it.
    uint16_t note_failure(int host_error) const;
    uint16_t note_failure(uint16_t dos_error, const char* reason) const;
    // For a name that matched nothing in the folder; returns DOS_ERR_FILE_NOT_FOUND, or
    // DOS_ERR_FILE_REPLACED for a listed name that stands for another file now.
    uint16_t note_missing(const std::string& host_directory, NoMatch why) const;

    // Resolution of DOS paths (host_files.cpp). Return 0 or a DOS error code.
    uint16_t locate(const char* path, LocatedPath* out);
    uint16_t locate_pair(const char* old_path, const char* new_path, LocatedPath* from,
                         LocatedPath* to);
    uint16_t locate_directory(const char* path, int* drive, std::vector<std::string>* parts);
    bool drive_online(int drive) const;
    uint16_t drive_failure(int drive);
    // 0, or DOS_ERR_PATH_NOT_FOUND (DOS_ERR_FILE_REPLACED for a listed folder replaced since).
    uint16_t enter(int drive, std::vector<std::string>* parts, const std::string& component) const;
    std::string host_directory(int drive, const std::vector<std::string>& parts) const;
    // "" when absent, with the DOS error in *error (file not found, or the listed file was
    // replaced).
    std::string existing_host_path(const LocatedPath& at, uint16_t* error = nullptr) const;
    // Whether existing_host_path finds the file; a lookup, no failure of a request.
    bool present(const LocatedPath& at) const;
    std::string target_host_path(const LocatedPath& at) const;  // existing or new name
    uint16_t create_common(const char* path, bool no_follow);
    uint16_t add_handle(const OpenHandle& open);
    OpenHandle* handle_of(uint16_t handle);

    // Removable media (host_media_drives.cpp): the drives of the map that follow the medium,
    // whether a drive's medium is still the one at its root, and the volume label of a drive.
    void attach_media(const DriveMap& map);
    bool medium_in_place(const HostDrive& drive) const;
    std::string volume_label_of(int drive) const;

    // Directory searches (host_find.cpp).
    std::vector<DosFindResult> search(const LocatedPath& at, uint8_t attributes);

    // The short names of every folder looked at, for the whole run.
    mutable HostNames names_;
    std::map<int, HostDrive> drives_;
    int current_drive_ = 2;
    std::map<uint16_t, OpenHandle> handles_;
    std::map<uint16_t, PendingReplacement> replacements_;
    std::map<uint32_t, HostSearch> searches_;
    uint32_t next_search_id_ = 1;
    CriticalErrorHandler critical_handler_;
    mutable std::string failure_;
    MediaSource media_;
};

// Device name of the expanded memory manager.
bool is_ems_device_name(const std::string& component);
// True when a DOS path begins with a drive ("D:"), whose number (A = 0) goes to *drive.
bool drive_prefix(const std::string& path, int* drive);
// True when the host path names a folder (symbolic links followed).
bool is_directory(const std::string& host_path);

}  // namespace pxr
