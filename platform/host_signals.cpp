#include "platform/host_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/host_emergency.h"

namespace pxr {

namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int TERMINAL_SIGNALS[] = {SIGINT, SIGQUIT, SIGTSTP};
constexpr int NO_STOP = -1;
constexpr size_t ALTERNATE_STACK_BYTES = size_t{64} * 1024;

std::atomic<int> stop_status{NO_STOP};
bool ignored_from_start[NSIG] = {};  // nohup's SIGHUP, for one: left ignored
int wake_pipe[2] = {-1, -1};
struct sigaction previous_action[NSIG];
alignas(16) char alternate_stack[ALTERNATE_STACK_BYTES];

// A fault of the program itself happens again when the handler returns, now under the
// previous disposition; a signal sent by someone is sent again.
void die_as_before(int sig, const siginfo_t* info) {
    sigaction(sig, &previous_action[sig], nullptr);
    bool fault = sig != SIGABRT && info != nullptr && info->si_code > 0;
    if (!fault) {
        raise(sig);  // blocked until this handler returns
    }
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
    int saved_errno = errno;
    mark_process_ending();
    emergency_cleanup();
    die_as_before(sig, info);
    errno = saved_errno;
}

void on_stop_signal(int sig) {
    int saved_errno = errno;
    request_stop(128 + sig);
    errno = saved_errno;
}

void set_handler(int sig, void (*action)(int, siginfo_t*, void*), struct sigaction* previous) {
    struct sigaction sa {};
    sa.sa_sigaction = action;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, previous);
}

// A stack overflow leaves no stack for the handler: it runs on a stack of its own, unless
// one is already there (a sanitizer's).
void ensure_alternate_stack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return;
    }
    stack_t ours{};
    ours.ss_sp = alternate_stack;
    ours.ss_size = sizeof alternate_stack;
    sigaltstack(&ours, nullptr);
}

}  // namespace

void install_signal_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    ensure_alternate_stack();
    for (int sig : CRASH_SIGNALS) {
        set_handler(sig, on_ending_signal, &previous_action[sig]);
    }
    for (int sig : STOP_SIGNALS) {
        struct sigaction current {};
        sigaction(sig, nullptr, &current);
        ignored_from_start[sig] = current.sa_handler == SIG_IGN;
        if (!ignored_from_start[sig]) {
            set_handler(sig, on_ending_signal, &previous_action[sig]);
        }
    }
}

void catch_stop_signals() {
    for (int sig : STOP_SIGNALS) {
        if (ignored_from_start[sig]) {
            continue;
        }
        struct sigaction sa {};
        sa.sa_handler = on_stop_signal;
        sa.sa_flags = SA_RESTART;  // file transfers go on; the waits poll and see the stop
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

void request_stop(int exit_status) {
    int none = NO_STOP;
    stop_status.compare_exchange_strong(none, exit_status);
    if (wake_pipe[1] >= 0) {
        char byte = 's';
        ssize_t written = write(wake_pipe[1], &byte, 1);
        (void)written;  // a full pipe is already readable
    }
}

bool stop_pending() {
    return stop_status.load() != NO_STOP;
}

int stop_exit_status() {
    int status = stop_status.load();
    return status == NO_STOP ? 0 : status;
}

int stop_wake_fd() {
    return wake_pipe[0];
}

TerminalSignalsIgnored::TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 3; ++i) {
        sigaction(TERMINAL_SIGNALS[i], &ignore, &saved_[i]);
    }
}

TerminalSignalsIgnored::~TerminalSignalsIgnored() {
    for (int i = 0; i < 3; ++i) {
        sigaction(TERMINAL_SIGNALS[i], &saved_[i], nullptr);
    }
}

}  // namespace pxr
