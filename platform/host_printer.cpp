// Each port is a destination opened at the first byte of a job and closed at end_job(): a
// file or device (appended to), or a command that reads the job on its standard input.
// Bytes are collected in a buffer and written without blocking; while the buffer is full and
// the destination takes nothing, the port reports busy.
#include "platform/host_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace pxr {

namespace {

constexpr int PORT_COUNT = 3;
constexpr size_t BUFFER_LIMIT = 64 * 1024;
constexpr int BUSY_POLL_MS = 20;
constexpr uint8_t STATUS_SELECTED = 0x10;
constexpr uint8_t STATUS_IO_ERROR = 0x08;

using Clock = std::chrono::steady_clock;

class Destination {
  public:
    Destination(std::string target, const HostPrinterTimeouts& timeouts)
        : target_(std::move(target)), timeouts_(timeouts) {}
    ~Destination() {
        end_job();
        for (pid_t pid : stragglers_) {
            waitpid(pid, nullptr, WNOHANG);
        }
    }

    uint8_t status() {
        if (!ensure_open()) {
            wait_a_moment(-1);
            return STATUS_IO_ERROR;
        }
        if (buffer_.size() >= BUFFER_LIMIT) {
            flush_some();
            if (buffer_.size() >= BUFFER_LIMIT) {
                wait_a_moment(fd_);
                flush_some();
            }
        }
        if (buffer_.size() >= BUFFER_LIMIT) {
            return failed_ ? STATUS_IO_ERROR : 0;
        }
        return PRINTER_NOT_BUSY | STATUS_SELECTED;
    }

    void put(uint8_t byte) {
        if (!ensure_open()) {
            return;
        }
        buffer_.push_back(byte);
        if (buffer_.size() >= BUFFER_LIMIT) {
            flush_some();
        }
    }

    void end_job() {
        if (fd_ < 0) {
            return;
        }
        drain();
        close(fd_);
        fd_ = -1;
        buffer_.clear();
        failed_ = false;
        if (child_ > 0) {
            collect_child();
        }
        reap_stragglers();
    }

  private:
    bool ensure_open() {
        if (fd_ >= 0) {
            return true;
        }
        if (!target_.empty() && target_[0] == '|') {
            return start_command(target_.substr(1));
        }
        fd_ = open(target_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }

    // The command runs under /bin/sh with the job on its standard input; its own output is
    // discarded so that it cannot disturb the full-screen display.
    bool start_command(const std::string& command) {
        int pipe_fds[2];
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[0]);
        if (rc != 0) {
            close(pipe_fds[1]);
            return false;
        }
        fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
        fd_ = pipe_fds[1];
        child_ = pid;
        return true;
    }

    // Writes what the destination takes now; returns false when nothing could be written.
    bool flush_some() {
        bool progress = false;
        while (!buffer_.empty() && !failed_) {
            ssize_t n = write(fd_, buffer_.data(), buffer_.size());
            if (n > 0) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + n);
                progress = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                failed_ = true;  // the reader is gone or the device failed
            }
        }
        return progress;
    }

    void drain() {
        auto last_progress = Clock::now();
        while (!buffer_.empty() && !failed_) {
            if (flush_some()) {
                last_progress = Clock::now();
                continue;
            }
            if (Clock::now() - last_progress >= std::chrono::milliseconds(timeouts_.drain_ms)) {
                break;  // the destination takes nothing: the rest of the job is given up
            }
            wait_a_moment(fd_);
        }
    }

    void collect_child() {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.command_exit_ms);
        while (waitpid(child_, nullptr, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                stragglers_.push_back(child_);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        child_ = -1;
    }

    void reap_stragglers() {
        std::vector<pid_t> running;
        for (pid_t pid : stragglers_) {
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                running.push_back(pid);
            }
        }
        stragglers_ = running;
    }

    // Waits until fd can take bytes (or a short time when there is no fd).
    static void wait_a_moment(int fd) {
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(BUSY_POLL_MS));
            return;
        }
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, BUSY_POLL_MS);
    }

    std::string target_;
    HostPrinterTimeouts timeouts_;
    int fd_ = -1;
    pid_t child_ = -1;
    bool failed_ = false;
    std::vector<uint8_t> buffer_;
    std::vector<pid_t> stragglers_;
};

class HostPrinter : public Printer {
  public:
    HostPrinter(const std::string& start_directory, const HostPrinterTimeouts& timeouts) {
        signal(SIGPIPE, SIG_IGN);  // a print command that exits early is a write error
        for (int i = 0; i < PORT_COUNT; ++i) {
            std::string name = "PXR_LPT" + std::to_string(i + 1);
            const char* value = std::getenv(name.c_str());
            std::string target = value != nullptr && *value != '\0'
                                     ? std::string(value)
                                     : start_directory + "/LPT" + std::to_string(i + 1) + ".PRN";
            ports_.push_back(std::make_unique<Destination>(target, timeouts));
        }
    }

    uint8_t status(uint16_t port) override {
        return port < PORT_COUNT ? ports_[port]->status() : STATUS_IO_ERROR;
    }

    uint8_t put(uint16_t port, uint8_t byte) override {
        if (port >= PORT_COUNT) {
            return STATUS_IO_ERROR;
        }
        ports_[port]->put(byte);
        return PRINTER_NOT_BUSY | STATUS_SELECTED;
    }

    void end_job() override {
        for (auto& port : ports_) {
            port->end_job();
        }
    }

  private:
    std::vector<std::unique_ptr<Destination>> ports_;
};

}  // namespace

std::unique_ptr<Printer> make_host_printer(const std::string& start_directory) {
    return make_host_printer(start_directory, HostPrinterTimeouts{});
}

std::unique_ptr<Printer> make_host_printer(const std::string& start_directory,
                                           const HostPrinterTimeouts& timeouts) {
    return std::make_unique<HostPrinter>(start_directory, timeouts);
}

}  // namespace pxr
