/*
 * Checks the compiled text table, the rules for replacing its texts from PXRINSTL.RES, and
 * format_text. The replacement tests write a real resource file on the test drive, load it and
 * compare the slots with what they held before or should hold now. The table is global and
 * outlives a test, so the fixture resets it around each one, and the test without the fixture
 * resets it itself.
 */
#include "instl/installer_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instl/installer_fixture.h"

namespace pxr::instl {
namespace {

// The data is stored exactly as given, so a terminating zero is there only if the string contains
// one.
struct TextResource {
    const char* type;
    uint32_t number;
    std::string data;
};

class InstallerTextsTest : public InstallerTest {
  protected:
    // Starts a new resource file and appends in the order given, which matters where two resources
    // name the same slot. A failed assertion leaves only this helper, not the test that called it.
    void write_texts(const std::vector<TextResource>& resources) {
        ASSERT_TRUE(res_create("PXRINSTL.RES", "installer texts"));
        uint16_t h = res_open("PXRINSTL.RES");
        ASSERT_NE(h, 0);
        for (const TextResource& r : resources) {
            ASSERT_TRUE(res_append(h, r.type, r.number, static_cast<uint16_t>(r.data.size()),
                                   r.data.data()));
        }
        res_close(h);
    }
};

// A zero-terminated text of exactly n bytes.
std::string terminated(const std::string& text, size_t n) {
    // The count n includes the zero and must be at least 1. Short texts are padded with x and long
    // ones cut: terminated("Short", 10) is "Shortxxxx" and a zero.
    std::string s = text.substr(0, n - 1);
    s.resize(n - 1, 'x');
    return s + std::string(1, '\0');
}

TEST(InstallerTexts, CompiledTextsAndKinds) {
    reset_installer_texts();
    EXPECT_STREQ(installer_text(SLOT_NOT_FOUND), "Can't find %s.\r\n");
    EXPECT_STREQ(installer_text(7), "   \x17 to move \x11\xC4\xD9 edits, F10 ends");
    // The kind is sized because 67 characters would not fit a fixed slot's 42 bytes.
    EXPECT_EQ(std::strlen(installer_text(SLOT_SELECTOR_HELP)), 67u);
    EXPECT_EQ(installer_text_entry(SLOT_SELECTOR_HELP).kind, TEXT_SIZED);
    for (int slot = SLOT_SAMPLE_NORMAL; slot < SLOT_SAMPLE_NORMAL + 4; ++slot) {
        EXPECT_EQ(std::strlen(installer_text(slot)), 45u) << slot;
        EXPECT_EQ(installer_text_entry(slot).kind, TEXT_SIZED) << slot;
    }
    for (int slot = SLOT_FIRST_LABEL; slot < SLOT_FIRST_LABEL + 13; ++slot) {
        EXPECT_EQ(std::strlen(installer_text(slot)), 27u) << slot;
    }
    EXPECT_STREQ(installer_text(SLOT_FIRST_LABEL + 9), "Page eject delay (seconds):");
    // Compares the pointers, not the characters: both slots must use one buffer.
    EXPECT_EQ(installer_text_entry(19).text, installer_text_entry(20).text);
    EXPECT_STREQ(installer_text(SLOT_NOT_UPDATED), "Update error - %s unchanged.\r\n");
    for (int slot = SLOT_NOT_UPDATED + 1; slot < INSTALLER_TEXT_COUNT; ++slot) {
        EXPECT_EQ(installer_text_entry(slot).kind, TEXT_NONE) << slot;
        EXPECT_STREQ(installer_text(slot), "") << slot;
    }
}

TEST_F(InstallerTextsTest, ReplacementsWithinTheSlotsCapacityAreTaken) {
    // Copied into strings, because the returned pointers lead to the buffers that the cases
    // overwrite.
    const std::string label = installer_text(43);
    const std::string sample = installer_text(31);
    struct Case {
        const char* what;
        const char* type;
        uint32_t number;
        std::string data;
        int slot;
        std::string expected;
    };
    // The sizes sit on both sides of each limit: 42 bytes for a fixed slot, and 45 + 1 = 46 for a
    // sample line. Calling c_str() drops the stored zero from the expected text, since
    // installer_text is compared only up to its terminator.
    const Case cases[] = {
        {"fixed slot, 20 bytes", "TEXT", 43, terminated("Overhead (KB):", 20), 43,
         terminated("Overhead (KB):", 20).c_str()},
        {"fixed slot, 43 bytes", "TEXT", 43, terminated("Overhead", 43), 43, label},
        {"sized slot, 46 bytes", "TEXT", 31, terminated("Plain", 46), 31,
         terminated("Plain", 46).c_str()},
        {"sized slot, 47 bytes", "TEXT", 31, terminated("Plain", 47), 31, sample},
        {"number with a high word", "TEXT", 0x10000u + 43, terminated("High", 10), 43, label},
        {"another type", "TEXX", 43, terminated("Other", 10), 43, label},
        {"no zero: the tail stays", "TEXT", 43, "ABC", 43, "ABC" + label.substr(3)},
    };
    for (const Case& c : cases) {
        // Without this a case would start from the text of the one before, and for the sized slot
        // also from a changed capacity.
        reset_installer_texts();
        write_texts({{c.type, c.number, c.data}});
        load_installer_texts("PXRINSTL.RES");
        EXPECT_EQ(installer_text(c.slot), c.expected) << c.what;
    }
}

TEST_F(InstallerTextsTest, SlotsWithoutTextAndLaterResources) {
    std::vector<std::string> before;
    for (int slot = 0; slot < INSTALLER_TEXT_COUNT; ++slot) {
        before.emplace_back(installer_text(slot));
    }
    // Slot 50 exists but has no text, and 56 is the first number past the table, so both are
    // ignored. Slot 2 is replaced twice and the later text wins.
    write_texts({{"TEXT", 50, terminated("ignored", 8)},
                 {"TEXT", 56, terminated("ignored", 8)},
                 {"TEXT", 2, terminated("Stopped", 8)},
                 {"TEXT", 2, terminated("Halted", 7)}});
    load_installer_texts("PXRINSTL.RES");
    for (int slot = 0; slot < INSTALLER_TEXT_COUNT; ++slot) {
        if (slot != SLOT_ABORTED) {
            EXPECT_EQ(installer_text(slot), before[slot]) << slot;
        }
    }
    EXPECT_STREQ(installer_text(SLOT_ABORTED), "Halted");
}

TEST_F(InstallerTextsTest, FullFixedReplacementWithoutZeroStaysTerminated) {
    // All 42 bytes are used and none is zero, so the text ends only at the untouched zero that
    // follows in the slot's larger buffer.
    write_texts({{"TEXT", 0, std::string(FIXED_TEXT_SIZE, 'Z')}});
    load_installer_texts("PXRINSTL.RES");
    EXPECT_EQ(std::string(installer_text(0)), std::string(FIXED_TEXT_SIZE, 'Z'));
}

TEST_F(InstallerTextsTest, SizedSlotShrinksWithItsReplacement) {
    // After a shorter text the slot takes at most that text's length + 1.
    write_texts({{"TEXT", 32, terminated("Short", 10)}, {"TEXT", 32, terminated("Longer", 11)}});
    // The first resource leaves 9 characters in the slot, so it now takes 10 bytes. The second has
    // 11 and is refused, although the compiled text would have left room for 46.
    load_installer_texts("PXRINSTL.RES");
    EXPECT_EQ(std::string(installer_text(32)), terminated("Short", 10).c_str());
}

TEST_F(InstallerTextsTest, MissingOrDamagedFileKeepsCompiledTexts) {
    // The first load finds no file; the second finds one that is not a resource file. Neither may
    // change a text.
    load_installer_texts("PXRINSTL.RES");
    EXPECT_STREQ(installer_text(SLOT_ABORTED), "Aborted");
    tp.write_host_file("PXRINSTL.RES", "not a resource file at all");
    load_installer_texts("PXRINSTL.RES");
    EXPECT_STREQ(installer_text(SLOT_ABORTED), "Aborted");
}

TEST(FormatText, ConversionsTakeArgumentsInOrder) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // Every case gets the arguments "PXR" and "0". They are already text, so %d takes "PXR"
    // without complaint, and the first case simply leaves "0" unused. With three conversions the
    // last one finds no argument and stays.
    const std::vector<Case> cases = {
        {"%s updated.\r\n", "PXR updated.\r\n"},
        {"   PXR installer version %d.%d", "   PXR installer version PXR.0"},
        {"100%% %x %s%s", "100% %x PXR0"},
        {"%s %s %s", "PXR 0 %s"},
        {"trailing %", "trailing %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_text(c.text, {"PXR", "0"}), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace pxr::instl
