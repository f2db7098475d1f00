/*
 * Drives the installer's page list with scripted keys, then checks the returned key, the
 * configuration block edited in place and the cells left on the text screen. Each test queues its
 * keys and calls run(), which adds the ending key, since the list comes back only on F9 or F10.
 * Where the state during a run matters, a keys.on_read hook looks at the screen while the list
 * waits for a byte. The block lives as long as the test, so later runs see earlier changes unless
 * the test resets it.
 */
#include "instl/page_selector.h"

#include <gtest/gtest.h>

#include <string>

#include "instl/block_fields.h"
#include "instl/colour_editor.h"
#include "instl/install_pages.h"
#include "instl/installer_fixture.h"

namespace pxr::instl {
namespace {

// Page n sits on screen row 3 + n. Its label starts in column 4 and ends with the colon in column
// 30; the value starts in column 32. The helpers and tests count on this.
class PageSelectorTest : public InstallerTest {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        start_screen();
        block = default_block_bytes();
    }

    // Runs the page list on the block with the keys, ending it with F10.
    uint16_t run(uint16_t last = KEY_F10) {
        // The ending key goes in behind whatever the test has queued; without it the list would
        // read past the script, which the overrun check reports.
        key(last);
        uint16_t end = page_selector(bytes());
        EXPECT_EQ(keys.overruns(), 0) << "the script ran out";
        return end;
    }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(block.data()); }
    uint16_t word(size_t offset) const { return block_word(block, offset); }
    // What the page's row shows after its label.
    std::string shown_value(int page) const {
        // Column 32 follows the 27-character label and a blank. On a blank value find_last_not_of
        // gives npos, and npos + 1 wraps to 0, so the result is an empty string.
        std::string value = row(3 + page).substr(32);
        return value.substr(0, value.find_last_not_of(' ') + 1);
    }
    // Counts on the list opening at page 0 in each run, so page 9 takes nine Down keys and page 0
    // none.
    void go_to(int page) {
        for (int i = 0; i < page; ++i) {
            key(KEY_DOWN);
        }
    }

    std::string block;
};

TEST_F(PageSelectorTest, ScreenLayout) {
    run();
    EXPECT_EQ(row(1).substr(0, 29), "   PXR installer version 3.0 ");
    EXPECT_EQ(tp.display.attribute(0, 1), 0x70);
    EXPECT_EQ(tp.display.attribute(79, 1), 0x70);
    EXPECT_EQ(row(24).substr(0, 67), installer_text(SLOT_SELECTOR_HELP));
    EXPECT_EQ(tp.display.attribute(79, 24), 0x70);
    const char* expected[PAGE_COUNT] = {
        "            Screen colours: COLOUR",
        "              Printer port: LPT1",
        "              Printer type: POSTSCRIPT",
        "    Print colour images as: ERROR DIFFUSED",
        "         Extra memory type: VIRTUAL",
        "         Image orientation: LANDSCAPE",
        "     Scale to fit in frame: YES",
        " Print detailed file names: YES",
        " Memory overhead in Kbytes: 48",
        "Page eject delay (seconds): 10",
        "         Show page numbers: YES",
        "   Beep for floppy changes: YES",
        "              Pixorel path:",
    };
    for (int page = 0; page < PAGE_COUNT; ++page) {
        std::string r = row(3 + page);
        // Last filled column - 4 + 1 is the length, hence the - 3: the path row ends at column 30,
        // giving 27 characters and so an empty default path.
        EXPECT_EQ(r.substr(4, r.find_last_not_of(' ') - 3), expected[page]) << page;
        EXPECT_EQ(tp.display.attribute(4, 3 + page), 0x07) << page;
    }
    EXPECT_FALSE(tp.video.cursor_visible());
}

