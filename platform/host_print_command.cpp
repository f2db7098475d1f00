/*
 * Runs a print command as a child process fed through a pipe and reports how it ended. start()
 * hands the write end to the caller, who closes it to signal the end of the job and then calls
 * finish(). A command that outlasts its wait moves to earlier_, where reap_earlier_jobs() picks it
 * up later. A positive pid_ means the current command has not been collected yet.
 */
#include "platform/host_print_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace pxr {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t ENDED_WAIT_MS = 200;
constexpr auto REAP_POLL = std::chrono::milliseconds(5);

// Waits up to wait_ms for pid to end; true (with its wait status) once it has. A child that
// someone else collected counts as ended well.
bool wait_for(pid_t pid, uint32_t wait_ms, int* status) {
    auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        // WNOHANG gives 0 while the child still runs, which leads on to the deadline test.
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid) {
            return true;
        }
        if (done < 0 && errno != EINTR) {
            *status = 0;
            return true;
        }
        // Tested after waitpid(), so a wait of 0 still makes one attempt; reap_earlier_jobs()
        // relies on that.
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(REAP_POLL);
    }
}

// Puts how the command ended into the fault record; a command that ended well adds nothing
// to a record that holds no failure.
void note_end(int status, const std::string& destination, PrinterFault* fault) {
    bool ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (fault->kind == PRINTER_FAULT_NONE) {
        if (ended_well) {
            return;
        }
        fault->kind = PRINTER_FAULT_COMMAND_FAILED;
        fault->destination = destination;
    }
    // Only the first ending is kept. A record that already holds another failure keeps its kind
    // and destination but still gains the exit status, even 0.
    if (fault->exit_status < 0 && fault->signal == 0) {
        if (WIFEXITED(status)) {
            fault->exit_status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            fault->signal = WTERMSIG(status);
        }
    }
}

// The child starts with every signal at its default and none blocked, in its own group.
bool set_child_attributes(posix_spawnattr_t* attributes) {
    sigset_t defaults;
    // Ignored signals would stay ignored across exec, so all are reset; SIGKILL and SIGSTOP are
    // left out because their handling cannot be changed.
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    return posix_spawnattr_setsigdefault(attributes, &defaults) == 0 &&
           posix_spawnattr_setsigmask(attributes, &unblocked) == 0 &&
           posix_spawnattr_setpgroup(attributes, 0) == 0 &&
           posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETPGROUP) == 0;
}

}  // namespace

PrintCommand::~PrintCommand() {
    // WNOHANG keeps the destructor from hanging on a command that is still printing.
    if (pid_ > 0) {
        waitpid(pid_, nullptr, WNOHANG);
    }
    for (const Running& r : earlier_) {
        waitpid(r.pid, nullptr, WNOHANG);
    }
}

int PrintCommand::start(const std::string& command, int* fd) {
    int pipe_fds[2];
    // Close-on-exec keeps the write end out of the child; otherwise the command would hold its own
    // input open and never see its end. The dup2 onto descriptor 0 gives a copy without that flag.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return errno;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    int rc = set_child_attributes(&attributes) ? 0 : EINVAL;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (rc == 0) {
        rc = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its read end, or writing after the command has gone would not fail with
    // EPIPE.
    close(pipe_fds[0]);
    if (rc != 0) {
        close(pipe_fds[1]);
        return rc;
    }
    // Only the write end is made non-blocking; the command reads its input as an ordinary blocking
    // pipe.
    fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
    *fd = pipe_fds[1];
    // Overwrites the previous process id, so the earlier command must have been through finish()
    // or collect_ended() first.
    pid_ = pid;
    destination_ = "|" + command;
    return 0;
}

void PrintCommand::collect_ended(PrinterFault* fault) {
    int status = 0;
    // When the wait runs out, pid_ is kept, so a later finish() can still collect the command.
    if (pid_ > 0 && wait_for(pid_, ENDED_WAIT_MS, &status)) {
        pid_ = -1;
        note_end(status, destination_, fault);
    }
}

void PrintCommand::finish(uint32_t wait_ms, PrinterFault* fault) {
    if (pid_ <= 0) {
        return;
    }
    int status = 0;
    if (wait_for(pid_, wait_ms, &status)) {
        note_end(status, destination_, fault);
    } else {
        // The destination is stored with the process id because the next start() replaces
        // destination_.
        earlier_.push_back({pid_, destination_});
    }
    pid_ = -1;
}

void PrintCommand::reap_earlier_jobs(PrinterFault* fault) {
    std::vector<Running> running;
    for (const Running& r : earlier_) {
        int status = 0;
        // A wait of 0 only polls, so jobs still running do not delay the caller. They are kept in
        // order, oldest first.
        if (wait_for(r.pid, 0, &status)) {
            note_end(status, r.destination, fault);
        } else {
            running.push_back(r);
        }
    }
    earlier_ = running;
}

}  // namespace pxr
