// Removable media: the mount table, which mounts are media, the newest medium, the drive
// letter that follows it, and the volume label a medium gets.
#include "platform/host_media.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/host_mounts.h"
#include "platform/host_volume.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Five lines go in and three entries come out: "garbage line" ends before the five leading fields
// are read, and "x:1" is no pair of decimal numbers. A line that fails is passed over and the ones
// after it are still read, so EOS\X lands at index 2.
TEST(MountTable, EntriesInTheirOrderWithEscapesReplaced) {
    TestPlatform tp;
    // The doubled backslashes put single ones in the file: \040 is octal for 32, a blank, and \134
    // is octal for 92, a backslash. The second line also carries two optional fields before its
    // "-", where the others have none.
    tp.write_host_file("mountinfo",
                       "32 2 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                       "50 32 8:17 / /media/me/MY\\040CARD rw shared:7 master:1 - vfat "
                       "/dev/sdb1 rw\n"
                       "garbage line\n"
                       "51 32 x:1 / /bad rw - ext4 /dev/x rw\n"
                       "44 32 0:45 / /run/media/me/EOS_DIGITAL rw - tmpfs EOS\\134X rw\n");
    std::vector<MountEntry> table = read_mount_table(tp.host_path("mountinfo"));
    // The checks below index the table, so a wrong size has to end the test here.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].mount_point, "/");
    EXPECT_EQ(table[1].id, 50u);
    EXPECT_EQ(table[1].major, 8u);
    EXPECT_EQ(table[1].minor, 17u);
    EXPECT_EQ(table[1].mount_point, "/media/me/MY CARD");
    EXPECT_EQ(table[1].type, "vfat");
    EXPECT_EQ(table[1].source, "/dev/sdb1");
    EXPECT_EQ(table[2].source, "EOS\\X");
    // A table that cannot be opened gives the same empty list as one without entries.
    EXPECT_TRUE(read_mount_table(tp.host_path("no-such-table")).empty());
}

// A device tree of the test's own: the kernel's folder of each block device, as /sys has it.
void add_block_device(TestPlatform& tp, const std::string& numbers, const std::string& folder,
                      const char* disk_removable) {
    fs::create_directories(tp.host_path("sys/devices/" + folder));
    fs::create_directories(tp.host_path("sys/dev/block"));
    // Stands for the kernel's link from a device's numbers, such as "8:17", to its folder; the
    // names along that folder's path are what tell a USB device.
    fs::create_symlink(tp.host_path("sys/devices/" + folder),
                       tp.host_path("sys/dev/block/" + numbers));
    // The flag belongs to the whole disk, one folder above the partition: ".../block/sdb/sdb1" is
    // cut at its last slash to ".../block/sdb". A null flag writes no such file.
    if (disk_removable != nullptr) {
        std::string disk = folder.substr(0, folder.rfind('/'));
        tp.write_host_file("sys/devices/" + disk + "/removable", disk_removable);
    }
}

TEST(RemovableMedia, MountsBelowTheRootsAndOnRemovableOrUsbDevicesAreMedia) {
    TestPlatform tp;
    // Each device isolates one reason: sda has neither, sdb is marked 0 but has "usb2" in its
    // path, and mmcblk0 is marked 1 with no USB in its path.
    add_block_device(tp, "8:1", "pci0/ata1/block/sda/sda1", "0\n");
    add_block_device(tp, "8:17", "pci0/usb2/2-1/block/sdb/sdb1", "0\n");
    add_block_device(tp, "179:1", "mmc0/block/mmcblk0/mmcblk0p1", "1\n");
    MediaSource media;
    // One root lies below another here, so "/media/me" is a folder below "/media" and still must
    // not count as a medium.
    media.roots = {"/media/me", "/run/media/me", "/media"};
    media.sysfs = tp.host_path("sys");
    struct Case {
        const char* mount_point;
        uint32_t major, minor;
        bool medium;
    };
    // The rows with major 0 have no link in the device tree, so their mount point alone decides.
    // The last but one puts "/" on the USB device 8:17, which shows that the system's root is
    // refused before the device can speak for it.
    const Case cases[] = {
        {"/media/me/CARD_0417", 0, 50, true},
        {"/run/media/me/EOS_DIGITAL", 0, 51, true},
        {"/media/cdrom0", 0, 52, true},
        {"/media/me", 0, 53, false},  // a root itself is none
        {"/media", 0, 54, false},
        {"/mediafiles/x", 0, 55, false},
        {"/mnt/stick", 8, 17, true},  // on USB
        {"/mnt/sd", 179, 1, true},    // its disk is marked removable
        {"/home", 8, 1, false},
        {"/", 8, 17, false},  // a system started from a stick
        {"/srv", 0, 56, false},
    };
    for (const Case& c : cases) {
        MountEntry entry;
        entry.mount_point = c.mount_point;
        entry.major = c.major;
        entry.minor = c.minor;
        EXPECT_EQ(is_medium(entry, media), c.medium) << c.mount_point;
    }
}