TEST_F(PageSelectorTest, MovingWrapsAtBothEnds) {
    struct Case {
        std::vector<uint16_t> moves;
        int reached;
    };
    // Down, Up, Up, Up goes 1, 0, 12, 11. In the fourth case End and Up reach 11, where F1, Left
    // and a letter must not move the highlight.
    const Case cases[] = {
        {{KEY_UP}, 12},
        {{KEY_END, KEY_DOWN}, 0},
        {{KEY_DOWN, KEY_DOWN, KEY_HOME}, 0},
        {{KEY_END, KEY_UP, KEY_F1, KEY_LEFT, 'a'}, 11},
        {{KEY_DOWN, KEY_UP, KEY_UP, KEY_UP}, 11},
    };
    for (const Case& c : cases) {
        for (uint16_t k : c.moves) {
            key(k);
        }
        // The highlighted page is the one whose label is drawn inverse while a key is read.
        int highlighted = -1;
        keys.on_read = [&] {
            // F10 arrives as two bytes, so two left means that all moves are done and the
            // highlight rests on its final page; after the run no label is inverse any more.
            if (tp.keyboard.keys_left() == 2) {  // F10 to come
                for (int page = 0; page < PAGE_COUNT; ++page) {
                    if (tp.display.attribute(4, 3 + page) == 0x70) {
                        highlighted = page;
                    }
                }
            }
        };
        run();
        EXPECT_EQ(highlighted, c.reached);
    }
}

TEST_F(PageSelectorTest, OnlyTheCurrentLabelIsInverseWhileAKeyIsRead) {
    std::vector<std::string> seen;
    keys.on_read = [&] {
        std::string attributes;
        for (int page = 0; page < PAGE_COUNT; ++page) {
            attributes.push_back(tp.display.attribute(4, 3 + page) == 0x70 ? '#' : '.');
        }
        seen.push_back(attributes);
        EXPECT_EQ(tp.display.attribute(31, 3), 0x07) << "values stay plain";
        EXPECT_FALSE(tp.video.cursor_visible());
    };
    key(KEY_DOWN);
    run();
    ASSERT_EQ(seen.size(), 4u);  // two bytes each for Down and F10
    // Entries 0 and 1 belong to the two bytes of Down, 2 and 3 to those of F10, so entry 2 is the
    // first look after the move.
    EXPECT_EQ(seen[0], "#............");
    EXPECT_EQ(seen[2], ".#...........");
    EXPECT_EQ(tp.display.attribute(4, 4), 0x07) << "drawn plain after the last key";
}

TEST_F(PageSelectorTest, ColoursPageCyclesPresets) {
    run();
    EXPECT_EQ(shown_value(PAGE_COLOURS), "COLOUR");
    key(KEY_ENTER);
    run();
    EXPECT_EQ(shown_value(PAGE_COLOURS), "MONOCHROME");
    EXPECT_EQ(block.substr(OFFSET_NORMAL, 4), "\x07\x70\x0F\x01");
    key(KEY_ENTER);
    run();
    EXPECT_EQ(shown_value(PAGE_COLOURS), "COLOUR");
    EXPECT_EQ(block.substr(OFFSET_NORMAL, 4), "\x1E\x71\x1F\x1B");

    block[OFFSET_DIM] = 0x01;  // one monochrome colour among the others
    run();
    EXPECT_EQ(shown_value(PAGE_COLOURS), "CUSTOM");
    key(KEY_ENTER);
    run();
    EXPECT_EQ(shown_value(PAGE_COLOURS), "COLOUR") << "custom becomes colour, not monochrome";
}

