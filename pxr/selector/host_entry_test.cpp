// The host's names on the selector's screen: the folder on row 1, the highlighted entry's host
// name, size and date on row 19, the details box of F4, and the host file named under the
// delete and rename boxes.
#include "pxr/selector/host_entry.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "pxr/selector/selector_fixture.h"
#include "pxr/services/resources.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Été à Paris.jpg as UTF-8, and as the screen's code page 437 shows it.
const char* const PARIS = "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris.gif";
const char* const PARIS_SHOWN = "\x90t\x82 \x85 Paris.gif";

TEST(HostEntryTextTest, NamesSizesAndDatesAsTheScreenShowsThem) {
    EXPECT_EQ(screen_text(PARIS), PARIS_SHOWN);
    EXPECT_EQ(screen_text("\xE6\x9D\xB1\xE4\xBA\xAC.gif"), "\xFE\xFE.gif") << "small squares";
    EXPECT_EQ(screen_text("a\x01"
                          "b\xFF"),
              "a\xFE"
              "b\xFE");
    EXPECT_EQ(size_text(0), "0 bytes");
    EXPECT_EQ(size_text(1), "1 byte");
    EXPECT_EQ(size_text(999), "999 bytes");
    EXPECT_EQ(size_text(1234567), "1,234,567 bytes");
    EXPECT_EQ(size_text(4294967295u), "4,294,967,295 bytes");
    // 2024-06-12 10:15:30: date (44 << 9) | (6 << 5) | 12, time (10 << 11) | (15 << 5) | 15.
    EXPECT_EQ(date_text((44 << 9) | (6 << 5) | 12, (10 << 11) | (15 << 5) | 15),
              "2024-06-12 10:15");
}

class HostEntryTest : public SelectorTest {
  protected:
    HostEntryTest() {
        tp_.system.env["HOME"] = tp_.root();
        write("Photos 2024/" + std::string(PARIS), std::string(1234, 'x'));
        write("Photos 2024/CAT.GIF", "cat");
        write("Photos 2024/" + long_name(), "long");
        std::tm when{};
        when.tm_year = 124;
        when.tm_mon = 5;
        when.tm_mday = 12;
        when.tm_hour = 10;
        when.tm_min = 15;
        when.tm_isdst = -1;
        utimbuf times{std::mktime(&when), std::mktime(&when)};
        EXPECT_EQ(utime(tp_.host_path("Photos 2024/" + std::string(PARIS)).c_str(), &times), 0);
        EXPECT_TRUE(platform().files->change_directory("PHOTOS~1").ok);
    }

    void write(const std::string& path, const std::string& content) {
        tp_.write_host_file(path, content);
    }

    static std::string long_name() {
        return "PXL_20240612_101530123.MP holiday at the seaside with the whole family, grandma "
               "and the dog, in the sun - copy (2).gif";
    }
};

TEST_F(HostEntryTest, TheHighlightedEntryAndTheFolderAreShown) {
    // The list: "..", CAT.GIF, ETEAPA~1.GIF, PXL_20~1.GIF.
    run({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F5});
    EXPECT_EQ(text(shot(0), 29, 0, 22), "[ Hit F4 for details ]");
    EXPECT_EQ(text(shot(0), 3, FOLDER_ROW, 74), "~/Photos 2024" + std::string(61, ' '));
    EXPECT_EQ(text(shot(0), 3, ENTRY_ROW, 20), "..  the folder above");
    std::string cat = text(shot(1), 3, ENTRY_ROW, 74);
    EXPECT_EQ(cat.substr(0, 8), "CAT.GIF ");
    EXPECT_EQ(cat.find("3 bytes   "), 74 - 26u) << cat;
    std::string paris = text(shot(2), 3, ENTRY_ROW, 74);
    EXPECT_EQ(paris.substr(0, 15), PARIS_SHOWN);
    EXPECT_EQ(paris.substr(74 - 30), "1,234 bytes   2024-06-12 10:15") << paris;
    // A name too long for the row loses its middle and keeps its end.
    std::string shortened = text(shot(3), 3, ENTRY_ROW, 74);
    EXPECT_EQ(shortened.substr(0, 8), "PXL_2024") << shortened;
    EXPECT_NE(shortened.find("..."), std::string::npos) << shortened;
    EXPECT_NE(shortened.find("copy (2).gif   4 bytes"), std::string::npos) << shortened;
}

TEST_F(HostEntryTest, DeleteAndRenameBoxesNameTheHostFile) {
    run({KEY_DOWN, KEY_DOWN, 'D', 'N', 'R', KEY_ESC, KEY_ENTER, KEY_UP, 'D', 'N', KEY_F5});
    EXPECT_TRUE(shows(shot(3), "Y to delete ETEAPA~1.GIF"));
    EXPECT_TRUE(shows(shot(3), std::string(" File: ") + PARIS_SHOWN + " "));
    EXPECT_TRUE(shows(shot(5), "New name for ETEAPA~1.GIF"));
    EXPECT_TRUE(shows(shot(5), std::string(" File: ") + PARIS_SHOWN + " "));
    EXPECT_TRUE(fs::exists(tp_.host_path("Photos 2024/" + std::string(PARIS))));
    // An 8.3 name in upper case is its own host name: no second box.
    EXPECT_TRUE(shows(shot(9), "Y to delete CAT.GIF"));
    EXPECT_FALSE(shows(shot(9), " File: "));
}

// F4 on a picture: its format module tells the pixel size.
TEST_F(HostEntryTest, F4ShowsTheDetailsOfTheHighlightedEntry) {
    fs::copy_file(fs::path(PXR_SOURCE_DIR) / "demo/images/LINES.GIF",
                  tp_.host_path("Photos 2024/" + std::string(PARIS)),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(PXR_BUILD_DIR) / "PXR.RES", tp_.host_path("PXR.RES"));
    resource_handle = res_open_for_reading("C:\\PXR.RES");
    ASSERT_NE(resource_handle, 0);
    res_enumerate(
        resource_handle,
        [](ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context) {
            return std::memcmp(entry->type, "IFMT", 4) == 0
                       ? startup_visitor(entry, handle, index, context)
                       : 1;
        },
        nullptr);
    run({KEY_DOWN, KEY_DOWN, KEY_F4, ' ', KEY_DOWN, KEY_F4, ' ', KEY_HOME, KEY_F4, ' ', KEY_F5});
    const ScreenShot& box = shot(3);
    EXPECT_TRUE(shows(box, std::string(" Name:    ") + PARIS_SHOWN + " "));
    EXPECT_TRUE(shows(box, " Folder:  ~/Photos 2024 "));
    EXPECT_TRUE(shows(box, " Size:    2,995 bytes "));
    EXPECT_TRUE(shows(box, " Changed: "));
    EXPECT_TRUE(shows(box, " Picture: 320 by 240 pixels, 8 colours "));
    EXPECT_TRUE(shows(box, " Listed:  ETEAPA~1.GIF "));
    EXPECT_TRUE(shows(box, "Hit any key"));
    EXPECT_EQ(key_calls().size(), 1u) << "F4 is the selector's own; only F5 is handed over";
    // A picture that is not one, and the folder above.
    EXPECT_TRUE(shows(shot(6), " Picture: not readable as a picture "));
    EXPECT_TRUE(shows(shot(9), " Kind:    folder "));
    EXPECT_FALSE(shows(shot(9), " Picture:"));
    res_close(resource_handle);
    resource_handle = 0;
}

}  // namespace
}  // namespace pxr
