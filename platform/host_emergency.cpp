#include "platform/host_emergency.h"

#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace pxr {

namespace {

constexpr size_t LEAVE_BYTES_MAX = 256;
constexpr size_t TEMPORARY_SLOTS = 8;
constexpr size_t PATH_BYTES = 4096;
constexpr long CREATION_WAIT_NS = 2000000000L;

enum SlotState { SLOT_FREE, SLOT_WRITING, SLOT_READY };

struct TerminalRecord {
    int fd = -1;
    bool have_modes = false;
    struct termios modes {};
    char leave[LEAVE_BYTES_MAX] = {};
    size_t leave_count = 0;
};

struct TemporarySlot {
    // Passes from free through writing to ready. The handler uses ready slots only, so it never
    // sees a half-copied path.
    std::atomic<int> state{SLOT_FREE};
    char path[PATH_BYTES] = {};
};

TerminalRecord terminal_record;
std::atomic<bool> screen_active{false};
TemporarySlot temporary_slots[TEMPORARY_SLOTS];
std::mutex temporary_writers;
std::atomic<int> temporaries_being_made{0};
std::atomic<bool> process_ending{false};

void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n <= 0) {
            return;  // the terminal has gone or takes nothing: nothing more to do
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

long elapsed_ns(const timespec& since) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000000000L + (now.tv_nsec - since.tv_nsec);
}

// Lets a temporary file that another thread is making be made and remembered first.
void wait_for_temporaries_being_made() {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (temporaries_being_made.load() != 0 && elapsed_ns(start) < CREATION_WAIT_NS) {
    }
}

}  // namespace

void remember_terminal(int fd, const char* leave_bytes, size_t count) {
    TerminalRecord& t = terminal_record;
    t.fd = fd;
    t.have_modes = tcgetattr(fd, &t.modes) == 0;
    // A sequence that does not fit is dropped whole, since a truncated escape sequence could
    // garble the terminal.
    t.leave_count = count < LEAVE_BYTES_MAX ? count : 0;
    std::memcpy(t.leave, leave_bytes, t.leave_count);
}

void set_screen_active(bool active) {
    screen_active.store(active);
}

void remember_temporary_file(const char* host_path) {
    size_t length = std::strlen(host_path);
    if (length >= PATH_BYTES) {
        return;
    }
    // Serialises the writers among themselves. The handler must not take this lock, as it may have
    // interrupted the thread that holds it.
    std::lock_guard<std::mutex> lock(temporary_writers);
    for (const TemporarySlot& slot : temporary_slots) {
        if (slot.state.load() == SLOT_READY && std::strcmp(slot.path, host_path) == 0) {
            return;  // a fixed name used again
        }
    }
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.state.load() == SLOT_FREE) {
            slot.state.store(SLOT_WRITING);
            std::memcpy(slot.path, host_path, length + 1);
            slot.state.store(SLOT_READY);
            return;
        }
    }
}

void forget_temporary_file(const char* host_path) {
    std::lock_guard<std::mutex> lock(temporary_writers);
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.state.load() == SLOT_READY && std::strcmp(slot.path, host_path) == 0) {
            slot.state.store(SLOT_FREE);
        }
    }
}

bool begin_temporary_file() {
    temporaries_being_made.fetch_add(1);
    if (process_ending.load()) {
        temporaries_being_made.fetch_sub(1);
        return false;
    }
    return true;
}

void end_temporary_file() {
    temporaries_being_made.fetch_sub(1);
}

void mark_process_ending() {
    process_ending.store(true);
}

void emergency_cleanup() {
    wait_for_temporaries_being_made();
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.state.load() == SLOT_READY) {
            unlink(slot.path);
            slot.state.store(SLOT_FREE);
        }
    }
    const TerminalRecord& t = terminal_record;
    if (!screen_active.exchange(false) || t.fd < 0) {
        return;
    }
    write_all(t.fd, t.leave, t.leave_count);
    if (t.have_modes) {
        tcsetattr(t.fd, TCSANOW, &t.modes);
    }
}

}  // namespace pxr
