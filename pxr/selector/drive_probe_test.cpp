// What the user is told of a drive that cannot be read: the off-line box and the host's box
// below it, from the log-in key and from the no-files dialogue.
#include "pxr/selector/drive_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_media.h"
#include "pxr/selector/selector_fixture.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

class OfflineDriveTest : public SelectorTest {
  protected:
    // A: follows the medium (none is mounted), D: is a folder, E: a folder that is missing. The
    // folders have extensions, so that C:, which holds them, lists no directory.
    void map_drives() {
        MediaSource media;
        media.roots = {tp_.host_path("media"), "/run/media/me"};
        media.mount_table = tp_.host_path("mountinfo");
        tp_.write_host_file("mountinfo", "");
        tp_.map_removable('A', media);
        map_drive('D', tp_.host_path("d.dir"));
        map_drive('E', tp_.host_path("e.dir"));
        fs::remove_all(tp_.host_path("e.dir"));
    }
};

TEST_F(OfflineDriveTest, TheHostsBoxSaysWhatTheLetterIsAndWhichLettersAreMapped) {
    map_drives();
    tp_.write_host_file("A.GIF", "a");
    const std::string mapped = " PXR_DRIVES maps A: D: E:.";
    struct Case {
        uint16_t letter;
        std::string says;
    };
    const Case cases[] = {
        {'b', "B: stands for no host folder." + mapped},
        {'e', "E: is the folder " + tp_.host_path("e.dir") + ", which is missing." + mapped},
        {'a',
         "A: is the removable medium mounted most recently, and no medium is mounted. Insert a "
         "card, stick or disc and try again once it is mounted (below " +
             tp_.host_path("media") + ", /run/media/me)." + mapped},
    };
    for (const Case& c : cases) {
        int drive = c.letter - 'a';
        EXPECT_EQ(joined(offline_drive_lines(drive)), c.says) << c.says;
        keyboard_ = PhotoKeyboard();
        install_keyboard();
        run({'L', c.letter, ' '});
        EXPECT_TRUE(shows(shot(2), "That drive is off line or"));
        EXPECT_TRUE(shows(shot(2), offline_drive_lines(drive).front())) << c.says;
        EXPECT_EQ(platform().files->current_drive(), 2);
    }
}

TEST_F(OfflineDriveTest, ACardMountedMeanwhileIsFoundWhenItsDriveIsLoggedIn) {
    map_drives();
    tp_.write_host_file("A.GIF", "a");
    struct stat info {};
    stat(tp_.root().c_str(), &info);
    // The card is mounted (its folder and its line in the mount table) after the first try.
    keyboard_.hooks[3] = [&] {
        tp_.write_host_file("media/CARD/ON_CARD.GIF", "c");
        tp_.write_host_file("mountinfo", "50 1 " + std::to_string(major(info.st_dev)) + ":" +
                                             std::to_string(minor(info.st_dev)) + " / " +
                                             tp_.host_path("media/CARD") + " rw - vfat c rw\n");
    };
    run({'L', 'a', ' ', 'L', 'a'});
    EXPECT_TRUE(shows(shot(2), "no medium is mounted"));
    EXPECT_EQ(platform().files->current_drive(), 0);
    EXPECT_EQ(highlighted(final_shot()), "ON_CARD.GIF");
}

TEST_F(OfflineDriveTest, WithNoLetterMappedTheBoxSaysSo) {
    EXPECT_EQ(joined(offline_drive_lines(1)),
              "B: stands for no host folder. PXR_DRIVES maps no letter; C: is the host's root.");
}

TEST_F(OfflineDriveTest, TheNoFilesDialogueComesBackWhole) {
    map_drives();
    tp_.write_host_file("d.dir/ON_D.GIF", "d");
    run({'e', ' ', 'd'});
    EXPECT_TRUE(shows(shot(1), "which is missing."));
    EXPECT_TRUE(shows(shot(2), "There are no files on"));
    EXPECT_FALSE(shows(shot(2), "PXR_DRIVES maps")) << "the host's box was not put away";
    EXPECT_EQ(highlighted(final_shot()), "ON_D.GIF");
}

}  // namespace
}  // namespace pxr
