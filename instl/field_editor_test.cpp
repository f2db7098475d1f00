/*
 * Runs the field editor on a simulated screen with keys queued beforehand. Most tests go through
 * the edit helper, which adds the closing Enter, places the cursor and also checks that the
 * returned length fits the text and that no read went beyond the queue. Hooks on the keyboard read
 * record what is visible between keys; they fire once per byte, so an extended key such as Home
 * gives two records. The memory tests use up or measure far memory around a call.
 */
#include "instl/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instl/installer_fixture.h"
#include "instl/screen_cells.h"
#include "platform/real_memory.h"

namespace pxr::instl {
namespace {

constexpr int FIELD_COLUMN = 10;
constexpr int FIELD_ROW = 4;

class FieldEditorTest : public InstallerTest {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        start_screen();
    }
    // Runs the editor at (10, 4) with the keys (Enter is added) and returns the result.
    std::string edit(int width, const char* preset, const std::vector<uint16_t>& script) {
        for (uint16_t k : script) {
            key(k);
        }
        key(KEY_ENTER);
        set_cursor(FIELD_COLUMN, FIELD_ROW);
        // Holds widths up to 63, as the editor writes up to width + 1 bytes.
        char result[64] = {};
        int length = edit_field(width, preset, result);
        EXPECT_EQ(length, static_cast<int>(std::string(result).size()));
        EXPECT_EQ(keys.overruns(), 0);
        return result;
    }
    std::string field(int width) const { return tp.display.text(FIELD_COLUMN, FIELD_ROW, width); }
};

// Goes through uint8_t so that a character above 0x7F does not turn into a negative value and then
// into a large key code.
std::vector<uint16_t> chars(const std::string& s) {
    std::vector<uint16_t> k;
    for (char c : s) {
        k.push_back(static_cast<uint8_t>(c));
    }
    return k;
}

TEST_F(FieldEditorTest, KeysActOnTheText) {
    struct Case {
        const char* what;
        int width;
        const char* preset;
        std::vector<uint16_t> keys;
        std::string result;
    };
    // The last preset is split into two literals because a 'c' straight after \x1B would be read
    // as one more hex digit. Its carriage return, escape and backspace are dropped, leaving "abc".
    const Case cases[] = {
        {"preset as typed", 6, "abc", {}, "abc"},
        {"preset cut to width", 3, "1000", {}, "100"},
        {"append at the end", 6, "abc", chars("de"), "abcde"},
        {"fourth character ignored", 3, "", chars("1234"), "123"},
        {"overwrite inside", 6, "abcd", {KEY_HOME, 'X', 'Y'}, "XYcd"},
        {"insert inside", 6, "abcd", {KEY_INS, KEY_HOME, 'X'}, "Xabcd"},
        {"insert when full ignored", 4, "abcd", {KEY_INS, KEY_HOME, 'X'}, "abcd"},
        {"insert toggled off again", 6, "abcd", {KEY_INS, KEY_INS, KEY_HOME, 'X'}, "Xbcd"},
        {"backspace at the end", 6, "abcd", {KEY_BACKSPACE}, "abc"},
        {"backspace inside", 6, "abcd", {KEY_LEFT, KEY_BACKSPACE}, "abd"},
        {"backspace at the start", 6, "abcd", {KEY_HOME, KEY_BACKSPACE}, "abcd"},
        {"backspace on empty", 6, "", {KEY_BACKSPACE}, ""},
        {"delete inside", 6, "abcd", {KEY_HOME, KEY_RIGHT, KEY_DEL}, "acd"},
        {"delete at the end", 6, "abcd", {KEY_DEL}, "abcd"},
        {"left stops at 0", 6, "ab", {KEY_LEFT, KEY_LEFT, KEY_LEFT, 'X'}, "Xb"},
        {"right stops at the end",
         6,
         "ab",
         {KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 'c'},
         "abc"},
        {"end after home", 6, "ab", {KEY_HOME, KEY_END, 'c'}, "abc"},
        {"escape erases", 6, "abcd", {KEY_LEFT, KEY_ESC}, ""},
        {"escape then typing", 6, "abcd", {KEY_ESC, 'z'}, "z"},
        {"other keys ignored", 6, "ab", {KEY_F1, KEY_UP, 0x01, 0x80, 0xFF}, "ab"},
        {"delete character typed", 6, "", {0x7F}, "\x7F"},
        {"preset controls not typed",
         6,
         "a\rb\x1B"
         "c\b",
         {},
         "abc"},
    };
    // The cases share one screen, and each call puts the cursor back at the field's start and ends
    // with its own Enter, so no case leaves keys for the next.
    for (const Case& c : cases) {
        EXPECT_EQ(edit(c.width, c.preset, c.keys), c.result) << c.what;
    }
}

// The field is 5 wide but 6 cells are read: the sixth must keep the X written beforehand, which
// shows that the editor stays within its width.
TEST_F(FieldEditorTest, FieldShowsTextThenUnderscoresAndTheCursor) {
    std::vector<std::string> shown;
    std::vector<int> cursor_columns;
    keys.on_read = [&] {
        shown.push_back(field(6));
        uint8_t r = 0;
        uint8_t c = 0;
        tp.video.get_cursor(tp.video.active_page(), &r, &c);
        cursor_columns.push_back(c);
        EXPECT_EQ(r, FIELD_ROW);
    };
    put_text(FIELD_COLUMN, FIELD_ROW, 0x07, "XXXXXXXX");
    edit(5, "abcd", {KEY_HOME, KEY_DEL, KEY_BACKSPACE, KEY_ESC});
    // Bytes read: Home (2), Del (2), Backspace at position 0 (1), Esc (1), Enter (1).
    ASSERT_EQ(shown.size(), 7u);
    // Recorded before Home is read: the preset is in place, one underscore is left and the cursor
    // stands after the 'd'.
    EXPECT_EQ(shown[0], "abcd_X");
    EXPECT_EQ(cursor_columns[0], FIELD_COLUMN + 4);
    // Index 2 is the first byte of Del, so Home has been applied by then.
    EXPECT_EQ(cursor_columns[2], FIELD_COLUMN);
    // Index 4 is the Backspace read and shows the effect of Del. Index 5 looks the same because
    // Backspace at position 0 removes nothing, and index 6 follows Esc.
    EXPECT_EQ(shown[4], "bcd__X");
    EXPECT_EQ(shown[5], "bcd__X");
    EXPECT_EQ(shown[6], "_____X");
    EXPECT_EQ(cursor_columns[6], FIELD_COLUMN);
}

TEST_F(FieldEditorTest, CursorShapeFollowsTheMode) {
    std::vector<uint8_t> starts;
    keys.on_read = [&] { starts.push_back(tp.video.cursor_shape().start); };
    edit(5, "", {KEY_INS, KEY_INS});
    // Two bytes for each Ins and one for Enter. Indexes 0, 2 and 4 therefore show the shape at the
    // start, after the first Ins and after the second.
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[0], 5);
    EXPECT_EQ(starts[2], 3) << "insert mode: tall cursor";
    EXPECT_EQ(tp.video.cursor_shape().end, 6);
    EXPECT_EQ(starts[4], 5);
    EXPECT_EQ(tp.video.cursor_shape().start, 5);
}

TEST_F(FieldEditorTest, NoScratchMemoryGivesAnEmptyResult) {
    // Blocks of 64 bytes use up most of the memory quickly; single bytes then take the rest, so
    // even a 7-byte scratch buffer cannot be had.
    while (far_alloc(64) != nullptr) {
    }
    while (far_alloc(1) != nullptr) {
    }
    key('a');
    set_cursor(FIELD_COLUMN, FIELD_ROW);
    char result[8] = "old";
    EXPECT_EQ(edit_field(6, "preset", result), 0);
    EXPECT_STREQ(result, "");
    // The queued 'a' is still there: the editor gave up before reading a key, and the old contents
    // of result were replaced by an empty string.
    EXPECT_EQ(tp.keyboard.keys_left(), 1u);
}

TEST_F(FieldEditorTest, ScratchIsGivenBack) {
    // Measured around a whole edit, so a scratch buffer left allocated would show as a difference.
    uint32_t free_before = far_free_bytes();
    edit(48, "C:\\CAT\\", {'x'});
    EXPECT_EQ(far_free_bytes(), free_before);
}

}  // namespace
}  // namespace pxr::instl
