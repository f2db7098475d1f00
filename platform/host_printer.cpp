// Each port is a destination opened at the first byte of a job and closed at end_job(): a
// file or device (appended to), or a command that reads the job on its standard input.
// Bytes are collected in a buffer and written without blocking; while the buffer is full and
// the destination takes nothing, the port reports busy. A destination that cannot take the
// job at all (it cannot be opened, its reader or command has gone, a write fails, the disk is
// full) reports an I/O error for the rest of the job, and fault() says why. A regular file
// whose job fails is cut back at once to its length at the job's start, so that it holds
// only whole jobs and the next job is not appended to a cut one. The destination "-" is the
// process's standard output, written through a handle of its own.
#include "platform/host_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/host_print_command.h"

namespace pxr {

namespace {

constexpr int PORT_COUNT = 3;
constexpr size_t BUFFER_LIMIT = 64 * 1024;
constexpr int BUSY_POLL_MS = 20;
constexpr uint8_t STATUS_SELECTED = 0x10;

using Clock = std::chrono::steady_clock;

// The folder a path names its file in: "." for a bare name, "/" for a file at the root.
std::string parent_folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A path in /dev names a device: it is opened when it exists and never created.
bool may_create(const std::string& path) {
    std::string parent = parent_folder(path);
    char* resolved = realpath(parent.c_str(), nullptr);
    if (resolved == nullptr) {
        return true;  // the open fails on the missing folder and says so
    }
    std::string folder(resolved);
    std::free(resolved);
    return folder != "/dev" && folder.rfind("/dev/", 0) != 0;
}

bool is_fifo(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

uint8_t write_fault_kind(int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
        return PRINTER_FAULT_FULL;
    }
    return error == EPIPE ? PRINTER_FAULT_NO_READER : PRINTER_FAULT_WRITE;
}

constexpr const char* STANDARD_OUTPUT = "-";
constexpr const char* STANDARD_OUTPUT_NAME = "standard output";

class Destination {
  public:
    // name: the destination as the user knows it (destination_name()); an empty target is
    // standard output.
    Destination(std::string target, std::string name, const HostPrinterTimeouts& timeouts)
        : target_(std::move(target)), name_(std::move(name)), timeouts_(timeouts) {}
    ~Destination() { end_job(); }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    const std::string& name() const { return name_; }

