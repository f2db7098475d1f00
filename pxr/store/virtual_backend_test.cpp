/*
 * Checks the temporary-file back-end against the in-memory file layer, so that file names,
 * contents, open handles and freed memory can be inspected after each step. Two tests are tables
 * of cases that call the back-end directly, with a fresh environment for each case; two others go
 * through the line store, and the last one looks at the screen during the zero-fill. Settings such
 * as TEMP must be in place before the allocation and stay unchanged until the release, because the
 * release builds the file name again to delete it.
 */
#include "pxr/store/virtual_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/real_memory.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_test_fixture.h"
#include "pxr/store/store_test_env.h"

namespace pxr {
namespace {

TEST(VirtualBackEnd, TemporaryFileIsNamedFromTempElseTheHostsTemporaryFolder) {
    struct Case {
        const char* temp;    // null: unset
        const char* tmpdir;  // null: unset
        std::string file;
    };
    // The longest folder accepted: 69 characters, 12 for the file name and the closing null fill
    // the 82 bytes of the name buffer.
    const std::string longest(69, 'D');
    // An absolute path, so it passes the first test, but too long once the drive is added; the
    // name falls back to /tmp.
    const std::string long_tmpdir = "/" + std::string(67, 'd');  // "C:" + it + "/" is 70
    const Case cases[] = {
        {nullptr, nullptr, "C:/tmp/PX001234.$$$"},
        {nullptr, "/var/tmp", "C:/var/tmp/PX001234.$$$"},
        {nullptr, "/run/user/1000/", "C:/run/user/1000/PX001234.$$$"},
        {nullptr, "", "C:/tmp/PX001234.$$$"},
        {nullptr, "relative", "C:/tmp/PX001234.$$$"},
        {nullptr, long_tmpdir.c_str(), "C:/tmp/PX001234.$$$"},
        {"", "/var/tmp", "TEMP_$$$.$$$"},  // set, even empty: the current folder
        {"C:\\TMP\\", "/var/tmp", "C:\\TMP\\TEMP_$$$.$$$"},
        {"C:\\TMP", nullptr, "C:\\TMPTEMP_$$$.$$$"},
        {longest.c_str(), nullptr, longest + "TEMP_$$$.$$$"},
    };
    for (const Case& c : cases) {
        StoreTestEnv env;
        // A null in the table must mean unset, not empty: an empty TEMP selects the current folder
        // and TMPDIR is then not looked at.
        env.unset_env("TEMP");
        if (c.temp != nullptr) {
            env.set_env("TEMP", c.temp);
        }
        if (c.tmpdir != nullptr) {
            env.set_env("TMPDIR", c.tmpdir);
        }
        const StoreBackEnd& b = virtual_backend();
        ASSERT_EQ(b.allocate(0, 80, 480), 1) << c.file;
        // Stops the test here on failure, since the checks below dereference the first entry.
        ASSERT_TRUE(env.files.has(c.file)) << c.file;
        EXPECT_EQ(env.files.files.size(), 1u);
        EXPECT_EQ(env.files.files.begin()->second.bytes, std::string(80 * 480, '\0'));
        b.release();
        EXPECT_TRUE(env.files.files.empty()) << c.file;
        EXPECT_EQ(env.files.open_handles(), 0u);
    }
}

// Each refusal happens at a different depth of the allocation, and each must give back what was
// taken up to then.
TEST(VirtualBackEnd, RefusesWhatItCannotUseSafely) {
    struct Case {
        const char* what;
        std::string temp;
        bool planted_link;
        size_t disk_bytes;
    };
    const Case cases[] = {
        {"TEMP too long", std::string(70, 'D'), false, 1u << 20},
        {"link planted under the name", "C:\\TMP\\", true, 1u << 20},
        {"disk too small", "C:\\TMP\\", false, 480 * 80 - 1},
    };
    for (const Case& c : cases) {
        StoreTestEnv env;
        env.set_env("TEMP", c.temp);
        env.files.disk_bytes = c.disk_bytes;
        if (c.planted_link) {
            env.files.files["C:\\TMP\\TEMP_$$$.$$$"] = {"someone else's file", true};
        }
        // The line buffer is allocated before the name is built, so even the TEMP that is too long
        // has memory to give back.
        uint32_t conventional_before = far_free_bytes();
        EXPECT_EQ(virtual_backend().allocate(0, 80, 480), 0) << c.what;
        EXPECT_EQ(far_free_bytes(), conventional_before) << c.what;
        // Shows that a refused link does not lead to a second try with the create that follows
        // links.
        EXPECT_EQ(env.files.plain_creates, 0) << c.what;
        EXPECT_EQ(env.files.open_handles(), 0u) << c.what;
        if (c.planted_link) {
            EXPECT_EQ(env.files.files.begin()->second.bytes, "someone else's file");
        } else {
            EXPECT_TRUE(env.files.files.empty()) << c.what;
        }
    }
}

TEST(VirtualBackEnd, ExistingFileIsTruncatedReusedAndDeleted) {
    StoreTestEnv env({.conventional_kb = 64}, MEM_VIRTUAL);
    // Longer than the image's 307200 bytes, so without truncation 692800 old bytes would remain
    // after the zeros.
    env.files.files["TEMP_$$$.$$$"].bytes = std::string(1000000, 'x');
    env.set_shape(640, 480);
    ASSERT_EQ(line_store_allocate(), 1);
    EXPECT_EQ(env.files.files["TEMP_$$$.$$$"].bytes, std::string(640 * 480, '\0'));
    line_store_release();
    EXPECT_FALSE(env.files.has("TEMP_$$$.$$$"));
}

// A line pointer from the store holds its contents only until the next get, which reads into the
// same buffer; puts in between do not disturb it.
TEST(VirtualBackEnd, ReadLineReusesOneBufferThatWritesLeaveAlone) {
    StoreTestEnv env({.conventional_kb = 64}, MEM_VIRTUAL);
    env.set_shape(576, 720);
    ASSERT_EQ(line_store_allocate(), 1);
    uint8_t* never_written = line_store_get(400);
    ASSERT_NE(never_written, nullptr);
    EXPECT_TRUE(std::all_of(never_written, never_written + 576, [](uint8_t b) { return b == 0; }));
    uint8_t* line = far_alloc(576);
    std::fill_n(line, 576, uint8_t{1});
    line_store_put(line, 3);
    std::fill_n(line, 576, uint8_t{2});
    line_store_put(line, 700);
    uint8_t* first = line_store_get(3);
    EXPECT_EQ(first, never_written);
    EXPECT_EQ(first[0], 1);
    std::fill_n(line, 576, uint8_t{3});
    line_store_put(line, 10);
    EXPECT_EQ(first[575], 1);  // writing went straight to the file
    uint8_t* second = line_store_get(700);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first[0], 2);
    EXPECT_EQ(line_store_get(720), nullptr);
    // As a signed index 0xFFFF is -1, which would give a negative file offset.
    EXPECT_EQ(line_store_get(0xFFFF), nullptr);
    far_free(line);
    line_store_release();
}

TEST(VirtualBackEnd, PreFillShowsWritingAndAFullProgressBar) {
    reset_message_table();
    ScreenFixture screen;
    StoreTestFiles files(*screen.tp().files);
    // The platform is copied and only its file layer replaced, so the fixture's screen and memory
    // stay in use. This must precede the allocation.
    Platform p = platform();
    p.files = &files;
    set_platform(p);
    screen.tp().system.env["TEMP"] = "C:\\TMP\\";
    HeadlessDisplay& d = screen.display();

    ASSERT_EQ(virtual_backend().allocate(0, 72, 720), 1);
    EXPECT_EQ(d.text(0, 22, 30), " Writing C:\\TMP\\TEMP_$$$.$$$  ");
    // Five rows are joined so that the texts are found whichever row of the box they are on.
    std::string box;
    for (int row = 10; row < 15; ++row) {
        box += d.text(26, row, 28);
    }
    EXPECT_NE(box.find("Wait..."), std::string::npos);
    EXPECT_NE(box.find("Hit Esc to abort"), std::string::npos);
    int blocks = 0;
    for (int c = 32; c < 48; ++c) {
        blocks += d.character(c, 12) == 0xDB && d.attribute(c, 12) == TEST_NORMAL;
    }
    EXPECT_EQ(blocks, 16);
    virtual_backend().release();
    EXPECT_TRUE(files.files.empty());
}

}  // namespace
}  // namespace pxr
