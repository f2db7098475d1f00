// A DosFiles decorator for fault injection: a disk that fills up after a number of written
// bytes, and operations that fail on their Nth call. Everything else goes to the wrapped
// file layer unchanged (DosFilesWrapper).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/platform.h"

namespace pxr {

enum class FileOperation {
    create,
    open,
    close,
    read,
    write,
    seek,
    remove,
    rename,
    replace,
    find,    // find_first and find_next
    search,  // find_first alone: one reading of a directory
};

class FaultyFiles : public DosFilesWrapper {
  public:
    explicit FaultyFiles(DosFiles& inner) : DosFilesWrapper(inner) {}

    // After `bytes` more bytes have been written every write stops short (a full disk).
    void fill_disk_after(uint64_t bytes) { room_ = bytes; }
    // The nth call (1 = the next one) of the operation fails; calls after it work again.
    void fail_call(FileOperation operation, uint32_t nth);
    // Every read of the file of that name (its last path part, any case) that reaches the byte
    // at `from` stops there with an input/output error: reads through handles and through
    // readers of any thread alike, as from a card whose sector has gone bad.
    void fail_reads_of(const std::string& name, uint32_t from);
    uint32_t calls(FileOperation operation) const;

    uint16_t create_file(const char* path) override;
    uint16_t create_file_no_follow(const char* path) override;
    uint16_t open_file(const char* path, uint8_t mode) override;
    uint16_t close_file(uint16_t handle) override;
    uint16_t read_file(uint16_t handle, void* buffer, uint16_t count) override;
    uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count) override;
    uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) override;
    DosStatus delete_file(const char* path) override;
    DosStatus rename_file(const char* old_path, const char* new_path) override;
    uint16_t open_replacement(const char* path) override;
    ReplaceResult finish_replacement(uint16_t handle, bool keep) override;
    bool find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                    uint32_t* search_id) override;
    bool find_next(uint32_t search_id, DosFindResult* out) override;
    std::unique_ptr<FileReader> open_reader(const char* path) override;
    // An injected failure gives the host's words for an input/output error.
    std::string failure_reason() override;
    void forget_failure() override;

  private:
    // Counts the call; true when this one is to fail.
    bool fails_now(FileOperation operation);
    bool names_bad_file(const char* path);

    uint64_t room_ = UINT64_MAX;
    std::map<FileOperation, uint32_t> failing_;  // operation -> number of the failing call
    std::map<FileOperation, uint32_t> calls_;
    std::string injected_reason_;
    std::string bad_file_;  // upper case
    uint32_t bad_from_ = UINT32_MAX;
    std::set<uint16_t> bad_handles_;
};

}  // namespace pxr
