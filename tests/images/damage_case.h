// One damaged file and what its decoder must answer: the header refused already, or read
// with the given result; either way without harm (the sanitizer build checks every access).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr::testing_images {

struct DamageCase {
    const char* name;
    const char* module;
    std::vector<uint8_t> file;
    bool query_fails;      // the header is refused already
    uint16_t read_result;  // otherwise read_image's result
};

inline void expect_refused_without_harm(const DamageCase& c) {
    TestPlatform tp;
    write_bytes(tp.host_path("DAMAGED.IMG"), c.file);
    Decoded d = decode_with(c.module, "DAMAGED.IMG");
    if (c.query_fails) {
        EXPECT_NE(d.query_result, 0);
        return;
    }
    ASSERT_EQ(d.query_result, 0);
    EXPECT_EQ(d.read_result, c.read_result);
}

}  // namespace pxr::testing_images
