#include "pxr/startup/driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/program_exit.h"
#include "pxr/services/resources.h"
#include "pxr/services/startup_fixture.h"
#include "pxr/startup/program_run_fixture.h"

namespace pxr {
namespace {

using testing::format_resource;
using testing::init_resource;
using testing::RawResource;
using testing::resource_file;
using testing::screen_resource;
using testing::text_resource;

// Keys for the file selector, which flushes waiting keys before each scan: this keyboard never
// reports a key as waiting, and ends the program with status 99 when the script runs out.
// With stop_at_end, a stop signal arrives instead when the script runs out, and from then on
// every key is Esc, as on the host.
class KeyScript : public testing::QueuedKeys {
  public:
    bool key_waiting() override { return stopped(); }
    uint8_t read_key_byte() override {
        if (bytes.empty() && stop_at_end != nullptr) {
            stop_at_end->stop_status = 128 + 15;
        }
        if (stopped()) {
            if (++reads_after_stop > 10) {
                throw ProgramExit{98};  // the program did not leave
            }
            return KEY_ESC;
        }
        return QueuedKeys::read_key_byte();
    }
    bool stopped() const { return stop_at_end != nullptr && stop_at_end->stop_requested(); }
    TestSystem* stop_at_end = nullptr;
    int reads_after_stop = 0;
};

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install_keys();
        testing::reset_program_state();
    }
    void TearDown() override { testing::reset_program_state(); }

    int run(std::vector<std::string> args = {}) { return testing::run_pxr_main(std::move(args)); }

    void install_keys() {
        // A copy of the current platform with only the keyboard exchanged, so files, video and
        // system stay those of tp.
        Platform p = platform();
        p.keyboard = &keys;
        set_platform(p);
    }

    // Leaves the file selector: Esc, then Y to confirm.
    void push_leave_keys() {
        keys.push(KEY_ESC);
        keys.push('Y');
    }

    void write_res(const std::vector<RawResource>& resources) {
        tp.write_host_file("PXR.RES", resource_file(resources));
    }

    TestPlatform tp;
    KeyScript keys;
};

