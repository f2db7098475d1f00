/*
 * Makes a chosen file call the last thing a process does. The overrides count themselves through
 * step() before they pass the call on to FaultyFiles, so a crash at step N finds the calls before
 * it done and the Nth not begun, save for a torn write. Calls without an override here, such as
 * read_file(), are not counted. run_in_child() keeps the crash away from the caller and reports
 * how the child ended.
 */
#include "platform/testing/crash_files.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pxr {

void kill_this_process() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(99);  // not reached
}

ChildEnd run_in_child(const std::function<void()>& body) {
    pid_t child = ::fork();
    if (child < 0) {
        return ChildEnd::other;
    }
    if (child == 0) {
        // _exit() skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    // Death by another signal, such as an abort, counts as other.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return ChildEnd::killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::finished : ChildEnd::other;
}

void CrashingFiles::step() {
    if (++steps_ == crash_) {
        kill_this_process();
    }
}

uint16_t CrashingFiles::create_file(const char* path) {
    step();
    return FaultyFiles::create_file(path);
}

uint16_t CrashingFiles::create_file_no_follow(const char* path) {
    step();
    return FaultyFiles::create_file_no_follow(path);
}

uint16_t CrashingFiles::open_file(const char* path, uint8_t mode) {
    step();
    return FaultyFiles::open_file(path, mode);
}

uint16_t CrashingFiles::close_file(uint16_t handle) {
    step();
    return FaultyFiles::close_file(handle);
}

uint16_t CrashingFiles::write_file(uint16_t handle, const void* buffer, uint16_t count) {
    // step() has not counted this write yet, hence the + 1. A 9-byte write passes on 4 bytes
    // before the process dies, a 1-byte write none.
    if (steps_ + 1 == crash_ && count > 1) {
        FaultyFiles::write_file(handle, buffer, static_cast<uint16_t>(count / 2));
    }
    step();
    return FaultyFiles::write_file(handle, buffer, count);
}

uint32_t CrashingFiles::seek_file(uint16_t handle, int32_t offset, uint8_t method) {
    step();
    return FaultyFiles::seek_file(handle, offset, method);
}

DosStatus CrashingFiles::delete_file(const char* path) {
    step();
    return FaultyFiles::delete_file(path);
}

DosStatus CrashingFiles::rename_file(const char* old_path, const char* new_path) {
    step();
    return FaultyFiles::rename_file(old_path, new_path);
}

uint16_t CrashingFiles::open_replacement(const char* path) {
    step();
    return FaultyFiles::open_replacement(path);
}

ReplaceResult CrashingFiles::finish_replacement(uint16_t handle, bool keep) {
    step();
    return FaultyFiles::finish_replacement(handle, keep);
}

DosStatus CrashingFiles::commit_file(uint16_t handle) {
    step();
    return FaultyFiles::commit_file(handle);
}

}  // namespace pxr
