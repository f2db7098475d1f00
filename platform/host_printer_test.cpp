#include "platform/host_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace pxr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class HostPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pxr-lpt-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        for (const char* name : {"PXR_LPT1", "PXR_LPT2", "PXR_LPT3"}) {
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const char* name : {"PXR_LPT1", "PXR_LPT2", "PXR_LPT3"}) {
            unsetenv(name);
        }
        fs::remove_all(dir_);
    }

    // Sends bytes to LPT1 (or port) until the port refuses one (or limit bytes went out); returns
    // the refusing status (0 for busy), or 0x80 when every byte was taken.
    static uint8_t send_until_refused(Printer& printer, size_t limit) {
        return send_until_refused(printer, 0, limit);
    }
    static uint8_t send_until_refused(Printer& printer, uint16_t port, size_t limit) {
        for (size_t i = 0; i < limit; ++i) {
            uint8_t status = printer.status(port);
            if ((status & PRINTER_NOT_BUSY) == 0) {
                return status;
            }
            printer.put(port, 'z');
        }
        return PRINTER_NOT_BUSY;
    }

    // Sends bytes to LPT1 while it takes them or is busy, for up to ten seconds; returns the
    // status that ended it.
    static uint8_t send_until_failed(Printer& printer, size_t limit) {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        for (size_t sent = 0; sent < limit && Clock::now() < deadline;) {
            uint8_t status = printer.status(0);
            if ((status & PRINTER_IO_ERROR) != 0) {
                return status;
            }
            if ((status & PRINTER_NOT_BUSY) != 0) {
                printer.put(0, 'z');
                ++sent;
            }
        }
        return printer.status(0);
    }

    // Sends text as the port code does: each byte once the port is not busy (a command that
    // reads slowly on a loaded machine keeps it busy for a while), never to a failed port.
    static void send(Printer& printer, uint16_t port, const std::string& text) {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        for (char c : text) {
            uint8_t status = printer.status(port);
            while ((status & PRINTER_NOT_BUSY) == 0 && (status & PRINTER_IO_ERROR) == 0 &&
                   Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                status = printer.status(port);
            }
            ASSERT_NE(status & PRINTER_NOT_BUSY, 0) << "the port stayed busy or failed";
            printer.put(port, static_cast<uint8_t>(c));
        }
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Waits up to ten seconds for a file that a print command makes when it is done.
    bool wait_for_file(const std::string& name) const {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!fs::exists(dir_ + "/" + name)) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Tests that read what a print command wrote, or its exit status, wait for it to end
    // however busy the machine is (the wait ends as soon as the command does).
    static HostPrinterTimeouts patient() { return HostPrinterTimeouts{5000, 30000, 1000}; }

    std::string dir_;
};

TEST_F(HostPrinterTest, UnsetPortsAppendEachRunToLptFilesInTheStartDirectory) {
    auto printer = make_host_printer(dir_);
    send(*printer, 0, "first run\n");
    printer->end_job();
    send(*printer, 0, "second run\n");
    send(*printer, 2, "third port\n");
    printer->end_job();
    EXPECT_EQ(read("LPT1.PRN"), "first run\nsecond run\n");
    EXPECT_EQ(read("LPT3.PRN"), "third port\n");
    EXPECT_FALSE(fs::exists(dir_ + "/LPT2.PRN"));
}

TEST_F(HostPrinterTest, DestinationIsOpenedAtTheFirstByteAndNotBefore) {
    auto printer = make_host_printer(dir_);
    printer->end_job();
    EXPECT_FALSE(fs::exists(dir_ + "/LPT1.PRN"));
    send(*printer, 0, "x");
    printer->end_job();
    EXPECT_EQ(read("LPT1.PRN"), "x");
}

TEST_F(HostPrinterTest, PathFromEnvironment) {
    setenv("PXR_LPT2", (dir_ + "/out.pcl").c_str(), 1);
    auto printer = make_host_printer(dir_);
    send(*printer, 1,
         std::string("\x1b"
                     "E",
                     2));
    printer->end_job();
    EXPECT_EQ(read("out.pcl"), std::string("\x1b"
                                           "E",
                                           2));
}

