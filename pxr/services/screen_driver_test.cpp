/*
 * Checks the driver calls against real module images and a headless display. The init tests load
 * blocks of their own and look at the bytes written or the refusal. The drawing tests share a
 * fixture that installs a working driver and finds the text screen, then read cells back from the
 * display or from an off-screen page.
 */
#include "pxr/services/screen_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "module_api/module_binding.h"
#include "pxr/services/screen_test_fixture.h"

namespace pxr {
namespace {

uint16_t word_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

TEST(ScreenDriverInit, FillsTheParameterBlockAndRelocates) {
    TestPlatform tp;
    uint8_t* driver = load_test_driver(build_module_image("SCRD", 5));
    EXPECT_EQ(screen_driver_init(driver, 80, 25, 0x07, 0x70, 0x0F, 0x01, 3), 1);
    EXPECT_EQ(word_at(driver + 40), 80);
    EXPECT_EQ(word_at(driver + 42), 25);
    EXPECT_EQ(driver[44], 0x07);
    EXPECT_EQ(driver[45], 0x70);
    EXPECT_EQ(driver[46], 0x0F);
    EXPECT_EQ(driver[47], 0x01);
    EXPECT_EQ(word_at(driver + 48), 3);
    // The table starts at byte 2 with an offset word and a segment word per entry, so the segment
    // of entry 3 is at 4 + 4 * 3 = 16. Relocation has to put the block's own segment there.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(word_at(driver + 4 + 4 * i), far_segment(driver)) << i;
    }
}

TEST(ScreenDriverInit, RefusesDriversItCannotCall) {
    TestPlatform tp;
    std::vector<uint8_t> huge_table = build_module_image("SCRD", 5);
    // A count of 0xFFFF claims a table of 2 + 4 * 65535 = 262142 bytes.
    huge_table[0] = 0xFF;
    huge_table[1] = 0xFF;
    std::vector<uint8_t> bad_stub = build_module_image("SCRD", 5);
    // Flipping all bits of the stub's first byte is certain to change it, whatever it held.
    bad_stub[GENERIC_STUB_OFFSET + 3 * ENTRY_STUB_SIZE] ^= 0xFF;
    const std::vector<uint8_t> images[] = {
        build_module_image("SCRD", 4),  // entry 4 missing
        build_module_image("NOPE", 5),  // no such built-in code
        huge_table,                     // table larger than the block
        bad_stub,                       // entry 3 damaged
        std::vector<uint8_t>(20, 0),    // shorter than its parameter block
    };
    for (const auto& image : images) {
        uint8_t* driver = load_test_driver(image);
        EXPECT_EQ(screen_driver_init(driver, 80, 25, 7, 0x70, 15, 1, 3), 0);
        far_free(driver);
    }
    EXPECT_EQ(screen_driver_init(nullptr, 80, 25, 7, 0x70, 15, 1, 3), 0);
}

class ScreenDriverTest : public ::testing::Test {
  protected:
    // The fixture must be declared before d, which is bound to its display during construction.
    ScreenFixture screen;
    HeadlessDisplay& d = screen.display();
};

TEST_F(ScreenDriverTest, PutTextContinuesOnTheNextRowAndStopsAtTheEnd) {
    // 240 characters fill rows 22 to 24 exactly. The marks at 79 and 80 fall on either side of the
    // first row break, so a shift by one cell would show.
    std::string legend(240, 'k');
    legend[79] = 'a';
    legend[80] = 'b';
    put_text(screen_address, legend.c_str(), 0, 22, 0x1E);
    EXPECT_EQ(d.row_text(22), legend.substr(0, 80));
    EXPECT_EQ(d.row_text(23), legend.substr(80, 80));
    EXPECT_EQ(d.row_text(24), legend.substr(160, 80));
    EXPECT_EQ(d.attribute(79, 24), 0x1E);
    EXPECT_EQ(d.character(0, 21), ' ');

    uint8_t* next_page = screen.tp().video.page_address(1);
    uint8_t before = next_page[0];
    // From column 10 only 70 cells are left on the last row, so 230 of the 300 characters have
    // nowhere to go and must not be written past the page.
    put_text(screen_address, std::string(300, 'z').c_str(), 10, 24, 0x1E);
    EXPECT_EQ(next_page[0], before) << "nothing beyond the last cell";
}

TEST_F(ScreenDriverTest, DrawBoxStartsEveryLineAtTheColumnAndClipsAtTheEdge) {
    // The carriage returns make three lines that start at column 76 on rows 23, 24 and 25. The
    // last one lies below the screen and must leave no trace.
    draw_box(screen_address, "abc\rde\rfghij", 76, 23, 0x71);
    EXPECT_EQ(d.text(76, 23, 4), "abc ");
    EXPECT_EQ(d.text(76, 24, 4), "de  ");
    EXPECT_EQ(d.attribute(77, 24), 0x71);
    EXPECT_EQ(d.character(0, 24), ' ') << "a clipped line does not wrap";
    EXPECT_EQ(d.character(0, 0), ' ');
}

TEST_F(ScreenDriverTest, ClearScreenAndClearRow) {
    // 2000 characters are 80 x 25, so every cell is filled and anything not cleared stays visible.
    put_text(screen_address, std::string(2000, '#').c_str(), 0, 0, 0x4F);
    clear_row(screen_address, 3, 0x12);
    EXPECT_EQ(d.row_text(3), std::string(80, ' '));
    EXPECT_EQ(d.attribute(40, 3), 0x12);
    EXPECT_EQ(d.character(0, 4), '#');
    // Row 25 passes clear_row's own test for negative rows, so it is the driver entry that has to
    // ignore it.
    clear_row(screen_address, 25, 0x12);  // beyond the screen: ignored

    clear_screen(screen_address, 0x07);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(d.row_text(r), std::string(80, ' ')) << r;
        EXPECT_EQ(d.attribute(79, r), 0x07) << r;
    }
}

TEST_F(ScreenDriverTest, DrawsIntoAnOffScreenPage) {
    uint8_t* page = far_alloc(SCREEN_BYTES);
    ASSERT_NE(page, nullptr);
    clear_screen(page, 0x07);
    put_text(page, "off", 5, 1, 0x70);
    // A cell takes two bytes, character first, so column 5 of row 1 starts at byte (80 + 5) * 2 =
    // 170 and its attribute is at 171.
    EXPECT_EQ(page[(80 + 5) * 2], 'o');
    EXPECT_EQ(page[(80 + 5) * 2 + 1], 0x70);
    EXPECT_EQ(d.character(5, 1), ' ');
    far_free(page);
}

TEST_F(ScreenDriverTest, WithoutADriverNothingIsDrawn) {
    uint8_t* driver = screen_driver;
    screen_driver = nullptr;
    put_text(screen_address, "x", 0, 0, 0x70);
    draw_box(screen_address, "x", 0, 0, 0x70);
    clear_screen(screen_address, 0x70);
    clear_row(screen_address, 0, 0x70);
    EXPECT_EQ(d.character(0, 0), ' ');
    EXPECT_EQ(d.attribute(0, 0), 0x07);
    // The fixture's destructor frees whatever screen_driver points to, so the block has to be put
    // back. The EXPECT checks above do not end the test early, so this line is reached even when
    // they fail.
    screen_driver = driver;
}

}  // namespace
}  // namespace pxr
