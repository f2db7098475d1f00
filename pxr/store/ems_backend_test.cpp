/*
 * Checks the expanded memory back-end in two layers: first the pure placement of lines in pages,
 * then the calls to a simulated manager. Page counts read straight from that manager before,
 * during and after an allocation show what is held, and the last test goes through the line store
 * to show that all lines share one frame.
 */
#include "pxr/store/ems_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ems.h"
#include "platform/real_memory.h"
#include "pxr/store/store_test_env.h"

namespace pxr {
namespace {

struct Entry {
    uint16_t offset;
    uint16_t page;
};

// Puts the words together from single bytes, which also checks that the map is little-endian on a
// host of either byte order.
std::vector<Entry> lay_out(uint16_t line_bytes, uint16_t line_count, uint16_t* pages) {
    std::vector<uint8_t> map(static_cast<size_t>(line_count) * 4);
    *pages = ems_lay_out_lines(map.data(), line_bytes, line_count);
    std::vector<Entry> entries;
    for (size_t i = 0; i < line_count; ++i) {
        entries.push_back({static_cast<uint16_t>(map[i * 4] | (map[i * 4 + 1] << 8)),
                           static_cast<uint16_t>(map[i * 4 + 2] | (map[i * 4 + 3] << 8))});
    }
    return entries;
}

TEST(EmsLayout, SmallCasesPlaceLinesWithinPages) {
    struct Case {
        uint16_t line_bytes, line_count;
        std::vector<uint16_t> offsets, pages_of_lines;
        uint16_t pages;
    };
    const Case cases[] = {
        // The last line fills page 1 exactly, so the walk ends on page 2: one page too many.
        {8192, 4, {0, 8192, 0, 8192}, {0, 0, 1, 1}, 3},
        {5000, 4, {0, 5000, 10000, 0}, {0, 0, 0, 1}, 2},
        {16384, 3, {0, 0, 0}, {0, 1, 2}, 4},
        {100, 1, {0}, {0}, 1},
    };
    for (const Case& c : cases) {
        uint16_t pages = 0;
        std::vector<Entry> entries = lay_out(c.line_bytes, c.line_count, &pages);
        EXPECT_EQ(pages, c.pages) << c.line_bytes;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].offset, c.offsets[i]) << c.line_bytes << " line " << i;
            EXPECT_EQ(entries[i].page, c.pages_of_lines[i]) << c.line_bytes << " line " << i;
        }
    }
}

TEST(EmsLayout, ImageShapesTakeTheirPagesFromTheManager) {
    struct Case {
        uint16_t line_bytes, line_count, per_page, pages;
    };
    // Each shape leaves a tail at the end of a page: 28 lines of 576 bytes take 16128 of 16384, so
    // 720 lines need 26 pages. Likewise 25 lines of 640 take 16000, and 480 lines need 20.
    const Case cases[] = {
        {576, 720, 28, 26}, {640, 480, 25, 20}, {72, 720, 227, 4}, {80, 480, 204, 3}};
    for (const Case& c : cases) {
        uint16_t pages = 0;
        std::vector<Entry> entries = lay_out(c.line_bytes, c.line_count, &pages);
        EXPECT_EQ(pages, c.pages) << c.line_bytes;
        // The last line that fits must be on page 0 and the one after it at the start of page 1,
        // which pins the exact step between pages.
        EXPECT_EQ(entries[c.per_page - 1].page, 0) << c.line_bytes;
        EXPECT_EQ(entries[c.per_page].page, 1) << c.line_bytes;
        EXPECT_EQ(entries[c.per_page].offset, 0) << c.line_bytes;

        StoreTestEnv env;
        const StoreBackEnd& b = ems_backend();
        ASSERT_TRUE(b.is_present() && b.prepare());
        // Function 42h reports the free pages in BX and the total in DX, so the drop in BX is what
        // the allocation took.
        EmsRegs before;
        before.ah = 0x42;
        platform().ems->int67(before);
        ASSERT_EQ(b.allocate(0, c.line_bytes, c.line_count), 1);
        EmsRegs during;
        during.ah = 0x42;
        platform().ems->int67(during);
        EXPECT_EQ(before.bx - during.bx, c.pages) << c.line_bytes;
        b.release();
        EmsRegs after;
        after.ah = 0x42;
        platform().ems->int67(after);
        EXPECT_EQ(after.bx, before.bx);
    }
}

