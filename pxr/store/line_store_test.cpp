/*
 * Checks where the line store puts an image, when it falls back to the temporary file, and how it
 * treats line indexes at and beyond the edges. A StoreTestEnv sets memory sizes and configuration
 * and resets the global line_store, so a test sets the shape and installs the spy table after
 * building it. Some tests use the spy to see what the front end asks for; others run the real
 * back-ends over emulated memory and an in-memory file layer.
 */
#include "pxr/store/line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

#include "platform/real_memory.h"
#include "pxr/services/config.h"
#include "pxr/store/store_test_env.h"

namespace pxr {
namespace {

// A back-end that records what the front end asks of it.
struct Spy {
    // The first three fields are the answers the spy gives, in the order that aggregate
    // initialisation such as Spy{1, 0, 0} relies on; the rest record calls.
    int present = 1;
    int ready = 1;
    int allocates = 1;
    int allocate_calls = 0;
    uint16_t kilobytes = 0;
    int releases = 0;
};
// Global because the table holds plain function pointers: its lambdas can capture nothing and must
// reach their state here.
Spy spy;

// Fills every function pointer, so line_store_allocate finds the table complete and does not
// replace it with a configured back-end.
StoreBackEnd spy_backend() {
    return StoreBackEnd{[] { return spy.present; },
                        [] { return spy.ready; },
                        [](uint16_t kb, uint16_t, uint16_t) {
                            ++spy.allocate_calls;
                            spy.kilobytes = kb;
                            return spy.allocates;
                        },
                        [] { ++spy.releases; },
                        [](uint16_t) -> uint8_t* { return nullptr; },
                        [](const uint8_t*, uint16_t) { return 1; },
                        "Spy"};
}

struct Shape {
    uint16_t line_bytes;
    uint16_t line_count;
    uint16_t kilobytes;
};

TEST(LineStoreAllocate, PassesImageKilobytesPlusOneToTheBackEnd) {
    // The third number is the image size divided by 1024, plus one. 576 x 720 is exactly 405 KB
    // and still asks for 406; 80 x 480 is 37.5 KB and asks for 38.
    const Shape shapes[] = {{576, 720, 406}, {640, 480, 301}, {72, 720, 51}, {80, 480, 38}};
    for (const Shape& s : shapes) {
        // 16 KB is less than the 48 KB margin alone, so none of the shapes can stay in
        // conventional memory.
        StoreTestEnv env({.conventional_kb = 16});
        env.set_shape(s.line_bytes, s.line_count);
        spy = Spy{};
        line_store.backend = spy_backend();
        EXPECT_EQ(line_store_allocate(), 1);
        EXPECT_EQ(spy.allocate_calls, 1);
        EXPECT_EQ(spy.kilobytes, s.kilobytes) << s.line_bytes << " x " << s.line_count;
        EXPECT_EQ(line_store.conventional_image, nullptr);
    }
}

TEST(LineStoreAllocate, ConventionalOnlyWhenFreeMemoryIsStrictlyGreater) {
    struct Case {
        uint32_t free_bytes;
        uint16_t overhead_kb;
        bool conventional;
    };
    // A landscape 1-bit image is 38400 bytes: 87552 with 48 KB of margin, 103936 with 64 KB.
    const Case cases[] = {
        {100000, 48, true}, {100000, 64, false}, {87552, 48, false}, {87568, 48, true}};
    // The last two cases sit on the boundary: with 87552 bytes free, exactly the requirement, the
    // back-end is used, and one paragraph of 16 bytes more brings the image into conventional
    // memory.
    for (const Case& c : cases) {
        StoreTestEnv env({}, MEM_VIRTUAL, c.overhead_kb);
        env.set_shape(80, 480);
        // This resets the conventional arena, so it has to come before the store allocates from
        // it.
        StoreTestEnv::leave_free(c.free_bytes);
        ASSERT_EQ(far_free_bytes(), c.free_bytes);
        spy = Spy{};
        line_store.backend = spy_backend();
        EXPECT_EQ(line_store_allocate(), 1);
        EXPECT_EQ(line_store.conventional_image != nullptr, c.conventional)
            << c.free_bytes << " free, " << c.overhead_kb << " KB margin";
        EXPECT_EQ(spy.allocate_calls, c.conventional ? 0 : 1);
        if (c.conventional) {
            EXPECT_EQ(far_block_size(line_store.conventional_image), 38400u);
            EXPECT_EQ(far_free_bytes(), c.free_bytes - 38400);
        }
        line_store_release();
        // Holds on both paths: the block is returned in one, and nothing was taken in the other.
        EXPECT_EQ(far_free_bytes(), c.free_bytes);
    }
}

TEST(LineStoreAllocate, FailedConventionalAllocationDoesNotTryTheBackEnd) {
    // The requirement is a 32-bit sum: a huge image with its margin wraps to a small number,
    // so memory looks sufficient, and the far allocation itself fails.
    StoreTestEnv env({}, MEM_EXTENDED_OR_VIRTUAL, 128);
    // 65535 x 65535 is 4294836225; adding 128 KB (131072) gives 4294967297, which is 1 in 32 bits,
    // so nearly any free memory exceeds it.
    env.set_shape(65535, 65535);
    spy = Spy{};
    line_store.backend = spy_backend();
    EXPECT_EQ(line_store_allocate(), 0);
    EXPECT_EQ(spy.allocate_calls, 0);
    EXPECT_EQ(line_store.conventional_image, nullptr);
}

TEST(LineStoreAllocate, FallsBackToTheTemporaryFileOnlyWhenThePrimaryCannotAllocate) {
    struct Case {
        uint16_t memory_type;
        int present, ready;
        int result;
        const char* selected_after;
    };
    // The spy refuses to allocate in every case. The fallback happens only for the combined types
    // with a manager that is present and ready; the third and fourth cases stop earlier, and the
    // last two have a type that permits no fallback.
    const Case cases[] = {
        {MEM_EXPANDED_OR_VIRTUAL, 1, 1, 1, "Virtual"},
        {MEM_EXTENDED_OR_VIRTUAL, 1, 1, 1, "Virtual"},
        {MEM_EXPANDED_OR_VIRTUAL, 0, 1, 0, "Spy"},
        {MEM_EXTENDED_OR_VIRTUAL, 1, 0, 0, "Spy"},
        {MEM_EXPANDED, 1, 1, 0, "Spy"},
        {MEM_EXTENDED, 1, 1, 0, "Spy"},
    };
    for (const Case& c : cases) {
        StoreTestEnv env({.conventional_kb = 16}, c.memory_type);
        env.set_shape(72, 720);
        spy = Spy{c.present, c.ready, 0};
        line_store.backend = spy_backend();
        EXPECT_EQ(line_store_allocate(), c.result) << "type " << c.memory_type;
        EXPECT_STREQ(line_store.backend.name, c.selected_after) << "type " << c.memory_type;
        EXPECT_EQ(env.files.has("TEMP_$$$.$$$"), c.result == 1);
        EXPECT_EQ(spy.allocate_calls, c.present && c.ready ? 1 : 0);
        if (c.result == 1) {
            line_store_release();
            EXPECT_FALSE(env.files.has("TEMP_$$$.$$$"));
            // The spy allocated nothing, so release must go to the temporary file's table, which
            // replaced the spy's during the fallback.
            EXPECT_EQ(spy.releases, 0);
        }
    }
}

TEST(LineStoreAllocate, ExpandedOrVirtualWithRealManagers) {
    struct Case {
        uint32_t ems_kb;
        size_t disk_bytes;
        int result;
        const char* selected;
    };
    // A 16384-byte page holds 28 lines of 576 bytes, since no line may cross a page, so 720 lines
    // take 26 pages. 32 KB offers two. The 1000-byte disk is far below the 414720 bytes that the
    // temporary file needs.
    const Case cases[] = {
        {0, 1u << 20, 0, "Expanded"},     // no manager: no fallback
        {32, 1u << 20, 1, "Virtual"},     // two pages where 26 are needed
        {8192, 1u << 20, 1, "Expanded"},  // enough pages
        {32, 1000, 0, "Expanded"},        // fallback fails too: the primary again
    };
    for (const Case& c : cases) {
        StoreTestEnv env({.conventional_kb = 64, .ems_kb = c.ems_kb}, MEM_EXPANDED_OR_VIRTUAL);
        env.files.disk_bytes = c.disk_bytes;
        env.set_shape(576, 720);
        EXPECT_EQ(line_store_allocate(), c.result) << c.ems_kb << " KB";
        EXPECT_STREQ(line_store.backend.name, c.selected) << c.ems_kb << " KB";
        EXPECT_EQ(env.files.has("TEMP_$$$.$$$"), std::string(c.selected) == "Virtual");
        if (c.result == 1) {
            line_store_release();
            // After a fallback, release returns to the configured type, so the next image tries
            // expanded memory first again.
            EXPECT_STREQ(line_store.backend.name, "Expanded");
            EXPECT_FALSE(env.files.has("TEMP_$$$.$$$"));
        }
    }
}

TEST(LineStoreAllocate, FillsAnEmptyBackEndTableBeforeUse) {
    StoreTestEnv env({.conventional_kb = 16}, MEM_EXTENDED);
    // Empties the table that the environment had selected. The shape is wiped with it and is
    // therefore set afterwards.
    line_store = LineStore{};
    line_store.line_bytes = 576;
    line_store.line_count = 720;
    EXPECT_EQ(line_store_allocate(), 1);
    EXPECT_STREQ(line_store.backend.name, "Extended");
    line_store_release();
}

TEST(LineStoreSelect, NamesTheConfiguredBackEnd) {
    StoreTestEnv env;
    // Indexed by memory type: 0 and 6 lie outside the known range of 1 to 5 and get the temporary
    // file, as does 0xFFFF below.
    const char* names[] = {"Virtual",  "Virtual",  "Extended", "Expanded",
                           "Extended", "Expanded", "Virtual"};
    for (uint16_t type = 0; type <= 6; ++type) {
        StoreBackEnd table{};
        line_store_select(&table, type);
        EXPECT_STREQ(table.name, names[type]) << "type " << type;
        EXPECT_NE(table.is_present, nullptr);
        EXPECT_NE(table.read_line, nullptr);
    }
    StoreBackEnd table{};
    line_store_select(&table, 0xFFFF);
    EXPECT_STREQ(table.name, "Virtual");
}

TEST(LineStorePut, DropsLinesOutsideTheImage) {
    StoreTestEnv env;
    env.set_shape(80, 480);
    // Blocks of our own on either side of the image: a line stored one place too early or too
    // late would land in them (and, in the sanitizer build, in the guards between).
    uint8_t* before = far_alloc(80);
    // Allocated between the two guard blocks so that it lies between them in memory; the order is
    // asserted below.
    ASSERT_EQ(line_store_allocate(), 1);
    uint8_t* block = line_store.conventional_image;
    uint8_t* after = far_alloc(80);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(before + 80 <= block && block + 480 * 80 <= after);
    std::memset(before, 0x5A, 80);
    std::memset(after, 0x5A, 80);
    std::vector<uint8_t> line(80, 0xFF);
    // One line before the image, one just past its end, and the lowest negative index.
    for (uint16_t index : {uint16_t{0xFFFF}, uint16_t{480}, uint16_t{0x8000}}) {
        line_store_put(line.data(), index);
    }
    auto marked = [](const uint8_t* p) {
        return std::all_of(p, p + 80, [](uint8_t b) { return b == 0x5A; });
    };
    EXPECT_TRUE(marked(before));
    // The line is all 0xFF, so a single stored byte would break the zeros of the fresh image.
    EXPECT_TRUE(std::all_of(block, block + 480 * 80, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(marked(after));
    // The last valid line must still be stored, in its first and last byte; otherwise a put that
    // dropped everything would pass.
    line_store_put(line.data(), 479);
    EXPECT_EQ(block[479 * 80], 0xFF);
    EXPECT_EQ(block[479 * 80 + 79], 0xFF);
    line_store_release();
    far_free(after);
    far_free(before);
}

TEST(LineStorePut, IndexesFromThirtyTwoKilobytesUpAreNegative) {
    StoreTestEnv env;
    env.set_shape(2, 40000);
    ASSERT_EQ(line_store_allocate(), 1);
    uint8_t* block = line_store.conventional_image;
    // Line 0x8000 would be addressed 64 KB before the block.
    uint8_t* below = line_store_get(0x8000);
    // Marks the address that a signed index of -32768 gives, 65536 bytes below the block, so a put
    // that skipped its check would overwrite the mark.
    std::memset(below, 0x5A, 2);
    const uint8_t line[2] = {7, 9};
    line_store_put(line, 0x7FFF);
    line_store_put(line, 0x8000);
    EXPECT_EQ(block[0x7FFF * 2], 7);
    EXPECT_EQ(block[0x8000 * 2], 0);
    EXPECT_EQ(below[0], 0x5A);
    line_store_release();
}

TEST(LineStoreGet, ConventionalAddressesAreNormalisedWithoutBoundsCheck) {
    StoreTestEnv env;
    env.set_shape(576, 720);
    ASSERT_EQ(line_store_allocate(), 1);
    const uint8_t* base = line_store.conventional_image;
    ASSERT_NE(base, nullptr);
    struct Case {
        uint16_t index;
        int64_t byte_offset;
    };
    // 720 is one past the end and 0xFFFF counts as -1; both still yield an address computed from
    // the index, here 414720 bytes after and 576 bytes before the base.
    const Case cases[] = {{0, 0}, {1, 576}, {719, 719 * 576}, {720, 720 * 576}, {0xFFFF, -576}};
    for (const Case& c : cases) {
        uint8_t* p = line_store_get(c.index);
        EXPECT_EQ(p - base, c.byte_offset) << "line " << c.index;
        // Lines of 576 bytes are whole paragraphs, so the entire distance goes into the segment
        // and the offset stays below 16.
        EXPECT_LT(far_offset(p), 16) << "line " << c.index;
    }
    line_store_release();
    EXPECT_EQ(line_store.conventional_image, nullptr);
}

TEST(LineStoreGet, PassesOnANullLineFromTheBackEnd) {
    StoreTestEnv env({.conventional_kb = 16});
    env.set_shape(576, 720);
    spy = Spy{};
    line_store.backend = spy_backend();
    ASSERT_EQ(line_store_allocate(), 1);
    // The spy's read_line returns null, and the front end hands that on unchanged, so callers have
    // to expect it.
    EXPECT_EQ(line_store_get(3), nullptr);
    line_store_release();
    EXPECT_EQ(spy.releases, 1);
    EXPECT_STREQ(line_store.backend.name, "Virtual");  // reselected from the configuration
}

TEST(LineStoreRoundTrip, EveryPlaceKeepsEveryLine) {
    struct Case {
        uint32_t conventional_kb;
        uint16_t memory_type;
        const char* name;
        bool conventional;
    };
    // The image and its 48 KB margin need more than 463872 bytes: 560 KB satisfies that, while 64
    // KB sends the lines to the back-end.
    const Case cases[] = {{560, MEM_VIRTUAL, "Virtual", true},
                          {64, MEM_EXPANDED, "Expanded", false},
                          {64, MEM_EXTENDED, "Extended", false},
                          {64, MEM_VIRTUAL, "Virtual", false}};
    for (const Case& c : cases) {
        StoreTestEnv env({.conventional_kb = c.conventional_kb}, c.memory_type);
        env.set_shape(576, 720);
        ASSERT_EQ(line_store_allocate(), 1) << c.name;
        EXPECT_EQ(line_store.conventional_image != nullptr, c.conventional);
        // The table names the configured back-end even in the first case, where the lines lie in
        // conventional memory and the table goes unused.
        EXPECT_STREQ(line_store.backend.name, c.name);
        expect_round_trip(c.conventional ? "Conventional" : c.name);
        line_store_release();
    }
}

}  // namespace
}  // namespace pxr
