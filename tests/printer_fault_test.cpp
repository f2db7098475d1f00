// Printer destinations that stop taking bytes for good: a full disk under a file destination.
// The port then fails with the reason (so that the print job ends the run and says why)
// instead of swallowing the bytes as printed or waiting as if busy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/host_printer.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Sends bytes to LPT2 until the port refuses one; returns the bytes taken.
size_t send_until_refused(Printer& printer, size_t limit) {
    for (size_t i = 0; i < limit; ++i) {
        if ((printer.status(1) & PRINTER_NOT_BUSY) == 0) {
            return i;
        }
        printer.put(1, 'x');
    }
    return limit;
}

TEST(PrinterFault, FullDiskUnderAFileDestinationFails) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this host";
    }
    setenv("PXR_LPT2", "/dev/full", 1);
    auto printer = make_host_printer(fs::temp_directory_path().string());
    auto start = Clock::now();
    send_until_refused(*printer, 10000000);
    EXPECT_EQ(printer->status(1), PRINTER_IO_ERROR) << "bytes to a full disk were taken";
    EXPECT_EQ(printer->fault(1).kind, PRINTER_FAULT_FULL);
    printer->end_job();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    unsetenv("PXR_LPT2");
}

}  // namespace
}  // namespace pxr