    uint8_t status() {
        if (!ensure_open()) {
            if (failed()) {
                return PRINTER_IO_ERROR;
            }
            wait_a_moment(-1);
            return 0;
        }
        if (buffer_.size() >= BUFFER_LIMIT) {
            flush_some();
            if (buffer_.size() >= BUFFER_LIMIT && !failed()) {
                wait_a_moment(fd_);
                flush_some();
            }
        }
        if (failed()) {
            return PRINTER_IO_ERROR;
        }
        return buffer_.size() >= BUFFER_LIMIT ? 0 : PRINTER_NOT_BUSY | STATUS_SELECTED;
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

    // As many of the bytes as the buffer has room for; a full buffer goes out at once.
    uint32_t put_block(const uint8_t* bytes, uint32_t count) {
        if (failed() || !ensure_open() || buffer_.size() >= BUFFER_LIMIT) {
            return 0;  // status() says why, and waits where there is a reason to
        }
        size_t room = BUFFER_LIMIT - buffer_.size();
        uint32_t taken = count < room ? count : static_cast<uint32_t>(room);
        buffer_.insert(buffer_.end(), bytes, bytes + taken);
        if (buffer_.size() >= BUFFER_LIMIT) {
            flush_some();
        }
        return taken;
    }

    uint8_t flush() {
        if (fd_ < 0 || buffer_.empty()) {
            return failed() ? PRINTER_IO_ERROR : PRINTER_NOT_BUSY | STATUS_SELECTED;
        }
        if (!flush_some() && !buffer_.empty() && !failed()) {
            wait_a_moment(fd_);
            flush_some();
        }
        if (failed()) {
            return PRINTER_IO_ERROR;
        }
        return buffer_.empty() ? PRINTER_NOT_BUSY | STATUS_SELECTED : 0;
    }

    void end_job() {
        if (fd_ >= 0) {
            drain();
            if (is_command() && !failed() && reader_gone(fd_)) {
                command_ended();  // it stopped reading before the end of its input
            }
            if (output_flags_ >= 0) {
                fcntl(fd_, F_SETFL, output_flags_);  // standard output is shared: as it was
                output_flags_ = -1;
            }
            close(fd_);
            fd_ = -1;
            job_start_ = -1;
            // Nobody waits for the end of a job that was given up: a command still running
            // (one that reads nothing, say) is collected later.
            command_.finish(given_up_ ? 0 : timeouts_.command_exit_ms, &fault_);
        }
        PrinterFault ended = fault_;
        given_up_ = false;
        buffer_.clear();
        fault_ = PrinterFault{};
        opening_since_.reset();
        command_.reap_earlier_jobs(&ended);
        last_fault_ = ended;
    }

    void discard() {
        buffer_.clear();
        given_up_ = fd_ >= 0;
    }

    PrinterFault fault() const { return failed() ? fault_ : last_fault_; }

  private:
    bool failed() const { return fault_.kind != PRINTER_FAULT_NONE; }
    bool is_command() const { return !target_.empty() && target_[0] == '|'; }

    void fail(uint8_t kind, int error) {
        fault_.kind = kind;
        fault_.destination = target_.empty() ? name_ : target_;
        fault_.reason = error != 0 ? std::strerror(error) : "";
    }

    bool ensure_open() {
        if (fd_ >= 0) {
            return true;
        }
        if (failed()) {
            return false;
        }
        last_fault_ = PrinterFault{};
        if (is_command()) {
            int error = command_.start(target_.substr(1), &fd_);
            if (error != 0) {
                fail(PRINTER_FAULT_OPEN, error);
            }
            return fd_ >= 0;
        }
        return target_.empty() ? open_standard_output() : open_path();
    }

    // A handle of our own on standard output, made non-blocking for the job's length. A
    // regular file there is cut back, on a failure, to where the job began.
    bool open_standard_output() {
        fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) {
            fail(PRINTER_FAULT_OPEN, errno);
            return false;
        }
        output_flags_ = fcntl(fd_, F_GETFL);
        if (output_flags_ >= 0) {
            fcntl(fd_, F_SETFL, output_flags_ | O_NONBLOCK);
        }
        struct stat info {};
        job_start_ = -1;
        if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
            bool appending = output_flags_ >= 0 && (output_flags_ & O_APPEND) != 0;
            job_start_ = appending ? info.st_size : lseek(fd_, 0, SEEK_CUR);
        }
        return true;
    }

    bool open_path() {
        int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        if (may_create(target_)) {
            flags |= O_CREAT;
        }
        fd_ = open(target_.c_str(), flags, 0666);
        if (fd_ >= 0) {
            struct stat info {};
            job_start_ = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
            return true;
        }
        int error = errno;
        if (error == ENXIO && is_fifo(target_)) {
            if (!opening_since_) {
                opening_since_ = Clock::now();
            }
            if (Clock::now() - *opening_since_ <
                std::chrono::milliseconds(timeouts_.fifo_reader_ms)) {
                return false;  // busy for a moment: its reader may be starting
            }
            fail(PRINTER_FAULT_NO_READER, 0);
            return false;
        }
        fail(PRINTER_FAULT_OPEN, error);
        return false;
    }