TEST_F(DriverTest, StartUpFailuresNameWhatIsMissing) {
    struct Case {
        const char* what;
        std::vector<RawResource> resources;
        bool file;
        const char* message;
    };
    // With both missing, INIT is named, as it is checked first. The case without a file has to
    // stay first, because the later ones write PXR.RES and do not remove it.
    const std::vector<Case> cases = {
        {"no file", {}, false, "Error loading PXR.RES\n"},
        {"no INIT", {screen_resource()}, true, "Error loading INIT\n"},
        {"no SCRD", {init_resource()}, true, "Error loading SCRD\n"},
        {"neither", {format_resource(0, "GIF")}, true, "Error loading INIT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_resources();
        tp.system.stdout_text.clear();
        if (c.file) {
            write_res(c.resources);
        }
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(tp.system.stdout_text, c.message);
        EXPECT_EQ(screen_address, nullptr);  // nothing of the screen was set up
    }
}

TEST_F(DriverTest, ReplacedErrorTextIsUsedAfterTheScan) {
    std::string text("Missing %s!\n");
    // The literal's own terminator is not copied into the string; without this zero byte the rest
    // of the longer compiled text would remain after the replacement.
    text.push_back('\0');
    write_res({text_resource(11, text), screen_resource()});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(tp.system.stdout_text, "Missing INIT!\n");
}

TEST_F(DriverTest, SummaryNeedsNoResourceFile) {
    EXPECT_EQ(run({"?"}), 0);
    EXPECT_NE(tp.system.stdout_text.find("Pixorel command line parameter overrides:"),
              std::string::npos);
    EXPECT_EQ(tp.system.stdout_text.find("Error loading"), std::string::npos);
}

TEST_F(DriverTest, BreakBeforeTheScreenIsKnownEndsTheProgram) {
    // Ends while the command line is read, with the break handler installed but the screen not yet
    // looked for.
    run({"?"});
    ASSERT_TRUE(tp.system.break_handler);
    EXPECT_FALSE(tp.system.break_handler());
}

TEST_F(DriverTest, NormalRunLeavesThroughTheExitScreen) {
    write_res(
        {init_resource(), screen_resource(), format_resource(0, "GIF"), format_resource(1, "PCX")});
    tp.write_host_file("IMAGES/A.TXT", "x");
    tp.files->change_directory("\\IMAGES");
    std::strcpy(config().program_path, "C:\\");
    push_leave_keys();
    EXPECT_EQ(run(), 0);
    EXPECT_STREQ(start_directory, "C:\\IMAGES");
    EXPECT_STREQ(pattern_list, "*.GIF;*.PCX;");
    EXPECT_NE(screen_address, nullptr);
    EXPECT_EQ(resource_handle, 0);  // closed by the exit screen
    EXPECT_FALSE(tp.display.active());
    EXPECT_TRUE(tp.video.cursor_visible());
    EXPECT_EQ(tp.video.text_attribute(), 0x0F);
    EXPECT_EQ(tp.display.attribute(0, 0), 0x0F);
    // Column 79 of row 24 is the last cell of an 80 by 25 screen, so the clearing reached both
    // corners.
    EXPECT_EQ(tp.display.attribute(79, 24), 0x0F);
    EXPECT_NE(tp.system.stdout_text.find(message_text(34)), std::string::npos);
}

// A stop signal while the selector waits for a key: the program leaves at once, without the
// exit question, through the exit screen, back in the start directory, with 128 + the signal.
TEST_F(DriverTest, AStopLeavesThroughTheExitScreenWithTheSignalsStatus) {
    write_res({init_resource(), screen_resource(), format_resource(0, "GIF")});
    tp.write_host_file("IMAGES/A.GIF", "x");
    tp.files->change_directory("\\IMAGES");
    std::strcpy(config().program_path, "C:\\");
    keys.push(KEY_DOWN);
    keys.push(KEY_ENTER);  // into nothing: A.GIF is a file
    keys.stop_at_end = &tp.system;
    // 128 + 15, the number of SIGTERM.
    EXPECT_EQ(run(), 143);
    EXPECT_TRUE(tp.system.catching_stops);
    EXPECT_EQ(keys.reads_after_stop, 1);  // the Esc that the stop made; no answer asked for
    EXPECT_EQ(resource_handle, 0);
    EXPECT_FALSE(tp.display.active());
    EXPECT_TRUE(tp.video.cursor_visible());
    EXPECT_NE(tp.system.stdout_text.find(message_text(34)), std::string::npos);
    std::string directory;
    // Drives count from 0, so 2 is C.
    ASSERT_TRUE(tp.files->current_directory(2, &directory));
    EXPECT_EQ(directory, "IMAGES");
}

TEST_F(DriverTest, StartDirectoryTextIsUsedAndTheUserComesBack) {
    std::string pics("D:\\PICS");
    pics.push_back('\0');
    tp.map_drive('D', tp.host_path("d-drive"));
    install_keys();
    tp.write_host_file("d-drive/PICS/A.GIF", "x");
    write_res(
        {init_resource(), screen_resource(), format_resource(0, "GIF"), text_resource(33, pics)});
    // The selector lists D:\PICS: ".." first, then A.GIF, which D and Y delete.
    keys.push(KEY_DOWN);
    keys.push('D');
    keys.push('Y');
    push_leave_keys();
    EXPECT_EQ(run(), 0);
    // The file held "x", so an empty result means that it is gone, and with it that the selector
    // worked in D:\PICS.
    EXPECT_TRUE(tp.read_host_file("d-drive/PICS/A.GIF").empty());
    // Captured before the change to D:\PICS, so it names where the user began.
    EXPECT_STREQ(start_directory, "C:\\");
    std::string directory;
    EXPECT_EQ(tp.files->current_drive(), 2);
    ASSERT_TRUE(tp.files->current_directory(2, &directory));
    EXPECT_EQ(directory, "");
}

TEST_F(DriverTest, BreakAfterTheScreenIsKnownParksTheCursorAndGoesOn) {
    write_res({init_resource(), screen_resource()});
    push_leave_keys();
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(tp.system.break_handler);
    // Puts a visible cursor on the screen, so that the check below can only pass if the handler
    // hides it.
    console_set_cursor(5, 5);
    console_set_cursor_shape(6, 7);
    EXPECT_TRUE(tp.system.break_handler());
    EXPECT_FALSE(tp.video.cursor_visible());
}

TEST_F(DriverTest, FatalExitShowsTheMessageAfterTheExitScreen) {
    write_res({init_resource(), screen_resource()});
    push_leave_keys();
    // This run sets start_directory, which the exit screen in fatal_exit changes back to, and
    // leaves the resource handle closed.
    EXPECT_EQ(run(), 0);
    tp.system.stdout_text.clear();
    int status = -1;
    try {
        fatal_exit("Can't allocate memory");
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    const std::string& out = tp.system.stdout_text;
    ASSERT_GE(out.size(), 22u);
    // 21 characters and a newline; the exit notice comes before them.
    EXPECT_EQ(out.substr(out.size() - 22), "Can't allocate memory\n");
}

}  // namespace
}  // namespace pxr