TEST_F(HostPrinterTest, CommandGetsOneJobPerRunWithAllItsBytes) {
    setenv("PXR_LPT1", ("|cat > \"$(mktemp -p '" + dir_ + "' job.XXXXXX)\"").c_str(), 1);
    auto printer = make_host_printer(dir_, patient());
    std::string big(300000, 'a');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    send(*printer, 0, big);
    printer->end_job();
    send(*printer, 0, "second");
    printer->end_job();
    std::vector<std::string> jobs;
    for (const auto& e : fs::directory_iterator(dir_)) {
        jobs.push_back(read(e.path().filename().string()));
    }
    ASSERT_EQ(jobs.size(), 2u);
    std::sort(jobs.begin(), jobs.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
    EXPECT_EQ(jobs[0], big);
    EXPECT_EQ(jobs[1], "second");
}

// Blocks are taken as far as the buffer has room, never waiting: the rest waits for status(),
// as single bytes do. The bytes arrive as they were sent, whatever the mix of blocks and bytes.
TEST_F(HostPrinterTest, BlocksGoOutAsTheirBytesWouldAndTakeNoMoreThanThePortHolds) {
    setenv("PXR_LPT1", ("|cat > '" + dir_ + "/job'").c_str(), 1);
    auto printer = make_host_printer(dir_);
    std::string job(400000, 0);
    for (size_t i = 0; i < job.size(); ++i) {
        job[i] = static_cast<char>(i * 7 % 251);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(job.data());
    for (size_t at = 0; at < job.size();) {
        if ((printer->status(0) & PRINTER_NOT_BUSY) == 0) {
            continue;
        }
        if (at % 3 == 0) {
            printer->put(0, bytes[at++]);
            continue;
        }
        uint32_t count = static_cast<uint32_t>(std::min<size_t>(job.size() - at, 100000));
        uint32_t sent = printer->put_block(0, bytes + at, count);
        ASSERT_GT(sent, 0u);
        at += sent;
    }
    printer->end_job();
    EXPECT_EQ(read("job"), job);

    // A command that reads nothing: the block stops where the port is full, without a wait.
    setenv("PXR_LPT1", "|exec sleep 3", 1);
    auto stalled = make_host_printer(dir_, HostPrinterTimeouts{200, 100});
    uint32_t taken = 0;
    for (int i = 0; i < 100; ++i) {
        taken += stalled->put_block(0, bytes, 100000);
    }
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, 400000u);
    auto start = Clock::now();
    EXPECT_EQ(stalled->put_block(0, bytes, 100000), 0u);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_EQ(stalled->status(0), 0);  // busy
    stalled->discard(0);
    stalled->end_job();

    // A failed port takes nothing more.
    setenv("PXR_LPT1", "|false", 1);
    auto failing = make_host_printer(dir_, HostPrinterTimeouts{200, 1000, 50});
    EXPECT_EQ(send_until_failed(*failing, 1000000), PRINTER_IO_ERROR);
    EXPECT_EQ(failing->put_block(0, bytes, 1000), 0u);
    failing->end_job();
}

TEST_F(HostPrinterTest, StalledCommandReportsBusyAndTheJobEndWaitIsBounded) {
    setenv("PXR_LPT1", "|exec sleep 3", 1);
    auto printer = make_host_printer(dir_, HostPrinterTimeouts{200, 100});
    auto start = Clock::now();
    EXPECT_EQ(send_until_refused(*printer, 3000000), 0);  // busy, not failed
    EXPECT_EQ(printer->fault(0).kind, PRINTER_FAULT_NONE);
    printer->end_job();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

    // A job given up waits neither for the destination to take what was held back nor for
    // its command to end.
    auto patient = make_host_printer(dir_, HostPrinterTimeouts{5000, 30000});
    EXPECT_EQ(send_until_refused(*patient, 3000000), 0);
    start = Clock::now();
    patient->discard(0);
    patient->end_job();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

// Destinations that cannot take the job fail at once with the reason, instead of staying
// busy until the user gives up.
TEST_F(HostPrinterTest, FailingDestinationsSayWhy) {
    std::string fifo = dir_ + "/unread.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string target;
        uint8_t kind;
        std::string reason;
        int exit_status;
    };
    const Case cases[] = {
        {dir_ + "/missing/dir/out.prn", PRINTER_FAULT_OPEN, "No such file or directory", -1},
        {"/dev/pxr-no-such-printer", PRINTER_FAULT_OPEN, "No such file or directory", -1},
        {fifo, PRINTER_FAULT_NO_READER, "", -1},
        {"|false", PRINTER_FAULT_COMMAND_ENDED, "", 1},
        {"|head -c 5000 >/dev/null", PRINTER_FAULT_COMMAND_ENDED, "", 0},
    };
    for (const Case& c : cases) {
        setenv("PXR_LPT1", c.target.c_str(), 1);
        auto printer = make_host_printer(dir_, HostPrinterTimeouts{200, 1000, 50});
        auto start = Clock::now();
        EXPECT_EQ(send_until_failed(*printer, 1000000), PRINTER_IO_ERROR) << c.target;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << c.target;
        PrinterFault fault = printer->fault(0);
        EXPECT_EQ(fault.kind, c.kind) << c.target;
        EXPECT_EQ(fault.destination, c.target);
        EXPECT_EQ(fault.reason, c.reason) << c.target;
        EXPECT_EQ(fault.exit_status, c.exit_status) << c.target;
        EXPECT_EQ(printer->flush(0), PRINTER_IO_ERROR) << c.target;
        printer->end_job();
    }
    // A device path is opened, never created.
    EXPECT_FALSE(fs::exists("/dev/pxr-no-such-printer"));
    fs::remove("/dev/pxr-no-such-printer");
}

TEST_F(HostPrinterTest, CommandThatFailsAfterTakingTheJobIsReportedAtItsEnd) {
    // The early reader lets go of the pipe (its shell too), then says it is done.
    const std::string done = dir_ + "/read.done";
    const std::string early = "|head -c 5 >/dev/null; exec 0<&-; touch '" + done + "'";
    const std::pair<std::string, PrinterFault> cases[] = {
        {"|cat >/dev/null; exit 3",
         {PRINTER_FAULT_COMMAND_FAILED, "|cat >/dev/null; exit 3", "", 3, 0}},
        {"|cat >/dev/null; kill -9 $$",
         {PRINTER_FAULT_COMMAND_FAILED, "|cat >/dev/null; kill -9 $$", "", -1, 9}},
        // It stopped reading before the end of its input, which the pipe held whole.
        {early, {PRINTER_FAULT_COMMAND_ENDED, early, "", 0, 0}},
        {"|cat >/dev/null", {}},
    };
    for (const auto& [target, expected] : cases) {
        setenv("PXR_LPT1", target.c_str(), 1);
        auto printer = make_host_printer(dir_, patient());
        send(*printer, 0, "a small job");
        EXPECT_EQ(printer->fault(0).kind, PRINTER_FAULT_NONE);
        printer->flush(0);
        if (target == early) {
            ASSERT_TRUE(wait_for_file("read.done")) << target;
        }
        printer->end_job();
        PrinterFault fault = printer->fault(0);
        EXPECT_EQ(fault.kind, expected.kind) << target;
        EXPECT_EQ(fault.destination, expected.destination) << target;
        EXPECT_EQ(fault.exit_status, expected.exit_status) << target;
        EXPECT_EQ(fault.signal, expected.signal) << target;
        printer->end_job();  // no job: nothing to report any more
        EXPECT_EQ(printer->fault(0).kind, PRINTER_FAULT_NONE);
    }
}

TEST_F(HostPrinterTest, TheJobAfterAFailureStartsAfresh) {
    std::string fifo = dir_ + "/later.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("PXR_LPT1", fifo.c_str(), 1);
    auto printer = make_host_printer(dir_, HostPrinterTimeouts{200, 1000, 50});
    EXPECT_EQ(send_until_failed(*printer, 10), PRINTER_IO_ERROR);
    printer->end_job();
    EXPECT_EQ(printer->fault(0).kind, PRINTER_FAULT_NO_READER);

    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    send(*printer, 0, "fresh job");
    EXPECT_EQ(printer->fault(0).kind, PRINTER_FAULT_NONE);
    char got[32] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), -1);  // held back until the flush
    EXPECT_EQ(printer->flush(0), PRINTER_NOT_BUSY | 0x10);
    EXPECT_EQ(::read(reader, got, sizeof got), 9);
    EXPECT_EQ(std::string(got, 9), "fresh job");
    printer->end_job();
    close(reader);
}

