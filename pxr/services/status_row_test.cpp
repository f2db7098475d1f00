/*
 * Checks status texts, the progress box and the scrolling area by reading characters and colours
 * back from a headless display. Each test gets a new screen fixture and a reset message table, but
 * the progress state in the tested code outlives a test, so the progress tests begin by opening
 * the box with value 0 and a total.
 */
#include "pxr/services/status_row.h"

#include <gtest/gtest.h>

#include <string>

#include "pxr/services/message_table.h"
#include "pxr/services/screen_test_fixture.h"

namespace pxr {
namespace {

class StatusRowTest : public ::testing::Test {
  protected:
    StatusRowTest() { reset_message_table(); }

    // Counts full blocks in the normal colour over the bar's 16 cells, columns 32 to 47. The
    // colour matters because the box around them is drawn in the inverse one.
    int bar_blocks() {
        int blocks = 0;
        for (int c = 32; c < 48; ++c) {
            if (d.character(c, 12) == 0xDB && d.attribute(c, 12) == TEST_NORMAL) {
                ++blocks;
            }
        }
        return blocks;
    }

    ScreenFixture screen;
    HeadlessDisplay& d = screen.display();
};

TEST_F(StatusRowTest, StatusTextStandsOnRow22FromColumn1) {
    // The row is filled in another colour first, so leftovers at either end would show that it was
    // not cleared.
    put_text(screen_address, std::string(80, '#').c_str(), 0, 22, 0x4F);
    show_status(18, "CAT.GIF");
    EXPECT_EQ(d.row_text(22), " Reading CAT.GIF" + std::string(64, ' '));
    EXPECT_EQ(d.attribute(0, 22), TEST_NORMAL);
    EXPECT_EQ(d.attribute(79, 22), TEST_NORMAL);

    show_status_text(std::string(100, 'w').c_str());
    EXPECT_EQ(d.row_text(22), " " + std::string(79, 'w'));
    EXPECT_EQ(d.text(0, 23, 3), "ww ") << "at most 81 characters";
}

TEST_F(StatusRowTest, ProgressBarLength) {
    struct Case {
        uint16_t total;
        uint16_t value;
        int blocks;
    };
    // The pairs 941 and 942 of 1000, and 677 and 678 of 720, stand on either side of the step to a
    // full bar. 25 of 10 tests the upper limit, and 50 of 1000 gives 850 / 1000, which rounds down
    // to no block.
    const Case cases[] = {
        {1000, 500, 8},     {1000, 941, 15}, {1000, 942, 16}, {1000, 1000, 16},
        {720, 677, 15},     {720, 678, 16},  {720, 720, 16},  {60000, 30000, 8},
        {60000, 59000, 16}, {10, 25, 16},    {1000, 50, 0},
    };
    for (const Case& c : cases) {
        show_progress(0, c.total);
        EXPECT_EQ(bar_blocks(), 0);
        // The total of 0 makes this call rely on the one remembered from the opening call.
        show_progress(c.value, 0);
        EXPECT_EQ(bar_blocks(), c.blocks) << c.value << " of " << c.total;
    }
}

TEST_F(StatusRowTest, ProgressBoxIsEntry39AtColumn26Row10) {
    show_progress(0, 100);
    EXPECT_EQ(d.character(26, 10), 0xDA);
    EXPECT_EQ(d.text(27, 11, 27), "     Wait...               ");
    EXPECT_EQ(d.attribute(32, 12), TEST_INVERSE);
    EXPECT_EQ(d.character(54, 14), 0xD9);

    show_progress(50, 0);
    EXPECT_EQ(bar_blocks(), 8);
    // 50 of 100 gives 850 / 100 = 8 blocks in columns 32 to 39, so column 40 is the first cell the
    // bar leaves alone.
    EXPECT_EQ(d.attribute(40, 12), TEST_INVERSE) << "the rest of the row stays in the box colour";

    show_progress(0, 100);  // a new bar starts empty and is redrawn as it grows
    show_progress(50, 0);
    EXPECT_EQ(bar_blocks(), 8);
}

TEST_F(StatusRowTest, ScrollingKeepsTheTwoPreviousTexts) {
    show_status_text("first");
    scroll_status_area();
    EXPECT_EQ(d.row_text(22), std::string(80, ' '));
    EXPECT_EQ(d.attribute(5, 22), TEST_DIM);
    show_status_text("second");
    scroll_status_area();
    show_status_text("third");
    EXPECT_EQ(d.text(1, 22, 5), "third");
    EXPECT_EQ(d.text(1, 23, 6), "second");
    EXPECT_EQ(d.text(1, 24, 5), "first");

    // Row 24 is the last of the area, so this scroll pushes "first" out and moves "second" into
    // its place.
    scroll_status_area();
    show_status_text("fourth");
    EXPECT_EQ(d.text(1, 24, 6), "second");
    EXPECT_EQ(d.text(1, 23, 5), "third");
}

TEST_F(StatusRowTest, ClearingTheStatusAreaNeedsTheScreen) {
    put_text(screen_address, std::string(240, '#').c_str(), 0, 22, 0x4F);
    // The pointer is saved and put back because the second half of the test needs the screen
    // again.
    uint8_t* screen = screen_address;
    screen_address = nullptr;
    clear_status_area();
    EXPECT_EQ(d.character(0, 22), '#');
    screen_address = screen;

    clear_status_area();
    for (int r = 22; r < 25; ++r) {
        EXPECT_EQ(d.row_text(r), std::string(80, ' ')) << r;
        EXPECT_EQ(d.attribute(0, r), TEST_DIM) << r;
    }
    // The row just above the area must not be scrolled along with it.
    EXPECT_EQ(d.character(0, 21), ' ');
}

}  // namespace
}  // namespace pxr
