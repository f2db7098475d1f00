// The printer port over the test printer: a port that fails drops the rest of the job and
// says why, the next job starts afresh, and a flush waits like a byte does.
#include "pxr/print/printer_port.h"

#include <gtest/gtest.h>

#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_failure.h"

namespace pxr {
namespace {

using testing_support::PrintBench;

TEST(PrinterFailureText, NamesThePortWhatWentWrongAndTheDestination) {
    struct Case {
        uint16_t port;
        PrinterFault fault;
        std::string text;
    };
    const Case cases[] = {
        {0,
         {PRINTER_FAULT_OPEN, "/dev/usb/lp9", "No such file or directory", -1, 0},
         "Printer LPT1 can't be opened (No such file or directory): /dev/usb/lp9"},
        {1,
         {PRINTER_FAULT_OPEN, "|lp", "Cannot allocate memory", -1, 0},
         "Printer LPT2 command can't start (Cannot allocate memory): lp"},
        {2,
         {PRINTER_FAULT_NO_READER, "/tmp/spool.fifo", "", -1, 0},
         "Printer LPT3 has no reader: /tmp/spool.fifo"},
        {0,
         {PRINTER_FAULT_COMMAND_ENDED, "|head -c 5000", "", 0, 0},
         "Printer LPT1 command ended early (status 0): head -c 5000"},
        {0,
         {PRINTER_FAULT_COMMAND_ENDED, "|exec 0<&-; sleep 9", "", -1, 0},
         "Printer LPT1 command ended early: exec 0<&-; sleep 9"},
        {0,
         {PRINTER_FAULT_WRITE, "/dev/lp0", "Input/output error", -1, 0},
         "Printer LPT1 write error (Input/output error): /dev/lp0"},
        {0,
         {PRINTER_FAULT_FULL, "/mnt/small/out.ps", "No space left on device", -1, 0},
         "Printer LPT1 out of room (No space left on device): /mnt/small/out.ps"},
        {0,
         {PRINTER_FAULT_FULL, "/mnt/out.ps", "No space left on device", -1, 0, true},
         "Printer LPT1 out of room (No space left on device), run not kept: /mnt/out.ps"},
        {0,
         {PRINTER_FAULT_COMMAND_FAILED, "|lp -d x", "", -1, 9},
         "Printer LPT1 command failed (signal 9): lp -d x"},
        // A long destination is cut at its front, so that the row shows its end.
        {0,
         {PRINTER_FAULT_FULL, "/srv/" + std::string(60, 'd') + "/out.ps", "File too large"},
         "Printer LPT1 out of room (File too large): ..." + std::string(26, 'd') + "/out.ps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe_printer_fault(c.port, c.fault), c.text);
    }
}

TEST(PrinterPortTest, AFailedPortDropsTheRestOfTheJobAndTheNextJobStartsAfresh) {
    PrintBench bench;
    PrinterPort& port = bench.run.port;
    bench.tp.printer.fail_after(4, {PRINTER_FAULT_FULL, "/mnt/out.ps", "File too large", -1, 0});
    printer_put_string(port, "0123456789");
    EXPECT_EQ(bench.printed(), "0123");
    EXPECT_TRUE(port.failed && port.given_up && port.aborted);
    EXPECT_FALSE(printer_flush(port));
    EXPECT_EQ(printer_failure_text(port), "Printer LPT1 out of room (File too large): /mnt/out.ps");
    EXPECT_FALSE(printer_end_job(port));
    EXPECT_FALSE(port.failed || port.given_up || port.aborted);

    printer_put_string(port, "next");
    EXPECT_EQ(bench.printed(), "0123next");
    EXPECT_EQ(port.job_bytes, 4u);
    EXPECT_TRUE(printer_end_job(port));
}

TEST(PrinterPortTest, AFlushWaitsForABusyPrinterAndEscAbandonsIt) {
    PrintBench bench;
    PrinterPort& port = bench.run.port;
    printer_put_string(port, "page");
    bench.tp.printer.set_busy(true);
    bench.tp.keyboard.push_key(0x1B);
    EXPECT_TRUE(printer_flush(port));  // busy is not failed
    EXPECT_TRUE(port.aborted);
    EXPECT_TRUE(port.given_up);  // a printer that takes nothing is not waited for
    EXPECT_LE(bench.tp.system.slept_ms, 100u);
    EXPECT_GT(bench.tp.printer.flushes().size(), 1u);
    bench.tp.printer.set_busy(false);
    EXPECT_TRUE(printer_end_job(port));
    EXPECT_EQ(bench.tp.printer.discards(), 1);  // what it held back is not waited for again
}

// After one Esc (or a stop signal, which reads as Esc at every poll) the bytes still go out
// while the printer takes them, however slowly; a printer that takes nothing for a few polls
// is given up within a tenth of a second of waiting.
TEST(PrinterPortTest, AfterEscASlowPrinterTakesTheRestAndAStalledOneIsGivenUpAtOnce) {
    struct Case {
        const char* name;
        bool stop_signal;
        uint32_t busy_polls_per_byte;  // 0: stalled for good
        bool given_up;
    };
    const Case cases[] = {
        {"slow printer, Esc", false, 5, false},
        {"slow printer, stop signal", true, 5, false},
        {"stalled printer, Esc", false, 0, true},
        {"stalled printer, stop signal", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintBench bench;
        PrinterPort& port = bench.run.port;
        if (c.busy_polls_per_byte == 0) {
            bench.tp.printer.set_busy(true);
        }
        bench.tp.printer.set_busy_polls_per_byte(c.busy_polls_per_byte);
        bench.tp.printer.put(0, '>');  // the port is busy from the first byte on
        if (c.stop_signal) {
            bench.tp.system.stop_status = 128 + 15;
        } else {
            bench.tp.keyboard.push_key(0x1B);
        }
        printer_put_string(port, "0123456789");
        EXPECT_TRUE(port.aborted);
        EXPECT_EQ(port.given_up, c.given_up);
        EXPECT_EQ(bench.printed(), c.given_up ? ">" : ">0123456789");
        if (c.given_up) {
            EXPECT_LE(bench.tp.system.slept_ms, 100u);
        }
        bench.tp.system.stop_status = -1;
        bench.tp.printer.set_busy(false);
        printer_end_job(port);
    }
}

}  // namespace
}  // namespace pxr