TEST_F(HostPrinterTest, PrintCommandStartsWithTheDefaultSignalDispositions) {
    std::string out = dir_ + "/ignored";
    setenv("PXR_LPT1", ("|cat >/dev/null; grep SigIgn /proc/$$/status > " + out).c_str(), 1);
    auto printer = make_host_printer(dir_, patient());
    send(*printer, 0, "x");
    printer->end_job();
    std::string line = read("ignored");
    ASSERT_EQ(line.rfind("SigIgn:\t", 0), 0u) << line;
    // The standard signals 1 to 31 (bits 0 to 30); the C library keeps its own above them.
    EXPECT_EQ(std::stoull(line.substr(8), nullptr, 16) & 0x7FFFFFFFu, 0u) << line;
}

// A job that fails on a full disk (here a file size limit) is taken out of the file again:
// the earlier job stays whole and the next job follows it, not the cut one.
TEST_F(HostPrinterTest, FileSizeLimitRemovesTheFailedJobAndTheNextJobFollowsTheEarlierOne) {
    fs::path file = fs::path(dir_) / "limited.prn";
    setenv("PXR_LPT2", file.c_str(), 1);
    auto printer = make_host_printer(dir_);
    send(*printer, 1, "earlier job\n");
    printer->end_job();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    send_until_refused(*printer, 1, 10000000);  // the process survives SIGXFSZ
    PrinterFault fault = printer->fault(1);
    uintmax_t size_at_failure = fs::file_size(file);
    printer->end_job();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(fault.kind, PRINTER_FAULT_FULL);
    EXPECT_EQ(fault.reason, "File too large");
    EXPECT_TRUE(fault.cut_back);
    EXPECT_EQ(size_at_failure, 12u);

    send(*printer, 1, "next job");
    printer->end_job();
    EXPECT_EQ(printer->fault(1).kind, PRINTER_FAULT_NONE);
    EXPECT_EQ(read("limited.prn"), "earlier job\nnext job");
}