// The cases hold stored words, not list positions: the printer type goes between 8 and 3. Enter
// also brings an unlisted word back into the list, as printer type 5 becomes 3.
TEST_F(PageSelectorTest, EnterStepsThroughEachPagesValues) {
    struct Case {
        int page;
        uint16_t before;
        uint16_t after;
        const char* shown_after;
    };
    const Case cases[] = {
        {1, 0, 1, "LPT2"},
        {1, 2, 0, "LPT1"},
        {2, 8, 3, "LASERJET PLUS"},
        {2, 3, 8, "POSTSCRIPT"},
        {2, 5, 3, "LASERJET PLUS"},
        {3, 1, 2, "POSTSCRIPT HALFTONES"},
        {3, 2, 0, "BAYER"},
        {4, 3, 4, "EXTENDED OR VIRTUAL"},
        {4, 5, 1, "VIRTUAL"},
        {4, 9, 1, "VIRTUAL"},
        {5, 1, 0, "PORTRAIT"},
        {5, 4, 0, "PORTRAIT"},
        {6, 1, 0, "NO"},
        {7, 0, 1, "YES"},
        {10, 1, 0, "NO"},
        {11, 7, 1, "YES"},
    };
    // Indexed by page number. The zeros stand for the colours, the two number pages and the path,
    // which no case here uses.
    const size_t fields[PAGE_COUNT] = {0,
                                       OFFSET_PRINTER_PORT,
                                       OFFSET_PRINTER_TYPE,
                                       OFFSET_DITHER,
                                       OFFSET_MEMORY_TYPE,
                                       OFFSET_ORIENTATION,
                                       OFFSET_FIT,
                                       OFFSET_DETAILED,
                                       0,
                                       0,
                                       OFFSET_PAGE_NUMBERS,
                                       OFFSET_FLOPPY_BEEP,
                                       0};
    for (const Case& c : cases) {
        block = default_block_bytes();
        set_block_word(block, fields[c.page], c.before);
        go_to(c.page);
        key(KEY_ENTER);
        run();
        EXPECT_EQ(word(fields[c.page]), c.after) << "page " << c.page << " from " << c.before;
        EXPECT_EQ(shown_value(c.page), c.shown_after) << "page " << c.page;
    }
}

TEST_F(PageSelectorTest, ValuesOutsideTheListShowNothing) {
    set_block_word(block, OFFSET_PRINTER_TYPE, 5);
    set_block_word(block, OFFSET_MEMORY_TYPE, 0);
    set_block_word(block, OFFSET_FIT, 2);
    run();
    EXPECT_EQ(shown_value(2), "");
    EXPECT_EQ(shown_value(4), "");
    EXPECT_EQ(shown_value(6), "");
}

TEST_F(PageSelectorTest, NumberEntries) {
    struct Case {
        const char* what;
        int page;
        std::vector<uint16_t> keys;  // after Enter on the page
        uint16_t expected;
        bool bell;
    };
    // Escape first empties the field, which opens holding the current value; without it the digits
    // would be added to the preset, as 0 after 48 makes 480.
    auto typed = [](const std::string& s) {
        std::vector<uint16_t> k = {KEY_ESC};
        for (char c : s) {
            k.push_back(static_cast<uint8_t>(c));
        }
        k.push_back(KEY_ENTER);
        return k;
    };
    // For the overhead 16 and 256 are accepted, while 15, 300 and 480 ring the bell and leave 48.
    // For the typed delay of 10 only the bell shows the refusal, as the stored value is 10 anyway.
    // After Home a 6 replaces the 4 of 48, giving 68.
    const Case cases[] = {
        {"300 refused", PAGE_MEMORY_OVERHEAD, typed("300"), 48, true},
        {"256 accepted", PAGE_MEMORY_OVERHEAD, typed("256"), 256, false},
        {"16 accepted", PAGE_MEMORY_OVERHEAD, typed("16"), 16, false},
        {"15 refused", PAGE_MEMORY_OVERHEAD, typed("15"), 48, true},
        {"10 refused", PAGE_EJECT_DELAY, typed("10"), 10, true},
        {"fourth digit ignored", PAGE_EJECT_DELAY, typed("1000"), 100, false},
        {"not a number", PAGE_EJECT_DELAY, typed("2x0"), 10, true},
        {"empty leaves it", PAGE_EJECT_DELAY, {KEY_ESC, KEY_ENTER}, 10, false},
        {"preset kept", PAGE_MEMORY_OVERHEAD, {KEY_ENTER}, 48, false},
        {"preset extended to 480", PAGE_MEMORY_OVERHEAD, {'0', KEY_ENTER}, 48, true},
        {"preset edited", PAGE_MEMORY_OVERHEAD, {KEY_HOME, '6', KEY_ENTER}, 68, false},
    };
    for (const Case& c : cases) {
        block = default_block_bytes();
        tp.system.stdout_text.clear();
        go_to(c.page);
        key(KEY_ENTER);
        for (uint16_t k : c.keys) {
            key(k);
        }
        run();
        size_t field = c.page == PAGE_EJECT_DELAY ? OFFSET_EJECT_DELAY : OFFSET_OVERHEAD;
        EXPECT_EQ(word(field), c.expected) << c.what;
        EXPECT_EQ(tp.system.stdout_text, c.bell ? "\a" : "") << c.what;
        EXPECT_EQ(shown_value(c.page), std::to_string(c.expected)) << c.what;
    }
}