    // Writes what the destination takes now; returns false when nothing could be written.
    bool flush_some() {
        bool progress = false;
        while (!buffer_.empty() && !failed()) {
            ssize_t n = write(fd_, buffer_.data(), buffer_.size());
            if (n > 0) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + n);
                progress = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                write_failed(n < 0 ? errno : EIO);
            }
        }
        return progress;
    }

    void write_failed(int error) {
        if (is_command() && error == EPIPE) {
            command_ended();
            return;
        }
        fail(write_fault_kind(error), error);
        remove_job();
    }

    // Cuts a regular file back to its length at the job's start: the job's bytes that went
    // out are taken away again (the rest would never follow).
    void remove_job() {
        if (job_start_ < 0) {
            return;
        }
        int rc;
        do {
            rc = ftruncate(fd_, job_start_);
        } while (rc != 0 && errno == EINTR);
        fault_.cut_back = rc == 0;
    }

    void command_ended() {
        fail(PRINTER_FAULT_COMMAND_ENDED, 0);
        command_.collect_ended(&fault_);
    }

    // True when nothing holds the read end of the pipe any more.
    static bool reader_gone(int fd) {
        pollfd p{fd, POLLOUT, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
    }

    void drain() {
        auto last_progress = Clock::now();
        while (!buffer_.empty() && !failed()) {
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
    std::string name_;
    HostPrinterTimeouts timeouts_;
    int fd_ = -1;
    int output_flags_ = -1;  // standard output's flags while the job has it; -1 otherwise
    PrintCommand command_;
    PrinterFault fault_;       // this job's failure
    PrinterFault last_fault_;  // how the job ended by the last end_job went wrong, if it did
    std::optional<Clock::time_point> opening_since_;
    std::vector<uint8_t> buffer_;
    bool given_up_ = false;  // the job's rest was dropped
    off_t job_start_ = -1;   // a regular file's length when the job opened it; -1 otherwise
};

class HostPrinter : public Printer {
  public:
    HostPrinter(const std::string& start_directory, const HostPrinterTimeouts& timeouts)
        : timeouts_(timeouts) {
        // A print command that exits early and a file over the size limit are write errors,
        // not the end of the program.
        signal(SIGPIPE, SIG_IGN);
        signal(SIGXFSZ, SIG_IGN);
        for (int i = 0; i < PORT_COUNT; ++i) {
            std::string name = "PXR_LPT" + std::to_string(i + 1);
            const char* value = std::getenv(name.c_str());
            std::string file = "LPT" + std::to_string(i + 1) + ".PRN";
            if (value != nullptr && *value != '\0') {
                ports_.push_back(std::make_unique<Destination>(value, value, timeouts));
            } else {
                ports_.push_back(
                    std::make_unique<Destination>(start_directory + "/" + file, file, timeouts));
            }
        }
    }

    bool set_destination(uint16_t port, const std::string& target) override {
        if (port >= PORT_COUNT) {
            return false;
        }
        ports_[port] = make_destination(target);
        return true;
    }

    std::string destination_name(uint16_t port) override {
        return port < PORT_COUNT ? ports_[port]->name() : Printer::destination_name(port);
    }

    uint8_t status(uint16_t port) override {
        return port < PORT_COUNT ? ports_[port]->status() : PRINTER_IO_ERROR;
    }

    uint8_t put(uint16_t port, uint8_t byte) override {
        if (port >= PORT_COUNT) {
            return PRINTER_IO_ERROR;
        }
        ports_[port]->put(byte);
        return PRINTER_NOT_BUSY | STATUS_SELECTED;
    }

    uint32_t put_block(uint16_t port, const uint8_t* bytes, uint32_t count) override {
        return port < PORT_COUNT ? ports_[port]->put_block(bytes, count) : 0;
    }

    void end_job() override {
        for (auto& port : ports_) {
            port->end_job();
        }
    }

    uint8_t flush(uint16_t port) override {
        return port < PORT_COUNT ? ports_[port]->flush() : PRINTER_IO_ERROR;
    }

    void discard(uint16_t port) override {
        if (port < PORT_COUNT) {
            ports_[port]->discard();
        }
    }

    PrinterFault fault(uint16_t port) override {
        if (port >= PORT_COUNT) {
            return PrinterFault{PRINTER_FAULT_OPEN, "LPT" + std::to_string(port + 1), "", -1, 0};
        }
        return ports_[port]->fault();
    }

  private:
    // "-" is standard output here (a PXR_LPTn of "-" stays the file of that name).
    std::unique_ptr<Destination> make_destination(const std::string& target) const {
        if (target == STANDARD_OUTPUT) {
            return std::make_unique<Destination>("", STANDARD_OUTPUT_NAME, timeouts_);
        }
        return std::make_unique<Destination>(target, target, timeouts_);
    }

    HostPrinterTimeouts timeouts_;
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
