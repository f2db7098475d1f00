/*
 * Checks the message table from its compiled contents to a box on the screen. The fixture resets
 * the table around each test, since it is shared by the whole process. Replacements take the full
 * path: the bytes are written to a host file, opened through the DOS file layer and applied by
 * replace_message_text. The expected texts are spelled out here, so a change of wording, padding
 * or entry number in the compiled table shows up as a failure.
 */
#include "pxr/services/message_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pxr/services/screen_test_fixture.h"

namespace pxr {
namespace {

// Splits at each carriage return and keeps what follows the last one, so a text with no return
// gives one line and a text ending in one gives an extra empty line.
std::vector<std::string> box_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Every box formatted with arguments of its own conversions.
std::string formatted_box(int n) {
    // Entries 6 to 9 hold a %-12.12s and entry 50 a %c; the other boxes have no conversions. A box
    // that gains one needs a case here, or it would be formatted without its argument.
    switch (n) {
        case 6:
        case 7:
        case 8:
        case 9:
            return format_message(n, "HOLIDAY.JPG");
        case 50:
            return format_message(n, 'A');
        default:
            return format_message(n);
    }
}

class MessageTableTest : public ::testing::Test {
  protected:
    // Reset on both sides: the table outlives the fixture, so a text replaced in one test would
    // otherwise still be there in the next.
    MessageTableTest() { reset_message_table(); }
    ~MessageTableTest() override { reset_message_table(); }

    // Applies a TEXT resource of that number holding `data`.
    void replace(uint32_t number, const std::string& data, uint16_t declared_size = 0) {
        // A declared_size of 0 stands for the real length of the data; another value lets the
        // header promise more bytes than the file holds.
        ResEntryHeader header = {
            {'T', 'E', 'X', 'T'},
            number,
            declared_size != 0 ? declared_size : static_cast<uint16_t>(data.size())};
        screen.tp().write_host_file("TEXT.DAT", data);
        DosFiles& files = *platform().files;
        uint16_t handle = files.open_file("C:\\TEXT.DAT", OPEN_READ);
        // A failed ASSERT leaves this helper, not the test that called it; the table is then
        // unchanged and the test's own checks follow.
        ASSERT_NE(handle, 0);
        replace_message_text(header, handle);
        files.close_file(handle);
    }

    ScreenFixture screen;
};

TEST_F(MessageTableTest, KindsAndBoxGeometry) {
    int counts[3] = {};
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        const MessageEntry& e = message_entry(n);
        switch (e.kind) {
            case TEXT_BOX:
                ++counts[0];
                EXPECT_EQ(e.width, 28) << n;
                EXPECT_EQ(e.height, n == 0 ? 20 : 5) << n;
                break;
            case TEXT_FIXED:
                ++counts[1];
                EXPECT_EQ(e.width, 0) << n;
                EXPECT_LT(std::strlen(e.text), FIXED_TEXT_SIZE) << n;
                break;
            case TEXT_SIZED:
                ++counts[2];
                EXPECT_EQ(e.height, 0) << n;
                break;
            default:
                ADD_FAILURE() << "entry " << n << " has kind " << e.kind;
        }
    }
    // The three kinds add up to the whole table: 16 + 30 + 6 = 52.
    EXPECT_EQ(counts[0], 16);
    EXPECT_EQ(counts[1], 30);
    EXPECT_EQ(counts[2], 6);
}

TEST_F(MessageTableTest, BoxesAreFramedLinesOf29Characters) {
    const std::string top = "\xDA" + std::string(27, '\xC4') + "\xBF";
    const std::string bottom = "\xC0" + std::string(27, '\xC4') + "\xD9";
    const std::string separator = "\xC3" + std::string(27, '\xC4') + "\xB4";
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        if (message_entry(n).kind != TEXT_BOX) {
            continue;
        }
        std::string text = formatted_box(n);
        // Lines are separated, not ended, by '\r'; one at the end would add an empty line after
        // the bottom frame.
        EXPECT_NE(text.back(), '\r') << n;
        std::vector<std::string> lines = box_lines(text);
        // Entry 5 has two text lines, so four with its frame, although its height is 5 like that
        // of the other small boxes.
        size_t expected_lines = n == 5 ? 4 : message_entry(n).height;
        ASSERT_EQ(lines.size(), expected_lines) << n;
        EXPECT_EQ(lines.front(), top) << n;
        EXPECT_EQ(lines.back(), bottom) << n;
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            if (n == 0 && i == 15) {
                EXPECT_EQ(lines[i], separator);
                continue;
            }
            ASSERT_EQ(lines[i].size(), 29u) << "entry " << n << " line " << i;
            EXPECT_EQ(lines[i].front(), '\xB3') << n;
            EXPECT_EQ(lines[i].back(), '\xB3') << n;
        }
    }
}

