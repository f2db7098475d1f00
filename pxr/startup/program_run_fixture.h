// Test helpers for running PXR's entry point in the test process: the program-wide state made
// as at start, pxr_main's exit status, and keys queued for the selector.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "pxr/services/program_exit.h"
#include "pxr/services/startup_fixture.h"
#include "pxr/startup/driver.h"

namespace pxr::testing {

// The exit status of pxr_main with these arguments after the program's name (-1 when it
// returned instead of ending the program).
inline int run_pxr_main(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>("PXR")};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    try {
        pxr_main(static_cast<int>(argv.size()), argv.data());
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return -1;
}

// Keys for the file selector, which flushes waiting keys before each scan: this keyboard never
// reports a key as waiting, and ends the program with status 99 when the queue runs out.
class QueuedKeys : public Keyboard {
  public:
    bool key_waiting() override { return false; }
    uint8_t read_key_byte() override {
        if (bytes.empty()) {
            throw ProgramExit{99};
        }
        uint8_t b = bytes.front();
        bytes.pop_front();
        return b;
    }
    void push(uint16_t key) {
        if ((key & 0xFF) == 0) {
            bytes.push_back(0);
            bytes.push_back(static_cast<uint8_t>(key >> 8));
        } else {
            bytes.push_back(static_cast<uint8_t>(key));
        }
    }
    std::deque<uint8_t> bytes;
};

}  // namespace pxr::testing
