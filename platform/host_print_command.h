// The print command of a "|command" printer destination: /bin/sh runs it with the job on its
// standard input, in a process group of its own (the terminal's Ctrl-C is the program's, not
// the spooler's), with the default signal dispositions and no signal blocked; its output is
// discarded so that it cannot disturb the full-screen display. Its exit status tells whether
// the job went well. Used by the host printer, from the main thread only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pxr {

class PrintCommand {
  public:
    PrintCommand() = default;
    PrintCommand(const PrintCommand&) = delete;
    PrintCommand& operator=(const PrintCommand&) = delete;
    ~PrintCommand();

    // Starts the command; *fd becomes the write end of its input (non-blocking). Returns 0,
    // or the host error that kept it from starting.
    int start(const std::string& command, int* fd);
    // The command closed its input before the job ended: waits a moment for its exit status
    // and puts it into *fault.
    void collect_ended(PrinterFault* fault);
    // After its input was closed: waits up to wait_ms for the command to end. A command that
    // ended badly is recorded in *fault (PRINTER_FAULT_COMMAND_FAILED when *fault held
    // nothing); one still running is collected by a later call of reap_earlier_jobs.
    void finish(uint32_t wait_ms, PrinterFault* fault);
    // Collects the commands of earlier jobs that have ended since; the first that ended badly
    // is recorded in *fault when it holds nothing yet.
    void reap_earlier_jobs(PrinterFault* fault);

  private:
    struct Running {
        pid_t pid;
        std::string destination;
    };

    pid_t pid_ = -1;
    std::string destination_;
    std::vector<Running> earlier_;
};

}  // namespace pxr