TEST_F(MessageTableTest, TextsAsCompiled) {
    struct Case {
        int n;
        int line;  // box line, -1 for a whole text
        std::string text;
    };
    const std::string enter = "\x11\xC4\xD9";
    // These are raw texts, so a line with a conversion is not 29 characters long here. In entry 6
    // the 8 characters of %-12.12s will fill 12 cells, so the raw line has 25; in entry 50 the 2
    // of %c will fill one, so it has 30 less 1 for each cell saved only once formatted.
    const Case cases[] = {
        {0, 1, "\xB3 \x1B\x17\x1A to move               \xB3"},
        {0, 12, "\xB3 U to untag a file name    \xB3"},
        {0, 13, "\xB3 " + enter + " to change directories \xB3"},
        {0, 14, "\xB3" + std::string(27, ' ') + "\xB3"},
        {2, 2, "\xB3      doesn't exist.       \xB3"},
        {5, 2, "\xB3    other key to return.   \xB3"},
        {6, 1, "\xB3 Y to delete %-12.12s  \xB3"},
        {7, 2, "\xB3 (Esc " + enter + " to abort)        \xB3"},
        {39, 2, "\xB3     " + std::string(16, '\xDB') + "      \xB3"},
        {50, 2, "\xB3 drive %c and hit " + enter + " or    \xB3"},
        {51, 2, "\xB3 on this disk. Hit " + enter + "     \xB3"},
        {11, -1, "Error loading %s\n"},
        {12, -1, "[ Page %u of %u ]"},
        {16, -1, "Type EXIT to return to Pixorel\r\n"},
        {28, -1, "Printing %s \xC4 image %u of %u on page %u"},
        {29, -1, "Successful print %s \xC4 image %u of %u on page %u"},
        {32, -1, ""},
        {33, -1, ""},
        {48, -1, "Waiting for page eject - %u"},
    };
    for (const Case& c : cases) {
        std::string text = message_text(c.n);
        if (c.line >= 0) {
            text = box_lines(text).at(c.line);
        }
        EXPECT_EQ(text, c.text) << "entry " << c.n << " line " << c.line;
    }
}

TEST_F(MessageTableTest, LongTextsHaveTheirLayout) {
    EXPECT_EQ(std::strlen(message_text(28)), 39u);
    EXPECT_EQ(std::strlen(message_text(29)), 47u);

    std::string bar = message_text(36);
    // 240 characters make three rows of 80, each with a shade at columns 19, 39 and 59, which
    // gives the 9 counted below.
    ASSERT_EQ(bar.size(), 240u);
    EXPECT_EQ(bar.substr(0, 20), " F1 to print       \xB1");
    EXPECT_EQ(bar.substr(40, 19), " Esc to quit       ");
    EXPECT_EQ(std::count(bar.begin(), bar.end(), '\xB1'), 9);

    std::string help = message_text(37);
    // A heading of 68 + 2 characters and ten rows of 39 + 37 + 2: 70 + 10 * 78 = 850. The last 39
    // are the right half of the last row with its line end.
    ASSERT_EQ(help.size(), 850u);
    EXPECT_EQ(help.substr(0, 41), "Pixorel command line parameter overrides:");
    EXPECT_EQ(help.substr(68, 2), "\r\n");
    EXPECT_EQ(help.substr(70, 78), std::string("/LPn - set printer port (n=1,2 or 3)   ") +
                                       "/PSC - use PostScript printer        \r\n");
    EXPECT_EQ(help.substr(850 - 39), "/BPN - don't beep when done          \r\n");
    EXPECT_EQ(help.find("/MON"), std::string::npos);

    EXPECT_NE(format_message(35, 3, 0).find("Version 3.0"), std::string::npos);
}

TEST_F(MessageTableTest, FixedReplacementIsCutToItsBuffer) {
    // 60 bytes: a 29-character text, its terminator, then more bytes.
    std::string data = std::string(29, 'h') + '\0' + std::string(30, 'x');
    replace(13, data);
    EXPECT_EQ(std::string(message_text(13)), std::string(29, 'h'));
    // Of the 41 bytes copied, 29 are "h" and one is the zero, which leaves 11 "x" behind the
    // visible text.
    EXPECT_EQ(std::string(message_text(13) + 30), std::string(11, 'x')) << "41 bytes were copied";
    EXPECT_EQ(message_text(13)[41], '\0');

    // All 41 bytes are now text, and the 42nd, which no replacement writes, ends it.
    replace(13, std::string(60, 'y'));  // no terminator anywhere
    EXPECT_EQ(std::string(message_text(13)), std::string(41, 'y'));
}