// Only a regular file is cut back: a device's bytes are gone to the device.
TEST_F(HostPrinterTest, AFailedJobOnADeviceIsNotCalledRemoved) {
    setenv("PXR_LPT1", "/dev/full", 1);
    auto printer = make_host_printer(dir_);
    EXPECT_EQ(send_until_failed(*printer, 200000), PRINTER_IO_ERROR);
    PrinterFault fault = printer->fault(0);
    EXPECT_EQ(fault.kind, PRINTER_FAULT_FULL);
    EXPECT_FALSE(fault.cut_back);
    printer->end_job();
}

// Standard output for the run of a test: a file opened as `flags` holding `earlier`; given
// back as it was when the object goes.
class StandardOutputFile {
  public:
    StandardOutputFile(const std::string& path, int flags, const std::string& earlier) {
        std::ofstream(path, std::ios::binary) << earlier;
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int fd = open(path.c_str(), O_WRONLY | flags);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~StandardOutputFile() {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    StandardOutputFile(const StandardOutputFile&) = delete;
    StandardOutputFile& operator=(const StandardOutputFile&) = delete;

  private:
    int saved_ = -1;
};

// A run's destination may be set in place of the port's: a path, a command, or "-", the
// process's standard output, which is written where it stands and left as it was found.
TEST_F(HostPrinterTest, ARunsDestinationAndItsName) {
    setenv("PXR_LPT2", "|lp -o raw", 1);
    auto printer = make_host_printer(dir_);
    EXPECT_EQ(printer->destination_name(0), "LPT1.PRN");
    EXPECT_EQ(printer->destination_name(1), "|lp -o raw");
    EXPECT_FALSE(printer->set_destination(3, "x"));
    ASSERT_TRUE(printer->set_destination(1, dir_ + "/run.ps"));
    EXPECT_EQ(printer->destination_name(1), dir_ + "/run.ps");
    send(*printer, 1, "to the file");
    printer->end_job();
    EXPECT_EQ(read("run.ps"), "to the file");

    ASSERT_TRUE(printer->set_destination(0, "-"));
    EXPECT_EQ(printer->destination_name(0), "standard output");
    for (int flags : {O_TRUNC, O_APPEND}) {
        SCOPED_TRACE(flags);
        {
            StandardOutputFile out(dir_ + "/stdout", flags, "earlier ");
            send(*printer, 0, "job");
            printer->end_job();
            EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK, 0);
        }
        EXPECT_EQ(read("stdout"), flags == O_APPEND ? "earlier job" : "job");
    }
}

// A job that fails on standard output (a file at its size limit) is cut out of it again.
TEST_F(HostPrinterTest, AFailedJobOnStandardOutputIsCutBack) {
    auto printer = make_host_printer(dir_);
    ASSERT_TRUE(printer->set_destination(0, "-"));
    StandardOutputFile out(dir_ + "/stdout", O_APPEND, "earlier job\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    uint8_t status = send_until_failed(*printer, 10000000);
    PrinterFault fault = printer->fault(0);
    printer->end_job();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(status, PRINTER_IO_ERROR);
    EXPECT_EQ(fault.kind, PRINTER_FAULT_FULL);
    EXPECT_EQ(fault.destination, "standard output");
    EXPECT_TRUE(fault.cut_back);
    EXPECT_EQ(read("stdout"), "earlier job\n");
}

}  // namespace
}  // namespace pxr
