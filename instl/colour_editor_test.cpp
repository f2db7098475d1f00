/*
 * Checks the colour editor on two levels. The table test calls change_colours directly and needs
 * no screen, while the fixture tests queue keys first and then run the whole editor, or the page
 * list around it, until the queued keys end it. Results are read from the block's bytes, from
 * screen memory and from the number of keys left. Where the picture during editing matters, a hook
 * on the keyboard read looks at the screen between two keys.
 */
#include "instl/colour_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "instl/block_fields.h"
#include "instl/installer_fixture.h"
#include "instl/page_selector.h"
#include "instl/screen_cells.h"
#include "platform/real_memory.h"

namespace pxr::instl {
namespace {

// Colours are listed in block order: normal, inverse, bright, dim. The row that wraps both parts
// shows the masks at work: the background of 0x7E returns to 0 (0x0E), 0x7F keeps its intensity
// bit (0x78) and 0xF0 keeps blink (0x80).
TEST(ChangeColours, EachKeyChangesItsPart) {
    struct Case {
        const char* what;
        ScreenColours before;
        uint16_t key;
        ScreenColours after;
    };
    const Case cases[] = {
        {"F1 wraps the normal foreground",
         {0x1F, 0x71, 0x1F, 0x1B},
         KEY_F1,
         {0x10, 0x71, 0x1F, 0x1B}},
        {"F1 keeps blink", {0x9E, 0x71, 0x1F, 0x1B}, KEY_F1, {0x9F, 0x71, 0x1F, 0x1B}},
        {"F2 bright foreground", {0x1E, 0x71, 0x1F, 0x1B}, KEY_F2, {0x1E, 0x71, 0x10, 0x1B}},
        {"F3 inverse background wraps", {0x1E, 0x71, 0x1F, 0x1B}, KEY_F3, {0x1E, 0x01, 0x1F, 0x1B}},
        {"F3 keeps blink", {0x1E, 0xA1, 0x1F, 0x1B}, KEY_F3, {0x1E, 0xB1, 0x1F, 0x1B}},
        {"F4 dim foreground", {0x1E, 0x71, 0x1F, 0x1B}, KEY_F4, {0x1E, 0x71, 0x1F, 0x1C}},
        {"F5 common background", {0x1E, 0x71, 0x1F, 0x1B}, KEY_F5, {0x2E, 0x72, 0x2F, 0x2B}},
        {"F5 wraps both", {0x7E, 0x7F, 0xF0, 0x7B}, KEY_F5, {0x0E, 0x78, 0x80, 0x0B}},
        {"other keys", {0x1E, 0x71, 0x1F, 0x1B}, KEY_F9, {0x1E, 0x71, 0x1F, 0x1B}},
    };
    for (const Case& c : cases) {
        ScreenColours got = change_colours(c.before, c.key);
        EXPECT_EQ(got.normal, c.after.normal) << c.what;
        EXPECT_EQ(got.inverse, c.after.inverse) << c.what;
        EXPECT_EQ(got.bright, c.after.bright) << c.what;
        EXPECT_EQ(got.dim, c.after.dim) << c.what;
    }
}

// Each test starts with a fresh screen and a default block whose colours are 1E 71 1F 1B. bytes()
// points into the string itself, so the editor's writes show up in block; the string must not be
// resized while that pointer is in use.
class ColourEditorTest : public InstallerTest {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        start_screen();
        block = default_block_bytes();
    }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(block.data()); }
    std::string block;
};

