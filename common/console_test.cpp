/*
 * Checks the console routines against a simulated machine whose video memory, keyboard, files and
 * standard output can be inspected. Most tests share a fixture that supplies a fresh platform and
 * resets the two console globals afterwards. Tests that touch screen cells first store
 * find_text_screen in screen_address, as a program would; others leave it null to check what
 * happens before the screen is known. Expected positions are worked out by hand from 80 columns of
 * two-byte cells.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/bios_video.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

// The globals outlive each test while the platform does not, so a leftover screen_address would
// point into the previous test's screen and change the outcome of the next.
class ConsoleTest : public ::testing::Test {
  protected:
    void TearDown() override {
        screen_address = nullptr;
        hide_cursor_needs_screen = true;
    }
    TestPlatform tp;
};

// A plain test rather than the fixture, since each case needs a platform built with its own video
// mode. Page 1 lies 4096 bytes after page 0, hence 0xB9000.
TEST(FindTextScreen, SegmentFromModeOffsetFromPage) {
    struct Case {
        uint8_t mode;
        uint8_t page;
        uint32_t linear;
    };
    const Case cases[] = {{3, 0, 0xB8000}, {3, 1, 0xB9000}, {7, 0, 0xB0000}};
    for (const Case& c : cases) {
        TestPlatformOptions options;
        options.video_mode = c.mode;
        TestPlatform tp(options);
        tp.video.set_active_page(c.page);
        EXPECT_FALSE(tp.display.active());
        uint8_t* screen = find_text_screen();
        EXPECT_EQ(linear_address(screen), c.linear) << "mode " << int(c.mode);
        EXPECT_TRUE(tp.display.active()) << "finding the screen starts the presentation";
    }
}

TEST_F(ConsoleTest, ReadKeyGivesCharactersAndScanCodesTimes256) {
    // The list mixes one-byte characters with two-byte extended keys. 0xE0 is there to show that
    // only a zero byte acts as a prefix.
    const uint16_t keys[] = {'A',     KEY_ENTER, KEY_ESC,  KEY_BACKSPACE, KEY_F1,
                             KEY_F10, KEY_UP,    KEY_PGDN, KEY_DEL,       0xE0};
    for (uint16_t key : keys) {
        tp.keyboard.push_key(key);
    }
    for (uint16_t key : keys) {
        EXPECT_EQ(read_key(), key);
    }
    EXPECT_EQ(tp.keyboard.overruns(), 0);
}

TEST_F(ConsoleTest, FlushKeysEmptiesTheBuffer) {
    // F1 occupies two bytes and the letters one each, so flushing has to cope with both kinds.
    tp.keyboard.push_key(KEY_F1);
    tp.keyboard.push_text("abc");
    flush_keys();
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(tp.keyboard.overruns(), 0);
}

TEST_F(ConsoleTest, HideCursorWaitsForTheScreenUnlessTheInstallerAsks) {
    tp.video.set_cursor(0, 5, 5);
    hide_cursor();
    EXPECT_TRUE(tp.video.cursor_visible()) << "PXR does nothing before the screen is known";

    // With the flag off, the cursor is parked although screen_address is still null.
    hide_cursor_needs_screen = false;
    hide_cursor();
    EXPECT_FALSE(tp.video.cursor_visible());

    // The flag is back on and the cursor visible again, so this time it is the stored address that
    // lets the call through.
    hide_cursor_needs_screen = true;
    tp.video.set_cursor(0, 5, 5);
    screen_address = find_text_screen();
    hide_cursor();
    uint8_t row = 0;
    uint8_t column = 0;
    tp.video.get_cursor(0, &row, &column);
    EXPECT_EQ(row, 26);
    EXPECT_EQ(column, 0);
    EXPECT_FALSE(tp.video.cursor_visible());
}

// Moving down a row changes each byte by 160 * 7 = 1120, which is 96 modulo 256, and the pattern
// repeats only after 8 rows. The 7 rows saved below therefore all differ, and a row copied from
// the wrong place shows.
void fill_pattern(uint8_t* screen) {
    for (uint32_t i = 0; i < SCREEN_BYTES; ++i) {
        screen[i] = static_cast<uint8_t>(i * 7 + 3);
    }
}

TEST_F(ConsoleTest, SavedRectangleHoldsSizeThenCellsRowByRow) {
    screen_address = find_text_screen();
    fill_pattern(screen_address);
    uint8_t* saved = save_screen_rect(10, 4, 30, 7);
    ASSERT_NE(saved, nullptr);
    // Two header bytes plus 30 * 7 cells of two bytes each.
    EXPECT_EQ(far_block_size(saved), 2u + 420u);
    EXPECT_EQ(saved[0], 30);
    EXPECT_EQ(saved[1], 7);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(std::memcmp(saved + 2 + r * 60, screen_address + ((4 + r) * 80 + 10) * 2, 60), 0)
            << "row " << r;
    }

    // Wiping the screen first means that matching cells can only have come from the restore.
    std::memset(screen_address, 0, SCREEN_BYTES);
    restore_screen_rect(40, 15, saved);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(std::memcmp(saved + 2 + r * 60, screen_address + ((15 + r) * 80 + 40) * 2, 60), 0)
            << "row " << r;
    }
    // Columns 39 and 70 are the neighbours of a rectangle covering 40 to 69.
    EXPECT_EQ(screen_address[(15 * 80 + 39) * 2], 0) << "cells beside the rectangle untouched";
    EXPECT_EQ(screen_address[(15 * 80 + 70) * 2], 0);
    far_free(saved);
}

TEST_F(ConsoleTest, RectanglesAreKeptInsideTheScreen) {
    screen_address = find_text_screen();
    fill_pattern(screen_address);
    // From column 70 only 10 of the 30 columns fit, and from row 20 only 5 of the 10 rows.
    uint8_t* saved = save_screen_rect(70, 20, 30, 10);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved[0], 10);
    EXPECT_EQ(saved[1], 5);
    EXPECT_EQ(far_block_size(saved), 2u + 10 * 5 * 2);

    uint8_t* page1 = tp.video.page_address(1);
    uint8_t before = page1[0];
    restore_screen_rect(75, 24, saved);  // would run past the last row and column
    EXPECT_EQ(page1[0], before);
    // Only the first saved row fits at row 24, and only 5 of its cells from column 75, which makes
    // 10 bytes.
    EXPECT_EQ(std::memcmp(screen_address + (24 * 80 + 75) * 2, saved + 2, 10), 0);
    far_free(saved);
}

TEST_F(ConsoleTest, RectanglesNeedTheScreen) {
    EXPECT_EQ(save_screen_rect(0, 0, 10, 10), nullptr);
    // A hand-made block, 2 by 2 cells of 'x' with attribute 1, because saving is not possible
    // without the screen.
    uint8_t saved[2 + 8] = {2, 2, 'x', 1, 'x', 1, 'x', 1, 'x', 1};
    restore_screen_rect(0, 0, saved);  // nothing happens, nothing breaks
    EXPECT_EQ(tp.display.character(0, 0), ' ');
}

TEST_F(ConsoleTest, SaveFailsCleanlyWithoutMemory) {
    screen_address = find_text_screen();
    // Large blocks use up the memory quickly, then small ones fill the gaps. The full screen needs
    // 2 + 80 * 25 * 2 = 4002 bytes, which can no longer be found.
    while (far_alloc(4096) != nullptr) {
    }
    while (far_alloc(16) != nullptr) {
    }
    EXPECT_EQ(save_screen_rect(0, 0, 80, 25), nullptr);
}

TEST_F(ConsoleTest, ChangeToPathSetsTheDriveThenTheDirectory) {
    tp.map_drive('D', tp.host_path("disk_d"));
    tp.write_host_file("disk_d/pics/old/a.gif", "x");
    DosFiles& files = *platform().files;
    std::string directory;

    char with_drive[] = "d:\\pics";
    change_to_path(with_drive);
    EXPECT_STREQ(with_drive, "D:\\PICS");
    // Drives count from A as 0, so D is 3.
    EXPECT_EQ(files.current_drive(), 3);
    ASSERT_TRUE(files.current_directory(3, &directory));
    EXPECT_EQ(directory, "PICS");

    // A relative path starts from the directory set just before, giving PICS\OLD.
    char plain[] = "old";
    change_to_path(plain);
    EXPECT_EQ(files.current_drive(), 3) << "no drive letter, no drive change";
    ASSERT_TRUE(files.current_directory(3, &directory));
    EXPECT_EQ(directory, "PICS\\OLD");

    char missing[] = "e:\\nowhere";
    change_to_path(missing);  // an unmapped drive: both changes fail silently
    EXPECT_EQ(files.current_drive(), 3);
    ASSERT_TRUE(files.current_directory(3, &directory));
    EXPECT_EQ(directory, "PICS\\OLD");
}

TEST_F(ConsoleTest, ConsoleWritesStdoutUntilTheScreenIsPresentedAndAfterItEnds) {
    // Nothing is presented yet, so the two line-drawing bytes reach standard output as UTF-8.
    console_write("Error \xC4 \xDB\r\n");
    EXPECT_EQ(tp.system.stdout_text, "Error \u2500 \u2588\r\n");

    screen_address = find_text_screen();
    // The attribute must be set before clearing, as the cleared cells take it.
    console_set_attribute(0x0F);
    console_clear_screen();
    console_set_cursor(3, 2);
    // On the presented screen 0xB1 stays a single code page 437 byte in its cell.
    console_write("Hi\xB1");
    EXPECT_EQ(tp.display.text(3, 2, 3), "Hi\xB1");
    EXPECT_EQ(tp.display.attribute(4, 2), 0x0F);
    EXPECT_EQ(tp.display.attribute(0, 0), 0x0F) << "cleared in the text attribute";

    end_screen_presentation();
    EXPECT_FALSE(tp.display.active());
    console_write("bye");
    // The captured text accumulates, so the missing "Hi" also proves that the screen write did not
    // reach standard output.
    EXPECT_EQ(tp.system.stdout_text, "Error \u2500 \u2588\r\nbye");
}

}  // namespace
}  // namespace pxr
