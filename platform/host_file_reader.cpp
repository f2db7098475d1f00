// Readers for threads other than the main one: the file is opened as open_file opens it (so
// that a name means the same file on every path), and its descriptor, duplicated, is read with
// pread, which moves no shared file position.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host_files_impl.h"

namespace pxr {

namespace {

class HostFileReader : public FileReader {
  public:
    HostFileReader(int fd, uint32_t size) : fd_(fd), size_(size) {}
    ~HostFileReader() override { close(fd_); }
    HostFileReader(const HostFileReader&) = delete;
    HostFileReader& operator=(const HostFileReader&) = delete;

    uint32_t size() override { return size_; }
    std::string failure_reason() override { return failure_; }

    uint32_t read_at(uint32_t position, void* buffer, uint32_t count) override {
        uint32_t done = 0;
        while (done < count) {
            ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done,
                              static_cast<off_t>(position) + done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failure_ = std::strerror(errno);
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<uint32_t>(n);
        }
        return done;
    }

  private:
    int fd_;
    uint32_t size_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<FileReader> HostFiles::open_reader(const char* path) {
    uint16_t handle = open_file(path, OPEN_READ);
    OpenHandle* open = handle_of(handle);
    int fd = open != nullptr && !open->device ? fcntl(open->fd, F_DUPFD_CLOEXEC, 0) : -1;
    close_file(handle);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size >= 0xFFFFFFFFll) {
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    return std::make_unique<HostFileReader>(fd, static_cast<uint32_t>(info.st_size));
}

}  // namespace pxr