TEST_F(PageSelectorTest, NumberEntryEditsOverTheValue) {
    std::string field;
    int column = 0;
    int row_at = 0;
    keys.on_read = [&] {
        // End takes two bytes, Enter one and F10 two, so five bytes left is the moment the open
        // field waits for its first key.
        if (tp.keyboard.keys_left() == 5) {  // the field is up; End, Enter and F10 to come
            field = tp.display.text(32, 12, 4);
            uint8_t r = 0;
            uint8_t c = 0;
            tp.video.get_cursor(tp.video.active_page(), &r, &c);
            column = c;
            row_at = r;
        }
    };
    go_to(PAGE_EJECT_DELAY);
    key(KEY_ENTER);
    key(KEY_END);
    key(KEY_ENTER);
    run();
    // The field is three cells wide with underscores for the free ones, and column 35 stays blank.
    // The cursor starts behind the value, in column 34; row 12 is 3 + page 9.
    EXPECT_EQ(field, "10_ ");
    EXPECT_EQ(column, 34);
    EXPECT_EQ(row_at, 12);
    EXPECT_EQ(word(OFFSET_EJECT_DELAY), 10);
}

TEST_F(PageSelectorTest, PathEntry) {
    struct Case {
        const char* typed;
        std::string stored;
    };
    // Lower case is raised and a missing final backslash added, but a present one is not doubled.
    // An empty entry clears the path, while an empty number entry keeps the old number.
    const Case cases[] = {
        {"c:\\cat", "C:\\CAT\\"},
        {"C:\\CAT\\", "C:\\CAT\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        block = default_block_bytes();
        // Gives the entry something to replace: if only the first byte were cleared for the empty
        // path, the check for zeros below would find the rest.
        std::memcpy(block.data() + OFFSET_PATH, "D:\\OLD\\", 7);
        key(KEY_END);
        key(KEY_ENTER);
        key(KEY_ESC);
        text(c.typed);
        key(KEY_ENTER);
        run();
        std::string path = block.substr(OFFSET_PATH, PATH_SIZE);
        EXPECT_EQ(path.substr(0, path.find('\0')), c.stored) << c.typed;
        EXPECT_EQ(path.find_first_not_of('\0', path.find('\0')), std::string::npos)
            << "rest of the path zero";
        EXPECT_EQ(shown_value(PAGE_PATH), c.stored) << c.typed;
    }
}

// The value follows the label's real length: nine characters from column 4, a blank, then 48 in
// column 14. shown_value() counts on column 32 and cannot be used here.
TEST_F(PageSelectorTest, ReplacedLabelMovesTheValue) {
    char label[] = "Overhead:";
    std::memcpy(installer_text_entry(SLOT_FIRST_LABEL + 8).text, label, sizeof label);
    run();
    EXPECT_EQ(row(11).substr(4, 12), "Overhead: 48");
}

TEST_F(PageSelectorTest, AbortIsReturned) {
    EXPECT_EQ(run(KEY_F9), KEY_F9);
    EXPECT_EQ(run(KEY_F10), KEY_F10);
}

}  // namespace
}  // namespace pxr::instl
