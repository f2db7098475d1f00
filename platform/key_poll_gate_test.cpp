#include "platform/key_poll_gate.h"

#include <gtest/gtest.h>

namespace pxr {
namespace {

using std::chrono::microseconds;

TEST(KeyPollGate, AsksAtMostOncePerIntervalAndAtOnceAfterAKey) {
    struct Step {
        int at_us;        // time of the question
        bool key_before;  // a key was read just before it
        bool asks;
    };
    const Step steps[] = {
        {0, false, true},      // the first question goes through
        {10, false, false},    // lines follow each other within the interval
        {1999, false, false},  //
        {2000, false, true},   // one interval after the last question
        {2500, false, false},  //
        {2600, true, true},    // a key was read: the next one may follow at once
        {2601, false, false},  //
        {9000, false, true},   // a long pause: asked at once
    };
    KeyPollGate gate;
    KeyPollGate::Clock::time_point start{};
    for (const Step& s : steps) {
        if (s.key_before) {
            gate.open();
        }
        EXPECT_EQ(gate.due(start + microseconds(s.at_us)), s.asks) << "at " << s.at_us << " us";
    }
}

}  // namespace
}  // namespace pxr