TEST_F(ColourEditorTest, BoxHelpAndSamplesInTheWorkColours) {
    put_text(0, 21, 0x07, "#####");  // marks beside and under the box
    put_text(66, 10, 0x1E, "#");
    // 25 rows of 80 cells at two bytes each, character and attribute. The copy is taken after the
    // marks are placed, so they take part in the final comparison.
    std::string before_page(reinterpret_cast<const char*>(screen_address), 4000);
    std::vector<std::string> rows;
    keys.on_read = [&] {
        // A function key counts as two bytes in the queue, so two left means F1 has been handled
        // and F10 is still to come. The test for empty rows keeps it to a single snapshot.
        if (rows.empty() && tp.keyboard.keys_left() == 2) {  // after F1, before F10
            for (int r = 0; r < 25; ++r) {
                rows.push_back(row(r));
            }
            EXPECT_EQ(tp.display.attribute(17, 6), 0x1F) << "normal sample, F1 applied";
            EXPECT_EQ(tp.display.attribute(17, 7), 0x1F) << "bright sample";
            EXPECT_EQ(tp.display.attribute(17, 8), 0x71) << "inverse sample";
            EXPECT_EQ(tp.display.attribute(17, 9), 0x1B) << "dim sample";
            EXPECT_EQ(tp.display.attribute(15, 5), 0x07);
            EXPECT_EQ(tp.display.attribute(17, 13), 0x07);
            EXPECT_FALSE(tp.video.cursor_visible());
        }
    };
    key(KEY_F1);
    key(KEY_F10);
    colour_editor(bytes());
    // Stops here if the hook never took its snapshot, since the lines below index into rows.
    ASSERT_EQ(rows.size(), 25u);
    // Two corners and 49 line cells make 51, the columns 15 to 65 inclusive.
    EXPECT_EQ(rows[5].substr(15, 51), "\xDA" + std::string(49, '\xC4') + "\xBF");
    EXPECT_EQ(rows[20].substr(15, 51), "\xC0" + std::string(49, '\xC4') + "\xD9");
    EXPECT_EQ(rows[12].substr(15, 51), "\xB3" + std::string(49, ' ') + "\xB3");
    EXPECT_EQ(rows[6].substr(17, 45), installer_text(31));
    EXPECT_EQ(rows[9].substr(17, 45), installer_text(34));
    EXPECT_EQ(rows[13].substr(17, 30), "F1 to change the normal colour");
    EXPECT_EQ(rows[17].substr(17, 34), "F5 to change the background colour");
    EXPECT_EQ(rows[19].substr(17, 24), "F10 to use these colours");
    EXPECT_EQ(rows[21].substr(0, 5), "#####") << "nothing drawn below the box";
    EXPECT_EQ(rows[10][66], '#') << "nor beside it";
    EXPECT_EQ(block[OFFSET_NORMAL], 0x1F);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen_address), 4000), before_page)
        << "the covered cells come back";
}

// F5 and F3 alter the working copy, so after F9 all four bytes must still be the defaults.
TEST_F(ColourEditorTest, AbandonKeepsTheBlocksColours) {
    key(KEY_F5);
    key(KEY_F3);
    key(KEY_F9);
    colour_editor(bytes());
    EXPECT_EQ(block.substr(OFFSET_NORMAL, 4), "\x1E\x71\x1F\x1B");
    EXPECT_EQ(keys.overruns(), 0);
}

TEST_F(ColourEditorTest, WithoutMemoryForTheSaveNothingHappens) {
    // Large blocks are taken first, then small ones, until not even 16 bytes can be had, far less
    // than the editor needs for the covered cells.
    while (far_alloc(1024) != nullptr) {
    }
    while (far_alloc(16) != nullptr) {
    }
    std::string before(reinterpret_cast<const char*>(screen_address), 4000);
    key(KEY_F1);
    colour_editor(bytes());
    EXPECT_EQ(block[OFFSET_NORMAL], 0x1E);
    // Both bytes of F1 are still queued, which shows that the editor returned before waiting for a
    // key.
    EXPECT_EQ(tp.keyboard.keys_left(), 2u) << "no key read";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen_address), 4000), before);
}

TEST_F(ColourEditorTest, FromTheColoursPage) {
    // F1 opens the editor on page 0 only; after F1 and F10 there the page shows CUSTOM and
    // Enter puts the colour preset back.
    key(KEY_DOWN);
    key(KEY_F1);  // page 1: nothing
    key(KEY_UP);
    key(KEY_F1);
    // The first F1 on page 0 opens the editor and this one steps normal from 0x1E to 0x1F. The
    // first F10 then closes the editor and the second ends the page list.
    key(KEY_F1);
    key(KEY_F10);
    key(KEY_F10);
    page_selector(bytes());
    EXPECT_EQ(block[OFFSET_NORMAL], 0x1F);
    EXPECT_EQ(row(3).substr(32, 6), "CUSTOM");
    // The colours match neither preset now, and from such a state Enter goes to the colour preset,
    // not to monochrome.
    key(KEY_ENTER);
    key(KEY_F10);
    page_selector(bytes());
    EXPECT_EQ(block.substr(OFFSET_NORMAL, 4), "\x1E\x71\x1F\x1B");
    EXPECT_EQ(row(3).substr(32, 6), "COLOUR");
    EXPECT_EQ(keys.overruns(), 0);
}

}  // namespace
}  // namespace pxr::instl
