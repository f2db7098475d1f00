// Floppy mode over today's media: a drive letter that follows the card, stick or disc mounted
// last (found again at every prompt, wherever the host mounted it), camera cards catalogued
// from the folders of their DCIM folder, a card pulled during its pictures, no card at the
// prompt, and a mapped folder that is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/host_media.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/print_job.h"
#include "pxr/print/print_test_support.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/resources.h"
#include "pxr/services/startup_fixture.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;
using testing_support::formats_and_data;
using testing_support::PrintBench;

// Keys from a list, Esc once it is used up; a hook runs before key i is read, another at every
// poll for a waiting key (which the print job makes for every line).
class MediaKeyboard : public Keyboard {
  public:
    bool key_waiting() override {
        if (on_poll) {
            on_poll();
        }
        return false;
    }
    uint8_t read_key_byte() override {
        auto hook = hooks.find(reads);
        if (hook != hooks.end()) {
            hook->second();
        }
        ++reads;
        uint16_t key = KEY_ESC;
        if (!keys.empty()) {
            key = keys.front();
            keys.pop_front();
        }
        return static_cast<uint8_t>(key);
    }

    std::deque<uint16_t> keys;
    std::map<int, std::function<void()>> hooks;
    std::function<void()> on_poll;
    int reads = 0;
};

// A small grey picture.
std::string pgm(uint8_t level) {
    return "P5\n12 8\n255\n" + std::string(96, static_cast<char>(level));
}

class FloppyMediaTest : public ::testing::Test {
  protected:
    FloppyMediaTest() : bench_(formats_and_data()) {
        format_count = 0;
        res_enumerate(resource_handle, startup_visitor, nullptr);
        std::strcpy(pattern_list, "*.PGM;");
        config().printer_type = PRINTER_POSTSCRIPT;
        config().detailed_names = 1;
        config().eject_delay = 0;
        config().floppy_beep = 0;
        struct stat info {};
        stat(bench_.tp.root().c_str(), &info);
        device_ = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
        media_.roots = {bench_.tp.host_path("media")};
        media_.mount_table = bench_.tp.host_path("mountinfo");
        media_.sysfs = bench_.tp.host_path("sys");
        media_.labels = bench_.tp.host_path("by-label");
        bench_.tp.write_host_file("mountinfo", "");
    }
    ~FloppyMediaTest() override {
        unload_format_modules();
        format_count = 0;
        pattern_list[0] = '\0';
    }

