#include "platform/host_printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

    static void send(Printer& printer, uint16_t port, const std::string& text) {
        for (char c : text) {
            ASSERT_NE(printer.status(port) & PRINTER_NOT_BUSY, 0);
            printer.put(port, static_cast<uint8_t>(c));
        }
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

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
    auto printer = make_host_printer(dir_);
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

TEST_F(HostPrinterTest, StalledCommandReportsBusyAndTheJobEndWaitIsBounded) {
    setenv("PXR_LPT1", "|exec sleep 3", 1);
    auto printer = make_host_printer(dir_, HostPrinterTimeouts{200, 100});
    bool busy = false;
    auto start = Clock::now();
    for (int i = 0; i < 1000000 && !busy; ++i) {
        busy = (printer->status(0) & PRINTER_NOT_BUSY) == 0;
        if (!busy) {
            printer->put(0, 'z');
        }
    }
    EXPECT_TRUE(busy);
    printer->end_job();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST_F(HostPrinterTest, CommandThatExitsEarlyDoesNotEndTheProgram) {
    setenv("PXR_LPT1", "|true", 1);
    auto printer = make_host_printer(dir_, HostPrinterTimeouts{200, 1000});
    bool busy = false;
    for (int i = 0; i < 1000000 && !busy; ++i) {
        busy = (printer->status(0) & PRINTER_NOT_BUSY) == 0;
        if (!busy) {
            printer->put(0, 'z');
        }
    }
    EXPECT_TRUE(busy);  // bytes cannot go anywhere: the user is left to abandon the wait
    printer->end_job();
}

TEST_F(HostPrinterTest, UnopenableDestinationIsBusy) {
    setenv("PXR_LPT1", (dir_ + "/missing/dir/out.prn").c_str(), 1);
    auto printer = make_host_printer(dir_);
    EXPECT_EQ(printer->status(0) & PRINTER_NOT_BUSY, 0);
    printer->end_job();
}

}  // namespace
}  // namespace pxr