TEST(RemovableMedia, TheNewestIsTheLastMediumOfTheTable) {
    TestPlatform tp;
    MediaSource media;
    media.roots = {"/media/me"};
    media.mount_table = tp.host_path("mountinfo");
    media.sysfs = tp.host_path("sys");
    auto table = [&](const std::string& text) { tp.write_host_file("mountinfo", text); };
    table("32 2 254:0 / / rw - ext4 /dev/vda rw\n");
    EXPECT_FALSE(newest_medium(media).present());

    // TWO has the lower mount number, 40 against 60, but stands later in the table, so choosing by
    // the highest number would give ONE. The line after it lies below no root and its device has
    // no folder in the tree, so it must be passed over rather than end the search.
    table(
        "32 2 254:0 / / rw - ext4 /dev/vda rw\n"
        "60 32 0:61 / /media/me/ONE rw - vfat /dev/sdb1 rw\n"
        "40 32 0:62 / /media/me/TWO rw - vfat /dev/sdc1 rw\n"
        "61 32 0:63 / /srv/data rw - ext4 /dev/vdb rw\n");
    MountedMedium two = newest_medium(media);
    EXPECT_EQ(two, (MountedMedium{40, 0, 62, "/media/me/TWO"}));  // mount numbers are reused
    EXPECT_TRUE(medium_mounted(two, media));
    EXPECT_TRUE(is_medium_mount_point("/media/me/ONE", media));
    EXPECT_FALSE(is_medium_mount_point("/srv/data", media));

    // Another card under the same name (cameras all call theirs EOS_DIGITAL) is another medium.
    table(
        "32 2 254:0 / / rw - ext4 /dev/vda rw\n"
        "41 32 0:64 / /media/me/TWO rw - vfat /dev/sdc1 rw\n");
    // The mount point is the same, but the number went from 40 to 41 and the device from 0:62 to
    // 0:64, so the medium found earlier no longer matches a line.
    EXPECT_FALSE(medium_mounted(two, media));
    EXPECT_NE(newest_medium(media), two);
}

