// Crash injection: a DosFiles decorator that kills its own process at the Nth step that can
// change a file (create, open, write, seek, close, commit, delete, rename, the start and the
// end of a whole-file update), and a runner that performs a body in a child process so that
// the caller survives the crash and can look at what is left on the disk. A write chosen as the
// crash step lets half of its bytes through first, as a write torn by a power cut would.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/testing/faulty_files.h"

namespace pxr {

class CrashingFiles : public FaultyFiles {
  public:
    // crash_step 0 never crashes (a run that only counts the steps).
    CrashingFiles(DosFiles& inner, uint32_t crash_step) : FaultyFiles(inner), crash_(crash_step) {}

    uint32_t steps() const { return steps_; }

    uint16_t create_file(const char* path) override;
    uint16_t create_file_no_follow(const char* path) override;
    uint16_t open_file(const char* path, uint8_t mode) override;
    uint16_t close_file(uint16_t handle) override;
    uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count) override;
    uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) override;
    DosStatus delete_file(const char* path) override;
    DosStatus rename_file(const char* old_path, const char* new_path) override;
    uint16_t open_replacement(const char* path) override;
    ReplaceResult finish_replacement(uint16_t handle, bool keep) override;
    DosStatus commit_file(uint16_t handle) override;

  private:
    // Counts the step; ends the process when it is the chosen one.
    void step();

    uint32_t crash_;
    uint32_t steps_ = 0;
};

// Ends the calling process at once, as kill -9 does: no destructor, no buffer flushed.
[[noreturn]] void kill_this_process();

enum class ChildEnd { finished, killed, other };

// Runs body in a forked child and waits for it.
ChildEnd run_in_child(const std::function<void()>& body);

}  // namespace pxr