TEST(EmsBackEnd, PresentOnlyWithTheManagerDevice) {
    struct Case {
        uint32_t ems_kb;
        bool disk_file_named_like_the_device;
        int present;
    };
    // The third case has no manager but a disk file of the same name, which opens and must still
    // count as absent.
    const Case cases[] = {{8192, false, 1}, {0, false, 0}, {0, true, 0}};
    for (const Case& c : cases) {
        StoreTestEnv env({.ems_kb = c.ems_kb});
        if (c.disk_file_named_like_the_device) {
            env.files.files["EMMXXXX0"].bytes = "not a manager";
        }
        EXPECT_EQ(ems_backend().is_present(), c.present) << c.ems_kb;
        // The probe opens the device to look at it and must close it again in all three cases.
        EXPECT_EQ(env.files.open_handles(), 0u);
    }
}

TEST(EmsBackEnd, FailedAllocationHoldsNothing) {
    struct Case {
        uint32_t ems_kb;
        uint16_t line_bytes, line_count;
    };
    // The first case gets as far as the layout and has to give its line map back; the other two
    // are refused before anything is allocated. 400 KB make 25 pages of 16 KB.
    const Case cases[] = {
        {400, 576, 720},   // 25 pages where 26 are needed
        {8192, 16386, 2},  // a line longer than a page
        {8192, 2, 16384},  // a line map larger than 64 KB
    };
    for (const Case& c : cases) {
        StoreTestEnv env({.ems_kb = c.ems_kb});
        const StoreBackEnd& b = ems_backend();
        ASSERT_TRUE(b.is_present() && b.prepare());
        uint32_t free_before = far_free_bytes();
        EXPECT_EQ(b.allocate(0, c.line_bytes, c.line_count), 0) << c.line_bytes;
        EXPECT_EQ(far_free_bytes(), free_before);
        EmsRegs count;
        count.ah = 0x42;
        platform().ems->int67(count);
        // Free pages equal to total pages means that the manager has none reserved.
        EXPECT_EQ(count.bx, count.dx);
        // Reading after a failure gives null because the line count has stayed 0.
        EXPECT_EQ(b.read_line(0), nullptr);
    }
}

TEST(EmsBackEnd, LinesLiveInTheFrameUntilTheNextMapping) {
    // The image takes 414720 bytes, far more than 64 KB of conventional memory, so the store has
    // to turn to the back-end.
    StoreTestEnv env({.conventional_kb = 64}, MEM_EXPANDED);
    env.set_shape(576, 720);
    ASSERT_EQ(line_store_allocate(), 1);
    ASSERT_STREQ(line_store.backend.name, "Expanded");
    std::vector<uint8_t> a(576, 0xAA), b(576, 0xBB), c(576, 0xCC);
    line_store_put(a.data(), 0);
    line_store_put(c.data(), 28);  // first line of the second page
    line_store_put(b.data(), 29);
    uint8_t* first = line_store_get(0);
    EXPECT_EQ(first, far_pointer(EMS_FRAME_SEGMENT, 0));
    EXPECT_EQ(first[0], 0xAA);
    uint8_t* second = line_store_get(29);
    EXPECT_EQ(second, far_pointer(EMS_FRAME_SEGMENT, 576));
    EXPECT_EQ(second[575], 0xBB);
    EXPECT_EQ(first[0], 0xCC);  // the frame now shows the second page
    EXPECT_EQ(line_store_get(0)[0], 0xAA);
    // The valid indexes are 0 to 719, so 720 is the first one refused.
    EXPECT_EQ(line_store_get(720), nullptr);
    line_store_release();
}

}  // namespace
}  // namespace pxr
