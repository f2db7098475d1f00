#include "platform/host_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pxr {

namespace {

// In the child, before exec: only async-signal-safe calls.
void reset_signals() {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        // SIGKILL, SIGSTOP and the C library's own two (32, 33) cannot be set: they fail.
        sigaction(sig, &default_action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void redirect(const ChildSetup& setup) {
    if (setup.input_fd >= 0) {
        if (setup.input_fd == STDIN_FILENO) {
            fcntl(STDIN_FILENO, F_SETFD, 0);
        } else {
            dup2(setup.input_fd, STDIN_FILENO);
        }
    }
    if (setup.discard_output) {
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
            if (null_fd > STDERR_FILENO) {
                close(null_fd);
            }
        }
    }
}

[[noreturn]] void run_child(const char* path, const char* const* argv, const ChildSetup& setup,
                            int report_fd) {
    reset_signals();
    if (setup.own_process_group) {
        setpgid(0, 0);
    }
    redirect(setup);
    if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) {
        // It then starts where we are.
    }
    execv(path, const_cast<char* const*>(argv));
    int exec_error = errno;
    ssize_t written = write(report_fd, &exec_error, sizeof exec_error);
    (void)written;
    _exit(127);
}

// The report pipe is closed on exec: nothing to read means the program is running.
int read_exec_error(int report_fd) {
    int exec_error = 0;
    ssize_t n = 0;
    do {
        n = read(report_fd, &exec_error, sizeof exec_error);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof exec_error) ? exec_error : 0;
}

}  // namespace

pid_t start_child(const char* path, const char* const* argv, const ChildSetup& setup, int* error) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    // No handler of ours may run in the child before its dispositions are reset.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        run_child(path, argv, setup, report[1]);
    }
    int fork_error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        *error = fork_error;
        return -1;
    }
    int exec_error = read_exec_error(report[0]);
    close(report[0]);
    if (exec_error != 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        *error = exec_error;
        return -1;
    }
    return pid;
}

}  // namespace pxr
