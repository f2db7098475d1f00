// A DOS file layer for unit tests that need only a few calls: files held in memory and read
// through handles, and the drive and directory changes recorded. Everything else fails.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pxr {

class MemoryFiles : public DosFiles {
  public:
    // Opens in-memory content as a handle positioned at its start.
    uint16_t open_content(const std::string& content);

    std::vector<int> drives_set;
    std::vector<std::string> directories_changed;

    uint16_t create_file(const char*) override { return 0; }
    uint16_t create_file_no_follow(const char*) override { return 0; }
    uint16_t open_file(const char*, uint8_t) override { return 0; }
    uint16_t close_file(uint16_t handle) override;
    uint16_t read_file(uint16_t handle, void* buffer, uint16_t count) override;
    uint16_t write_file(uint16_t, const void*, uint16_t) override { return 0; }
    uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) override;
    DosStatus device_info(uint16_t, uint16_t*) override { return {false, DOS_ERR_INVALID_HANDLE}; }
    DosStatus delete_file(const char*) override { return {false, DOS_ERR_FILE_NOT_FOUND}; }
    DosStatus rename_file(const char*, const char*) override {
        return {false, DOS_ERR_FILE_NOT_FOUND};
    }
    DosStatus replace_file(const char*, const char*) override {
        return {false, DOS_ERR_FILE_NOT_FOUND};
    }
    bool exists(const char*) override { return false; }
    bool find_first(const char*, uint8_t, DosFindResult*, uint32_t*) override { return false; }
    bool find_next(uint32_t, DosFindResult*) override { return false; }
    void find_close(uint32_t) override {}
    int current_drive() override { return drive_; }
    void set_current_drive(int drive) override;
    bool current_directory(int, std::string* out) override;
    DosStatus change_directory(const char* path) override;
    CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override;

  private:
    struct OpenFile {
        std::string content;
        size_t position = 0;
    };
    std::map<uint16_t, OpenFile> open_;
    uint16_t next_handle_ = 5;
    int drive_ = 2;
    std::string directory_;
    CriticalErrorHandler handler_;
};

}  // namespace pxr