    // Makes A: follow the medium and the current drive, with this test's keyboard.
    void use_removable_drive() {
        bench_.tp.map_removable('A', media_);
        bench_.tp.set_current_drive('A');
        install_keyboard();
    }
    // After the test platform has built its file layer anew: this test's keyboard, and the
    // resource file open again in the new layer.
    void install_keyboard() {
        Platform p = platform();
        p.keyboard = &keys_;
        set_platform(p);
        resource_handle = res_open("C:\\PXR.RES");
        ASSERT_NE(resource_handle, 0);
    }
    // Mounts a card (on the test folder's file system, as each card is on its own): its folder
    // appears and a line for it ends the mount table. Pulling it takes both away.
    void mount(const std::string& name, const std::vector<std::string>& pictures) {
        fs::create_directories(bench_.tp.host_path("media/" + name));
        uint8_t level = 20;
        for (const std::string& picture : pictures) {
            bench_.tp.write_host_file("media/" + name + "/" + picture, pgm(level += 30));
        }
        table_ += std::to_string(++mounts_) + " 1 " + device_ + " / " +
                  bench_.tp.host_path("media/" + name) + " rw - vfat " + name + " rw\n";
        bench_.tp.write_host_file("mountinfo", table_);
    }
    void pull(const std::string& name) {
        table_.clear();
        bench_.tp.write_host_file("mountinfo", table_);
        fs::remove_all(bench_.tp.host_path("media/" + name));
    }
    // Floppy mode as F2 in the selector runs it; the run's page is ended afterwards.
    uint16_t run_floppy_mode() {
        file_action(FileEntry{}, 0, 0);
        uint16_t result = file_action(FileEntry{}, KEY_F2, 0);
        file_action(FileEntry{}, 0, 0);
        return result;
    }
    // The second label line of every picture printed, in order ("Vol: NAME - A:\\\\DIR").
    std::vector<std::string> volume_lines() const {
        std::vector<std::string> lines;
        std::string printed = bench_.printed();
        std::regex show(R"(\((Vol: [^)]*)\) show)");
        for (std::sregex_iterator it(printed.begin(), printed.end(), show), end; it != end; ++it) {
            lines.push_back((*it)[1]);
        }
        return lines;
    }
    std::vector<std::string> names_printed() const {
        std::vector<std::string> names;
        std::string printed = bench_.printed();
        std::regex show(R"(\(([A-Z0-9_]+\.PGM) - )");
        for (std::sregex_iterator it(printed.begin(), printed.end(), show), end; it != end; ++it) {
            names.push_back((*it)[1]);
        }
        return names;
    }
    bool screen_shows(const std::string& text) const {
        for (int row = 0; row < 25; ++row) {
            if (bench_.tp.display.row_text(row).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    PrintBench bench_;
    MediaKeyboard keys_;
    MediaSource media_;
    std::string device_;
    std::string table_;
    int mounts_ = 40;
};

TEST_F(FloppyMediaTest, ThreeCardsInARowEachUnderItsOwnName) {
    use_removable_drive();
    // Prompt 1: a camera's card. Prompt 2: a card with its pictures at the root. Prompt 3: a
    // card without pictures, then the no-images box. Prompt 4: Esc.
    keys_.keys = {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC};
    keys_.hooks[0] = [&] {
        mount("EOS_DIGITAL", {"DCIM/101CANON/IMG_0101.PGM", "DCIM/100CANON/IMG_0002.PGM",
                              "DCIM/100CANON/IMG_0001.PGM", "ROOT.PGM", "DCIM/LOOSE.PGM"});
    };
    keys_.hooks[1] = [&] {
        pull("EOS_DIGITAL");
        mount("CARD_0417", {"TWO.PGM", "ONE.PGM", "SUB/DEEP.PGM"});
    };
    bool saw_no_images = false;
    keys_.hooks[2] = [&] {
        pull("CARD_0417");
        mount("EMPTY", {});
        bench_.tp.write_host_file("media/EMPTY/NOTES.TXT", "no pictures here");
    };
    keys_.hooks[3] = [&] { saw_no_images = screen_shows("There are no images files"); };

    EXPECT_EQ(run_floppy_mode(), ACTION_OK);
    EXPECT_TRUE(saw_no_images);
    EXPECT_EQ(names_printed(), (std::vector<std::string>{"IMG_0001.PGM", "IMG_0002.PGM",
                                                         "IMG_0101.PGM", "ONE.PGM", "TWO.PGM"}));
    EXPECT_EQ(volume_lines(),
              (std::vector<std::string>{"Vol: EOS_DIGITAL - A:\\\\DCIM\\\\100CANON",
                                        "Vol: EOS_DIGITAL - A:\\\\DCIM\\\\100CANON",
                                        "Vol: EOS_DIGITAL - A:\\\\DCIM\\\\101CANON",
                                        "Vol: CARD_0417 - A:\\\\", "Vol: CARD_0417 - A:\\\\"}));
    EXPECT_EQ(keys_.reads, 5);
}

TEST_F(FloppyMediaTest, NoCardAtThePromptIsADriveThatIsNotReady) {
    use_removable_drive();
    keys_.keys = {KEY_ENTER, ' ', KEY_ENTER, KEY_ESC};
    bool told = false;
    keys_.hooks[1] = [&] {
        told = screen_shows("That drive is off line or") && screen_shows("no medium is mounted");
    };
    keys_.hooks[2] = [&] { mount("STICK", {"A.PGM"}); };
    EXPECT_EQ(run_floppy_mode(), ACTION_OK);
    EXPECT_TRUE(told);
    EXPECT_EQ(volume_lines(), (std::vector<std::string>{"Vol: STICK - A:\\\\"}));
}

TEST_F(FloppyMediaTest, ACardPulledDuringItsPicturesEndsItsFilesAndTheRunGoesOn) {
    use_removable_drive();
    forget_walk_failures();
    keys_.keys = {KEY_ENTER, KEY_ENTER, KEY_ESC};
    keys_.hooks[0] = [&] {
        mount("CARD_1", {"DCIM/100CANON/P1.PGM", "DCIM/100CANON/P2.PGM", "DCIM/100CANON/P3.PGM",
                         "DCIM/101CANON/P4.PGM", "DCIM/101CANON/P5.PGM"});
    };
    keys_.on_poll = [&] {
        if (current_print_run()->page.images_printed == 1 &&
            fs::exists(bench_.tp.host_path("media/CARD_1"))) {
            pull("CARD_1");  // while P2 is read: it is open and is printed whole
        }
    };
    bool told = false;
    keys_.hooks[1] = [&] {
        keys_.on_poll = nullptr;
        told = screen_shows(
            "Drive A: disk gone (the medium is no longer mounted); 3 files not printed");
        mount("CARD_2", {"Q1.PGM"});
    };
    EXPECT_EQ(run_floppy_mode(), ACTION_OK | ACTION_DONE);
    EXPECT_TRUE(told);
    EXPECT_EQ(names_printed(), (std::vector<std::string>{"P1.PGM", "P2.PGM", "Q1.PGM"}));
    // P2, read whole from its open file, is labelled with the card and folder it came from.
    EXPECT_EQ(volume_lines(), (std::vector<std::string>{"Vol: CARD_1 - A:\\\\DCIM\\\\100CANON",
                                                        "Vol: CARD_1 - A:\\\\DCIM\\\\100CANON",
                                                        "Vol: CARD_2 - A:\\\\"}));
    std::vector<std::string> listed;
    for (const WalkFailure& failure : walk_failures()) {
        listed.push_back(failure.message);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "DCIM\\100CANON\\P3.PGM not printed: the disk was removed",
                          "DCIM\\101CANON\\P4.PGM not printed: the disk was removed",
                          "DCIM\\101CANON\\P5.PGM not printed: the disk was removed"}));
    std::string printed = bench_.printed();
    EXPECT_EQ(printed.substr(printed.size() - 7), "%%EOF\r\n");
}

TEST_F(FloppyMediaTest, ACameraCardInAFolderDriveIsCataloguedFromItsDcimFolders) {
    std::string card = bench_.tp.host_path("card");
    for (const char* picture :
         {"DCIM/101CANON/C.PGM", "DCIM/100CANON/B.PGM", "DCIM/100CANON/A.PGM", "DCIM/README.PGM"}) {
        bench_.tp.write_host_file(std::string("card/") + picture, pgm(90));
    }
    bench_.tp.map_drive('A', card);
    bench_.tp.set_current_drive('A');
    install_keyboard();
    keys_.keys = {KEY_ENTER, KEY_ESC};
    EXPECT_EQ(run_floppy_mode(), ACTION_OK);
    EXPECT_EQ(names_printed(), (std::vector<std::string>{"A.PGM", "B.PGM", "C.PGM"}));
    EXPECT_EQ(volume_lines(), (std::vector<std::string>{"Vol: NONE - A:\\\\DCIM\\\\100CANON",
                                                        "Vol: NONE - A:\\\\DCIM\\\\100CANON",
                                                        "Vol: NONE - A:\\\\DCIM\\\\101CANON"}));
    std::string current;
    EXPECT_TRUE(platform().files->current_directory(0, &current));
    EXPECT_EQ(current, "") << "back at the card's root";
}

TEST_F(FloppyMediaTest, AMappedFolderThatIsMissingSaysSo) {
    bench_.tp.map_drive('D', bench_.tp.host_path("floppy"));
    bench_.tp.set_current_drive('D');
    install_keyboard();
    fs::remove_all(bench_.tp.host_path("floppy"));
    keys_.keys = {KEY_ENTER, ' ', KEY_ESC};
    bool missing = false;
    bool no_images = false;
    keys_.hooks[1] = [&] {
        missing = screen_shows("That drive is off line or") && screen_shows("missing.");
        no_images = screen_shows("There are no images files");
    };
    EXPECT_EQ(run_floppy_mode(), ACTION_OK);
    EXPECT_TRUE(missing);
    EXPECT_FALSE(no_images);
    EXPECT_EQ(keys_.reads, 3);
}

}  // namespace
}  // namespace pxr