TEST_F(MessageTableTest, SizedReplacementKeepsItsTerminator) {
    // Entry 28 is a sized text of 39 characters, so 39 of the 60 bytes are taken and the zero
    // behind them stays.
    replace(28, std::string(60, 'p'));
    EXPECT_EQ(std::string(message_text(28)), std::string(39, 'p'));
    EXPECT_EQ(message_text(28)[39], '\0');
}

TEST_F(MessageTableTest, ShorterReplacementWithAndWithoutTerminator) {
    const std::string label = "Page %u/%u";
    replace(12, label + '\0');
    EXPECT_EQ(std::string(message_text(12)), label);

    // Brings back the compiled text, so that `old` is not the label just applied.
    reset_message_table();
    const std::string old = message_text(12);
    replace(12, label);
    // The 10 bytes of the label cover the first 10 of "[ Page %u of %u ]", and "of %u ]" stays
    // behind them.
    EXPECT_EQ(std::string(message_text(12)), label + old.substr(label.size()));
}

TEST_F(MessageTableTest, StartDirectoryAndIgnoredNumbers) {
    // Entry 33 is empty but of the fixed kind, so it has room for 41 bytes; an empty sized text
    // would have room for none.
    replace(33, std::string("D:\\PICS") + '\0');
    EXPECT_STREQ(message_text(33), "D:\\PICS");

    replace(52, std::string("nothing") + '\0');
    // The low 16 bits of this number are 13, so a number cut to 16 bits would replace entry 13.
    replace(0x10000u + 13, std::string("nothing") + '\0');
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        EXPECT_EQ(std::string(message_text(n)).find("nothing"), std::string::npos) << n;
    }
}

TEST_F(MessageTableTest, LaterReplacementWinsAndShortReadChangesNothing) {
    replace(18, std::string("Lesen") + '\0');
    replace(18, std::string("Lire") + '\0');
    EXPECT_STREQ(message_text(18), "Lire");

    // 15 or more bytes are asked for and 3 arrive, so the counts differ and nothing is copied.
    replace(19, "abc", 30);  // declares 30 bytes, the file holds 3
    EXPECT_STREQ(message_text(19), "Aborting read in");
}

TEST_F(MessageTableTest, FormattingUsesAReplacementOnlyWithTheSameConversions) {
    struct Case {
        std::string replacement;
        std::string shown;
    };
    const std::string compiled = "[ Page 3 of 7 ]";
    // Flags, widths and %% may change, as the same arguments are still read. The others fall back
    // to the compiled text: among them another type or length (%s, %lu, %d), a %n, one conversion
    // too few or too many, a * that takes an argument of its own, and a lone %.
    const Case cases[] = {
        {"Seite %u von %u", "Seite 3 von 7"},
        {"100%% %-4u|%3u", "100% 3   |  7"},
        {"%s of %s", compiled},
        {"%u %u%n", compiled},
        {"%u", compiled},
        {"%u of %u on %u", compiled},
        {"%lu of %u", compiled},
        {"%*u of %u", compiled},
        {"%99999u of %u", compiled},
        {"%u of %u %", compiled},
        {"%u of %d", compiled},
    };
    for (const Case& c : cases) {
        reset_message_table();
        replace(12, c.replacement + '\0');
        EXPECT_EQ(format_message(12, 3u, 7u), c.shown) << c.replacement;
    }
}

TEST_F(MessageTableTest, BoxesAreDrawnCentredInTheInverseColour) {
    draw_message_box(6, "HOLIDAY.JPG");
    HeadlessDisplay& d = screen.display();
    // The 28 by 5 box is centred on 80 columns and 25 rows: (80 - 28) / 2 = 26 and (25 - 5) / 2 =
    // 10, so its corners are at 26, 10 and 54, 14.
    EXPECT_EQ(d.text(26, 10, 29), "\xDA" + std::string(27, '\xC4') + "\xBF");
    EXPECT_EQ(d.text(26, 11, 29), "\xB3 Y to delete HOLIDAY.JPG   \xB3");
    EXPECT_EQ(d.attribute(26, 10), TEST_INVERSE);
    EXPECT_EQ(d.attribute(54, 14), TEST_INVERSE);
    EXPECT_EQ(d.character(25, 11), ' ');

    draw_message_box(0);
    EXPECT_EQ(d.character(26, 2), 0xDA);
    EXPECT_EQ(d.character(26, 17), 0xC3);
    EXPECT_EQ(d.character(54, 21), 0xD9);
}

}  // namespace
}  // namespace pxr
