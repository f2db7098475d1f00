// Signals on the host. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) restores the terminal
// and removes the temporary files before the process dies as it would have. SIGTERM, SIGHUP
// and SIGQUIT do the same until catch_stop_signals(); from then on they record a stop request
// (the first one counts) and wake whoever waits on stop_wake_fd(). A stop signal that was
// ignored when the program started (nohup) stays ignored.
//
// All of this is for the main thread; the handlers themselves make only async-signal-safe
// calls.
#pragma once

#include <signal.h>

namespace pxr {

void install_signal_handlers();
void catch_stop_signals();

// Records a stop with the status to end with (also the user's quit, status 0). Safe in a
// signal handler.
void request_stop(int exit_status);
bool stop_pending();
int stop_exit_status();

// Readable once a stop is pending (-1 before install_signal_handlers).
int stop_wake_fd();

// While a program runs in the foreground, the signals typed at the terminal (Ctrl-C, Ctrl-\,
// Ctrl-Z) are for it, not for us: they are ignored for the lifetime of this object.
class TerminalSignalsIgnored {
  public:
    TerminalSignalsIgnored();
    ~TerminalSignalsIgnored();
    TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
    TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

  private:
    struct sigaction saved_[3] = {};
};

}  // namespace pxr
