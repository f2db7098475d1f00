/*
 * Connects the program to its host process: environment, child programs, speaker, pauses, the
 * standard streams and ways to end. Ctrl-C reaches one process-wide break handler, either from the
 * SIGINT handler or through raise_break, and once break_stops is set the signal records a stop
 * instead. Pending stops cut pauses short and are reported by stop_requested. Messages and the
 * progress line share standard error, so progress_line_shown tells write_stderr when a line must
 * be erased first.
 */
#include "platform/host_system.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host_emergency.h"
#include "platform/host_signals.h"
#include "platform/host_spawn.h"

namespace pxr {

namespace {

std::function<bool()>& break_handler() {
    static std::function<bool()> handler;
    return handler;
}

constexpr uint16_t DEFAULT_COLUMNS = 80;

// Set once the program works without its screen: Ctrl-C is then a request to stop.
volatile sig_atomic_t break_stops = 0;
// True while a progress line stands on the terminal of standard error.
bool progress_line_shown = false;

// With break_stops set, SIGINT (2) asks for a stop with status 130, and errno is restored because
// the interrupted code may be about to read it. Otherwise a missing handler, or one returning
// false, restores the terminal and leaves through _exit, which runs no exit handlers.
void on_sigint(int sig) {
    if (break_stops != 0) {
        int saved_errno = errno;
        request_stop(128 + sig);
        errno = saved_errno;
        return;
    }
    // Before the terminal is in raw mode Ctrl-C arrives as a signal.
    if (!break_handler() || !break_handler()()) {
        emergency_cleanup();
        _exit(0);
    }
}

uint16_t error_terminal_columns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return DEFAULT_COLUMNS;
}

// The first `columns` characters of UTF-8 text (each character one column wide).
std::string first_columns(const std::string& text, size_t columns) {
    size_t at = 0;
    size_t characters = 0;
    while (at < text.size()) {
        bool continuation = (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
        // A character is counted at its first byte, so a cut never splits one: two columns of
        // "aéb" give "aé", which is three bytes.
        if (!continuation && characters++ == columns) {
            break;
        }
        ++at;
    }
    return text.substr(0, at);
}

void take_progress_line_away() {
    if (progress_line_shown) {
        std::fputs("\r\033[K", stderr);
        progress_line_shown = false;
    }
}

// The Linux console's speaker tone (KIOCSOUND), when standard output is a console.
bool console_tone(uint16_t hertz) {
    constexpr unsigned long KIOCSOUND_REQUEST = 0x4B2F;
    // The request takes a clock divisor, not a frequency: 440 Hz gives 2711. Zero is kept apart to
    // avoid dividing by it, and turns the tone off.
    unsigned long divisor = hertz == 0 ? 0 : 1193180ul / hertz;
    return ioctl(STDOUT_FILENO, KIOCSOUND_REQUEST, divisor) == 0;
}

}  // namespace

HostSystem::HostSystem() {
    signal(SIGINT, on_sigint);
}

bool HostSystem::get_env(const char* name, std::string* value) {
    const char* v = std::getenv(name);
    if (v == nullptr) {
        return false;
    }
    *value = v;
    return true;
}

// MemAvailable of /proc/meminfo (what the kernel can hand out without swapping), else the
// free pages.
uint64_t HostSystem::available_memory() {
    if (FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo) != nullptr) {
            // sscanf returns 1 on the line whose name matches and whose number was read, which
            // ends the loop.
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        }
        std::fclose(meminfo);
        if (found) {
            return static_cast<uint64_t>(kb) * 1024;
        }
    }
    long pages = sysconf(_SC_AVPHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, so an unknown value gives 0 instead of a huge unsigned
    // number.
    return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * page_size : 0;
}

bool HostSystem::run_program(const char* path, std::string* failure_reason) {
    ChildSetup setup;
    setup.directory = working_directory_ ? working_directory_() : std::string();
    const char* argv[] = {path, nullptr};
    // Lives until the method returns, so it also covers the wait for the child.
    TerminalSignalsIgnored for_the_child;
    int error = 0;
    pid_t pid = start_child(path, argv, setup, &error);
    if (pid < 0) {
        *failure_reason = std::strerror(error);
        return false;
    }
    // A signal can interrupt the wait, which is then taken up again. The child's exit status is
    // dropped: true means that it started, even if it then failed.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return true;
}

void HostSystem::sound(uint16_t hertz) {
    if (!console_tone(hertz)) {
        const char bell = '\a';
        if (write(STDOUT_FILENO, &bell, 1) < 0) {
            return;
        }
    }
}

void HostSystem::nosound() {
    console_tone(0);
}

// A pause ends early once a stop is pending.
void HostSystem::delay_ms(uint32_t ms) {
    if (wait_hook_) {
        wait_hook_();
    }
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || stop_pending()) {
            return;
        }
        // poll serves as a sleep that the stop descriptor can interrupt; with no descriptor it is
        // a plain timer. Its result is not needed, because the loop checks the deadline and the
        // stop again.
        pollfd wake{stop_wake_fd(), POLLIN, 0};
        poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(left.count()));
    }
}

void HostSystem::write_stdout(const char* bytes, size_t count) {
    std::fwrite(bytes, 1, count, stdout);
    std::fflush(stdout);
}

uint32_t HostSystem::process_id() {
    return static_cast<uint32_t>(getpid());
}

void HostSystem::write_stderr(const char* bytes, size_t count) {
    take_progress_line_away();
    std::fwrite(bytes, 1, count, stderr);
    std::fflush(stderr);
}

void HostSystem::set_break_handler(std::function<bool()> handler) {
    break_handler() = std::move(handler);
}

void HostSystem::catch_break_as_stop() {
    break_stops = 1;
}

bool HostSystem::standard_output_is_terminal() {
    return isatty(STDOUT_FILENO) != 0;
}

// The line is cut one column short of the width, so that the cursor stays on it.
void HostSystem::show_progress_line(const std::string& text) {
    if (isatty(STDERR_FILENO) == 0) {
        return;
    }
    if (text.empty()) {
        take_progress_line_away();
    } else {
        // One column less than 80 leaves 79 characters. The text is written over the old line, and
        // the erase after it removes what a longer one left behind.
        std::string shown = first_columns(text, error_terminal_columns() - 1u);
        std::fprintf(stderr, "\r%s\033[K", shown.c_str());
        progress_line_shown = true;
    }
    std::fflush(stderr);
}

void HostSystem::catch_stop_signals() {
    // The qualifier selects the free function; without it the method would call itself.
    pxr::catch_stop_signals();
    catching_stops_ = true;
}

bool HostSystem::stop_requested() {
    return stop_pending();
}

int HostSystem::stop_exit_status() {
    return pxr::stop_exit_status();
}

void HostSystem::request_quit() {
    // exit_program does not return, so the stop below is recorded just when stop signals are
    // caught.
    if (!catching_stops_) {
        exit_program(0);
    }
    request_stop(0);
}

void HostSystem::exit_program(int status) {
    std::fflush(stdout);
    std::exit(status);
}

void HostSystem::raise_break() {
    if (!break_handler() || !break_handler()()) {
        exit_program(0);
    }
}

}  // namespace pxr