TEST(RemovableMedia, RootsComeFromTheSettingOrTheUsersMediaFolders) {
    {
        // The list is split at its colons: the slash at the end of "/mnt/sticks/" is dropped, the
        // empty part between the two colons is skipped, and a relative path is kept as it is
        // given.
        ScopedEnv roots("PXR_MEDIA_ROOTS", "/tmp/cards:/mnt/sticks/::relative");
        EXPECT_EQ(media_source_from_environment().roots,
                  (std::vector<std::string>{"/tmp/cards", "/mnt/sticks", "relative"}));
    }
    ScopedEnv roots("PXR_MEDIA_ROOTS", std::nullopt);
    MediaSource media = media_source_from_environment();
    ASSERT_EQ(media.roots.size(), 3u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix; the rest of the root depends on the user who runs the test.
    EXPECT_EQ(media.roots[0].rfind("/media/", 0), 0u);
    EXPECT_EQ(media.roots[1], "/run" + media.roots[0]);
    EXPECT_EQ(media.roots[2], "/media");
    EXPECT_EQ(media_roots_text(media), media.roots[0] + ", " + media.roots[1] + ", /media");
}

TEST(RemovableMedia, PxrDrivesNamesTheRemovableLetters) {
    // Letters count from A as 0, so A, B, D and E are drives 0, 1, 3 and 4. The case of the letter
    // and of the word makes no difference.
    ScopedEnv drives("PXR_DRIVES", "a=removable;B=REMOVABLE;D=/srv/pictures;D=removable;E=/x");
    DriveMap map = drive_map_from_environment();
    EXPECT_EQ(map.removable, (std::set<int>{0, 1, 3}));
    EXPECT_EQ(map.roots.count(0), 0u);
    EXPECT_EQ(map.roots.count(3), 0u);  // the last setting of a letter holds
    EXPECT_EQ(map.roots.at(4), "/x");
}

// A drive that follows the medium, over a mount table of the test's own whose media are
// folders of the test (on the test folder's own file system, as a mounted card is on its own).
class RemovableDriveTest : public ::testing::Test {
  protected:
    // The numbers in the table must be those that stat reports for the test's folders: a drive
    // compares the two each time it checks that its medium is in place, and an invented pair would
    // make every card look pulled.
    RemovableDriveTest() {
        struct stat info {};
        stat(tp_.root().c_str(), &info);
        device_ = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
        media_.roots = {tp_.host_path("media")};
        media_.mount_table = tp_.host_path("mountinfo");
        media_.sysfs = tp_.host_path("sys");
        media_.labels = tp_.host_path("by-label");
        // The empty table is written before the drive is mapped, so a reset made while mapping
        // finds no medium.
        tp_.write_host_file("mountinfo", "");
        tp_.map_removable('A', media_);
        tp_.map_drive('D', tp_.host_path("pictures"));
    }

    // Mounts a card: its folder appears and a line for it ends the table.
    void mount(const std::string& name, int id) {
        // The folder comes before its line in the table, so a reset that finds the line can also
        // stat the mount point.
        fs::create_directories(tp_.host_path("media/" + name));
        // With device 8:1, mounting CARD_0417 as 70 adds "70 1 8:1 / <root>/media/CARD_0417 rw -
        // vfat CARD_0417 rw". Appending keeps the card mounted last at the end, where the newest
        // is looked for.
        table_ += std::to_string(id) + " 1 " + device_ + " / " + tp_.host_path("media/" + name) +
                  " rw - vfat " + name + " rw\n";
        tp_.write_host_file("mountinfo", table_);
    }
    // Pulls every card: the table loses them and the automounter removes their folders.
    void pull_all() {
        // The kept text is cleared too, or the next mount would write the pulled cards back into
        // the table.
        table_.clear();
        tp_.write_host_file("mountinfo", table_);
        fs::remove_all(tp_.host_path("media"));
    }
    DosFiles& files() { return *platform().files; }
    // Asks for the label as a program would, by a search with the volume attribute; "" means that
    // the search found none.
    std::string label(const char* drive) {
        DosFindResult found;
        uint32_t search = 0;
        return files().find_first(drive, ATTR_VOLUME, &found, &search) ? found.file_name : "";
    }

    TestPlatform tp_;
    MediaSource media_;
    std::string device_;
    // The whole table so far, since each mount writes the file anew from it.
    std::string table_;
};

TEST_F(RemovableDriveTest, EachResetTakesTheMediumMountedLast) {
    // With no card the letter still exists and is still mapped; it just is not ready. A caller can
    // so tell an empty drive from a letter that stands for nothing.
    DriveDescription none = files().describe_drive(0);
    EXPECT_TRUE(none.known && none.mapped && none.removable);
    EXPECT_FALSE(none.ready);
    EXPECT_EQ(none.reason, "no medium is mounted");
    EXPECT_EQ(none.media_roots, tp_.host_path("media"));
    EXPECT_FALSE(files().exists("A:\\"));

    mount("CARD_0417", 70);
    tp_.write_host_file("media/CARD_0417/ONE.GIF", "1");
    EXPECT_FALSE(files().exists("A:\\ONE.GIF")) << "a medium is looked for at a reset only";
    files().disk_reset();
    EXPECT_TRUE(files().exists("A:\\ONE.GIF"));
    EXPECT_TRUE(files().describe_drive(0).ready);
    EXPECT_EQ(files().describe_drive(0).folder, tp_.host_path("media/CARD_0417"));
    // The label comes back in the form of a file name: the nine characters of CARD_0417 are split
    // after the eighth, into "CARD_041" and "7".
    EXPECT_EQ(label("A:\\*.*"), "CARD_041.7");  // the automounter's folder name

    // The same medium again keeps the drive's folder; the next one starts at its root.
    tp_.write_host_file("media/CARD_0417/SUB/TWO.GIF", "2");
    files().set_current_drive(0);
    ASSERT_TRUE(files().change_directory("SUB").ok);
    files().disk_reset();
    std::string current;
    EXPECT_TRUE(files().current_directory(0, &current));
    EXPECT_EQ(current, "SUB");
    // Both cards have a SUB folder, so the return to the root below can only come from the change
    // of medium, not from the folder being absent.
    mount("EOS_DIGITAL", 71);
    tp_.write_host_file("media/EOS_DIGITAL/SUB/IMG.JPG", "3");
    files().disk_reset();
    EXPECT_TRUE(files().current_directory(0, &current));
    EXPECT_EQ(current, "");
    EXPECT_TRUE(files().exists("A:\\SUB\\IMG.JPG"));
    EXPECT_EQ(label("A:\\*.*"), "EOS_DIGI.TAL");

    // Pulled: off line until the next reset, which finds none.
    pull_all();
    // No reset has happened, so the drive still remembers the card; the check of its root on every
    // path is what takes it off line. That is also why the reason differs from the one after the
    // reset, which replaces the remembered card with none.
    EXPECT_FALSE(files().exists("A:\\SUB\\IMG.JPG"));
    EXPECT_EQ(files().describe_drive(0).reason, "the medium is no longer mounted");
    EXPECT_EQ(label("A:\\*.*"), "");
    files().disk_reset();
    EXPECT_EQ(files().describe_drive(0).reason, "no medium is mounted");
}

TEST_F(RemovableDriveTest, EveryLetterSaysWhatItStandsFor) {
    DriveDescription folder = files().describe_drive(3);
    EXPECT_TRUE(folder.ready && folder.mapped && !folder.removable);
    EXPECT_EQ(folder.folder, tp_.host_path("pictures"));
    // With the folder gone stat fails with ENOENT, the one error that sets the missing flag. A
    // plain file in its place lets stat succeed, so the drive is not ready but its folder does not
    // count as missing.
    fs::remove_all(tp_.host_path("pictures"));
    DriveDescription missing = files().describe_drive(3);
    EXPECT_FALSE(missing.ready);
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.reason, "No such file or directory");
    tp_.write_host_file("pictures", "a file, not a folder");
    EXPECT_FALSE(files().describe_drive(3).missing);
    EXPECT_EQ(files().describe_drive(3).reason, "Not a directory");

    // Drive 1 is B, which the fixture maps to nothing: the description comes back known, with the
    // rest at its defaults.
    DriveDescription unmapped = files().describe_drive(1);
    EXPECT_TRUE(unmapped.known);
    EXPECT_FALSE(unmapped.mapped);
    EXPECT_TRUE(files().describe_drive(2).ready);  // C:, the host root
}

TEST(HostVolume, AFolderThatIsNoMediumHasNoLabelOfItsName) {
    TestPlatform tp;
    MediaSource media;
    media.roots = {tp.host_path("media")};
    media.mount_table = tp.host_path("mountinfo");
    media.labels = tp.host_path("by-label");
    fs::create_directories(tp.host_path("media/STICK"));
    fs::create_directories(tp.host_path("srv/photos"));
    // Both folders are mount points, so being mounted is not enough for a label; only the first
    // lies below a media root. No by-label folder is made, which leaves the folder's name as the
    // only source for "STICK".
    tp.write_host_file("mountinfo", "70 1 0:99 / " + tp.host_path("media/STICK") +
                                        " rw - vfat stick rw\n70 1 0:98 / " +
                                        tp.host_path("srv/photos") + " rw - ext4 photos rw\n");
    EXPECT_EQ(drive_volume_label(tp.host_path("media/STICK"), media), "STICK");
    EXPECT_EQ(drive_volume_label(tp.host_path("srv/photos"), media), "");
    EXPECT_EQ(drive_volume_label(tp.host_path("media"), media), "");
}

}  // namespace
}  // namespace pxr
