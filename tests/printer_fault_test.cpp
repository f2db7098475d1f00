// Printer destinations that stop taking bytes: a full disk under a file destination. The
// port then reports busy (so the print job's wait, which Esc ends, takes over) instead of
// swallowing the bytes as printed, and ending the job neither hangs nor ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/host_printer.h"

namespace pxr {
namespace {

using Clock = std::chrono::steady_clock;

TEST(PrinterFault, FullDiskUnderAFileDestinationIsBusy) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this host";
    }
    setenv("PXR_LPT2", "/dev/full", 1);
    auto printer = make_host_printer(std::filesystem::temp_directory_path().string(),
                                     HostPrinterTimeouts{200, 100});
    auto start = Clock::now();
    bool busy = false;
    for (int i = 0; i < 10000000 && !busy; ++i) {
        busy = (printer->status(1) & PRINTER_NOT_BUSY) == 0;
        if (!busy) {
            printer->put(1, 'x');
        }
    }
    EXPECT_TRUE(busy) << "bytes to a full disk were taken as printed";
    printer->end_job();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    unsetenv("PXR_LPT2");
}

}  // namespace
}  // namespace pxr
