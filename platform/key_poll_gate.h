// How often the terminal is asked whether a key is waiting. Asking is a system call, and the
// programs ask at every decoded, dithered and printed line, thousands of times a second; the
// gate lets a question through at most once per INTERVAL (reading the monotonic clock costs
// far less), so that a key is still seen within a line's time to the eye. After a key has been
// read the next question goes through at once, so that keys typed together are all seen.
//
// Plain state without a clock of its own: the caller passes the time (a test chooses it).
// Used by one thread, the one that reads the keyboard.
#pragma once

#include <chrono>

namespace pxr {

class KeyPollGate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration INTERVAL = std::chrono::milliseconds(2);

    // True when the terminal is to be asked now; the interval then starts again from `now`.
    bool due(Clock::time_point now) {
        if (!open_ && now - last_asked_ < INTERVAL) {
            return false;
        }
        open_ = false;
        last_asked_ = now;
        return true;
    }

    // The next question goes through whenever it comes (a key was read).
    void open() { open_ = true; }

  private:
    Clock::time_point last_asked_{};
    bool open_ = true;
};

}  // namespace pxr
