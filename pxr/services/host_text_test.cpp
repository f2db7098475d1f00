// Host names as characters, and the shortening rules of labels and screen rows.
#include "pxr/services/host_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pxr {
namespace {

// Each code is 1 wide in both advance and ink, so an extent equals the number of bytes and a room
// of 25 in the cases below reads as 25 characters.
CodeWidths unit_widths() {
    CodeWidths w;
    for (int c = 0; c < 256; ++c) {
        w.advance[c] = 1;
        w.ink_right[c] = 1;
    }
    return w;
}

TEST(HostTextTest, NamesAreReadAsComposedCharacters) {
    // The literal with the bad bytes is split before "b" because a hex escape takes in the hex
    // digits that follow it, and "b" is one. The cut case holds two bytes of a three-byte
    // character, and each gives its own NOT_UTF8.
    struct Case {
        const char* name;
        std::string utf8;
        std::u32string characters;
    } cases[] = {
        {"ASCII", "CAT.GIF", U"CAT.GIF"},
        {"composed", "\xC3\x89t\xC3\xA9", U"\u00C9t\u00E9"},
        {"accent stored after its letter", "E\xCC\x81t", U"\u00C9t"},
        {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC.jpg", U"\u6771\u4EAC.jpg"},
        {"emoji", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"bytes that are not UTF-8",
         "a\xE9\xFF"
         "b",
         U"a\uFFFD\uFFFDb"},
        {"cut UTF-8", "x\xE6\x9D", U"x\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host_characters(c.utf8), c.characters) << c.name;
    }
}

TEST(HostTextTest, ShorteningKeepsTheEndOfNamesAndFolders) {
    CodeWidths w = unit_widths();
    // The phone's name has 29 characters for a room of 25: the mark takes 1, and the other 24 are
    // split into 8 from the front and 16 from the end.
    struct Case {
        const char* name;
        char kind;  // m: middle, s: start, e: end
        std::string text;
        double room;
        std::string shortened;
    } cases[] = {
        {"a name that fits", 'm', "CAT.GIF", 7, "CAT.GIF"},
        {"a phone's name", 'm', "PXL_20240612_101530123.MP.jpg", 25, "PXL_2024~101530123.MP.jpg"},
        {"a very narrow room", 'm', "IMG_20240612.jpg", 4, "I~pg"},
        {"room for the mark alone", 'm', "IMG.jpg", 1, "~"},
        {"no room", 'm', "IMG.jpg", 0.5, ""},
        {"a folder that fits", 's', "~/Pictures", 10, "~/Pictures"},
        {"a folder after a separator", 's', "/home/me/Pictures/2024/Summer", 22,
         "~/Pictures/2024/Summer"},
        {"a folder whose last part is too long", 's', "/srv/a_very_long_folder_name", 10,
         "~lder_name"},
        {"a line", 'e', "Vol: NONE - C:\\PICTURES", 14, "Vol: NONE - C~"},
    };
    for (const Case& c : cases) {
        std::string got = c.kind == 'm'   ? shorten_middle(w, c.text, c.room, "~")
                          : c.kind == 's' ? shorten_start(w, c.text, c.room, "~", '/')
                                          : shorten_end(w, c.text, c.room, "~");
        EXPECT_EQ(got, c.shortened) << c.name;
    }
}

// Characters of different widths, one whose ink reaches past its advance: at every room the
// shortened text fits, keeps its last character and, in the middle, more of its end.
TEST(HostTextTest, ShortenedTextsFitWhateverTheWidths) {
    CodeWidths w = unit_widths();
    for (int c = 'A'; c <= 'Z'; ++c) {
        w.advance[c] = w.ink_right[c] = 3;
    }
    w.advance['f'] = 1;
    w.ink_right['f'] = 2.5;  // an italic f's hook
    w.advance['~'] = w.ink_right['~'] = 2;
    const std::string name = "WIDE_and_narrow_f_Names_f.jpf";
    // Starts at 4.5 ("~" advances 2 and the ink of "f" ends 2.5 further on) and stops short of the
    // name's own extent, so the name has to lose characters at each room. The widths are multiples
    // of 0.5, so the steps skip no possible extent.
    for (double room = w.extent("~f"); room < w.extent(name); room += 0.5) {
        std::string middle = shorten_middle(w, name, room, "~");
        EXPECT_LE(w.extent(middle), room) << middle;
        EXPECT_EQ(middle.back(), 'f') << room;
        size_t mark = middle.find('~');
        // Ends the test when there is no mark, as npos would spoil the length sums below. The name
        // has no "~" of its own, so the first one found is the mark.
        ASSERT_NE(mark, std::string::npos) << room;
        EXPECT_EQ(name.compare(0, mark, middle, 0, mark), 0) << middle;
        EXPECT_GE(middle.size() - mark - 1, mark) << "the end is kept longer: " << middle;
        // This folder is 32.5 wide and fits whole in the larger rooms, so a mark is not asked for,
        // only the fit.
        std::string start = shorten_start(w, "/Pictures/F/2024/Summer_f", room, "~", '/');
        EXPECT_LE(w.extent(start), room) << start;
        std::string end = shorten_end(w, name, room, "~");
        EXPECT_LE(w.extent(end), room) << end;
    }
    // "a" advances 1 and the ink of "f" ends 2.5 after that, past its advance of 1: 3.5, not 2.
    EXPECT_EQ(w.extent("af"), 3.5) << "the last character's ink counts";
}

}  // namespace
}  // namespace pxr
