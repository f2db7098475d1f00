/*
 * Checks the extended memory back-end against an emulated driver, partly through its own table and
 * partly through the line store that selects it. Each test builds a StoreTestEnv first, since the
 * driver and the memory counters are reached through the platform. The allocating tests use
 * 576-byte lines and 720 of them, and compare free memory or line contents before and after.
 */
#include "pxr/store/xms_backend.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/real_memory.h"
#include "platform/xms.h"
#include "pxr/store/store_test_env.h"

namespace pxr {
namespace {

uint16_t free_xms_kb() {
    XmsRegs r;
    r.ax = 0x0800;
    platform().xms->call(r);
    return r.dx;
}

TEST(XmsBackEnd, NeedsADriverOfVersionTwoOrLater) {
    struct Case {
        uint32_t xms_kb;
        uint16_t version;
        int present;
    };
    // The last version accepted is 0x0200. 0x8000 covers the signed comparison, and the final case
    // has a good version but no extended memory.
    const Case cases[] = {{8192, 0x0300, 1}, {8192, 0x0200, 1}, {8192, 0x0150, 0},
                          {8192, 0xFFFF, 0}, {8192, 0x8000, 0}, {0, 0x0300, 0}};
    for (const Case& c : cases) {
        StoreTestEnv env({.xms_kb = c.xms_kb, .xms_version = c.version});
        EXPECT_EQ(xms_backend().is_present(), c.present) << std::hex << c.version;
    }
}

TEST(XmsBackEnd, BlockIsOneKilobyteMoreThanAsked) {
    StoreTestEnv env({.conventional_kb = 64}, MEM_EXTENDED);
    env.set_shape(576, 720);
    uint16_t before = free_xms_kb();
    ASSERT_EQ(line_store_allocate(), 1);
    ASSERT_STREQ(line_store.backend.name, "Extended");
    // 576 * 720 is 414720 bytes, exactly 405 KB; the store asks for 406 and the back-end adds one.
    EXPECT_EQ(before - free_xms_kb(), 407);
    line_store_release();
    EXPECT_EQ(free_xms_kb(), before);
}

TEST(XmsBackEnd, RefusedBlockHoldsNothing) {
    // 406 KB is one short of the 407 the block needs, so the driver refuses after the line buffer
    // has already been taken.
    StoreTestEnv env({.conventional_kb = 64, .xms_kb = 406}, MEM_EXTENDED);
    env.set_shape(576, 720);
    uint32_t conventional_before = far_free_bytes();
    EXPECT_EQ(line_store_allocate(), 0);
    EXPECT_EQ(far_free_bytes(), conventional_before);
    EXPECT_EQ(free_xms_kb(), 406);
    EXPECT_EQ(xms_backend().read_line(0), nullptr);
}

TEST(XmsBackEnd, ReadLineReusesOneBuffer) {
    StoreTestEnv env({.conventional_kb = 64}, MEM_EXTENDED);
    env.set_shape(576, 720);
    ASSERT_EQ(line_store_allocate(), 1);
    uint8_t* line = far_alloc(576);
    std::fill_n(line, 576, uint8_t{1});
    line_store_put(line, 3);
    std::fill_n(line, 576, uint8_t{2});
    line_store_put(line, 700);
    uint8_t* first = line_store_get(3);
    EXPECT_EQ(first[0], 1);
    uint8_t* second = line_store_get(700);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first[575], 2);
    // A line held outside the emulated memory is stored as well.
    std::vector<uint8_t> host_line(576, 9);
    line_store_put(host_line.data(), 5);
    EXPECT_EQ(line_store_get(5)[100], 9);
    EXPECT_EQ(line_store_get(719)[0], 0);   // never written
    EXPECT_EQ(line_store_get(720), first);  // inside the spare kilobyte
    // As a signed index this is -1, whose offset lies far beyond the block, so the move fails.
    EXPECT_EQ(line_store_get(0xFFFF), nullptr);
    far_free(line);
    line_store_release();
}

}  // namespace
}  // namespace pxr
