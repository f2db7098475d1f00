/*
 * Checks the DOS file services, the short-name rules, the volume label lookup and the drive map
 * against real files on the host. The fixture's tests set up host files through a TestPlatform,
 * act on them through DosFiles with DOS paths, and then look at the host again with
 * std::filesystem, so both sides of each operation are compared. Short names depend on the
 * listings made so far, so in many tests the order of listing, outside change and action is itself
 * what is checked. Tests that depend on permissions or ownership run part of their work as a user
 * without privileges, or look at geteuid() first.
 */
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/host_volume.h"
#include "platform/testing/test_platform.h"
#include "platform/testing/unprivileged.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

// Gives each test its own TestPlatform and two shorthands that go through the DOS interface: one
// reads a file by path, the other lists a search. Host-side checks go through tp or a local
// TestPlatform instead, so an error in the DOS layer cannot hide itself in both halves of a
// comparison.
class HostFilesTest : public ::testing::Test {
  protected:
    // Looked up on each call and not kept in a member: several tests build a second TestPlatform
    // named fresh, and from then on the requests must reach the files of that one. A reference
    // held across such a change would belong to the wrong platform.
    DosFiles& files() { return *platform().files; }

    // Handle 0 means the open failed, and the marker text keeps that apart from an empty file,
    // which yields an empty string. One read of at most 256 bytes is made, so longer content would
    // come back cut; the files compared through it hold a few letters.
    std::string read_through(const std::string& path) {
        uint16_t h = files().open_file(path.c_str(), OPEN_READ);
        if (h == 0) {
            return "<not opened>";
        }
        char buffer[256];
        uint16_t n = files().read_file(h, buffer, sizeof buffer);
        files().close_file(h);
        // The count returned by the read sets the length, since the buffer has no terminating
        // zero. A file holding "gif" gives n = 3 and exactly those three bytes.
        return std::string(buffer, n);
    }

    // Every match of a search, as "NAME" with a "/" after directories.
    std::vector<std::string> names(const std::string& pattern, uint8_t attributes) {
        // The result keeps the order in which the search returns its matches, and callers compare
        // it as it is, so the order is part of what they check. A search with no match returns the
        // empty list before any find_next or find_close.
        std::vector<std::string> out;
        DosFindResult found;
        uint32_t id = 0;
        if (!files().find_first(pattern.c_str(), attributes, &found, &id)) {
            return out;
        }
        // The first match is already in found when find_first succeeds, so the loop stores before
        // it asks for the next one. Testing find_next first would lose that entry.
        do {
            out.push_back(std::string(found.file_name) +
                          ((found.attributes & ATTR_DIRECTORY) ? "/" : ""));
        } while (files().find_next(id, &found));
        files().find_close(id);
        return out;
    }

    TestPlatform tp;
};

// Covers upper and lower case, either slash, doubled separators, "." and "..", and paths with and
// without a drive or a leading separator. All of these must end at one host file.
TEST_F(HostFilesTest, PathsInEveryFormReachTheSameFile) {
    tp.write_host_file("Pictures/Holiday/a.gif", "gif");
    const char* paths[] = {
        "C:\\PICTURES\\HOLIDAY\\A.GIF", "c:/pictures/holiday/a.gif",
        "\\Pictures\\Holiday\\a.gif",   "PICTURES\\HOLIDAY\\..\\HOLIDAY\\.\\A.GIF",
        "pictures//holiday\\A.gif",
    };
    for (const char* path : paths) {
        EXPECT_EQ(read_through(path), "gif") << path;
    }
    // With PICTURES current, paths without a leading separator start there, also when a drive is
    // given: "C:HOLIDAY\A.GIF" means PICTURES\HOLIDAY\A.GIF.
    ASSERT_TRUE(files().change_directory("pictures").ok);
    for (const char* path :
         {"HOLIDAY\\A.GIF", "C:HOLIDAY\\A.GIF", "..\\PICTURES\\HOLIDAY\\A.GIF"}) {
        EXPECT_EQ(read_through(path), "gif") << path;
    }
    // Four ways to miss: a folder that does not exist, a file used as a folder, a missing file in
    // an existing folder, and a file that exists but below the current directory, which is not
    // searched for it.
    for (const char* path : {"C:\\NOPE\\A.GIF", "HOLIDAY\\A.GIF\\X", "HOLIDAY\\B.GIF", "A.GIF"}) {
        EXPECT_EQ(files().open_file(path, OPEN_READ), 0) << path;
        EXPECT_FALSE(files().exists(path)) << path;
    }
}

// Each drive keeps its own current directory, apart from which drive is current. The reported
// directory has neither drive letter nor leading backslash, so a root is the empty string.
TEST_F(HostFilesTest, CurrentDirectoryPerDrive) {
    tp.write_host_file("Pictures/Holiday Snaps/a.gif", "");
    tp.write_host_file("Pictures/file", "");
    tp.map_drive('D', tp.host_path("d-drive"));
    tp.write_host_file("d-drive/Sub/x", "");
    std::string dir = "unset";
    ASSERT_TRUE(files().current_directory(2, &dir));
    EXPECT_EQ(dir, "");
    ASSERT_TRUE(files().change_directory("\\pictures\\holiday snaps").ok);
    ASSERT_TRUE(files().current_directory(2, &dir));
    // The directory was entered by its long name but is reported by its short one. "Holiday Snaps"
    // loses its blank, is cut to six letters and gets a number: HOLIDA~1.
    EXPECT_EQ(dir, "PICTURES\\HOLIDA~1");
    // Drive C (2) is current here, so "D:SUB" must move drive D (3) alone. The two checks that
    // follow look at D's new directory and at the unchanged current drive.
    ASSERT_TRUE(files().change_directory("D:SUB").ok);
    ASSERT_TRUE(files().current_directory(3, &dir));
    EXPECT_EQ(dir, "SUB");
    EXPECT_EQ(files().current_drive(), 2) << "a drive's directory changes, not the drive";
    files().set_current_drive(3);
    EXPECT_EQ(files().current_drive(), 3);
    EXPECT_TRUE(files().exists("X"));
    files().set_current_drive(20);
    EXPECT_EQ(files().current_drive(), 3) << "an unmapped letter is not taken";

    struct Refused {
        const char* path;
    };
    // A file, a missing folder and a step above the root are refused with the same error. C stays
    // in PICTURES\HOLIDA~1, which the next step relies on.
    for (const char* path : {"C:\\PICTURES\\FILE", "C:\\NOWHERE", "C:\\.."}) {
        DosStatus status = files().change_directory(path);
        EXPECT_FALSE(status.ok) << path;
        EXPECT_EQ(status.error, DOS_ERR_PATH_NOT_FOUND) << path;
    }
    // D is the current drive by now, so this steps up in C's own directory: from PICTURES\HOLIDA~1
    // to PICTURES.
    ASSERT_TRUE(files().change_directory("C:..").ok);
    ASSERT_TRUE(files().current_directory(2, &dir));
    EXPECT_EQ(dir, "PICTURES");
}

// A file named by its host path: its folder on the drive that holds it most closely becomes
// current, and its name is the one the folder's listing shows.
TEST_F(HostFilesTest, AHostPathEntersItsFolder) {
    tp.write_host_file("Pictures/Holiday Snaps/\xC3\x89t\xC3\xA9.gif", "");
    tp.write_host_file("Pictures/b.gif", "");
    tp.map_drive('D', tp.host_path("d-drive"));
    tp.write_host_file("d-drive/Sub/x.gif", "");
    // What must hold after the host path was entered: the current drive, that drive's directory,
    // and the short name given back. For the folder d-drive/Sub the parent is entered, so the
    // directory is the empty root and the listed name is SUB. The folder d-drive also lies below
    // the root of C, and D is still the drive expected for it.
    struct Case {
        std::string path;
        int drive;
        const char* directory;
        const char* listed;
    };
    const Case cases[] = {
        {tp.host_path("Pictures/Holiday Snaps/\xC3\x89t\xC3\xA9.gif"), 2, "PICTURES\\HOLIDA~1",
         "ETE~1.GIF"},
        {tp.host_path("Pictures/./Holiday Snaps/../b.gif"), 2, "PICTURES", "B.GIF"},
        {tp.host_path("d-drive/Sub/x.gif"), 3, "SUB", "X.GIF"},
        {tp.host_path("d-drive/Sub"), 3, "", "SUB"},
        {"Pictures/b.gif", 2, "PICTURES", "B.GIF"},  // from the working folder
    };
    fs::path working = fs::current_path();
    // The last case is a relative host path, which is resolved against the working folder of the
    // process. The old one is put back after the loop, because later tests in the same process
    // share it.
    fs::current_path(tp.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string listed;
        ASSERT_TRUE(files().enter_folder_of(c.path, &listed));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(files().current_drive(), c.drive);
        std::string directory;
        ASSERT_TRUE(files().current_directory(c.drive, &directory));
        EXPECT_EQ(directory, c.directory);
        // The returned name is used as a search pattern and must find exactly one entry, which
        // shows that it is a name the listing knows. ATTR_DIRECTORY is needed for SUB, since a
        // search without it leaves folders out.
        EXPECT_EQ(names(listed, ATTR_DIRECTORY),
                  (std::vector<std::string>{listed + (c.listed == std::string("SUB") ? "/" : "")}));
    }
    fs::current_path(working);
    // An existing path outside every drive root, such as "/", gives a reason of its own. A path
    // that does not exist gives the host's error text even when it lies outside the roots as well.
    const std::pair<std::string, const char*> refused[] = {
        {tp.host_path("Pictures/none.gif"), "No such file or directory"},
        {"/", "on no drive"},
        {fs::path(tp.root()).parent_path().string() + "/elsewhere.gif",
         "No such file or directory"},
    };
    for (const auto& [path, reason] : refused) {
        SCOPED_TRACE(path);
        // The reason of an earlier failure would otherwise remain and could pass for the reason of
        // this request.
        files().forget_failure();
        // Filled beforehand so that a write to the output on failure would show. The last
        // successful case left drive 2 current, which is why 2 is the unchanged value below.
        std::string listed = "kept";
        EXPECT_FALSE(files().enter_folder_of(path, &listed));
        EXPECT_EQ(files().failure_reason(), reason);
        EXPECT_EQ(listed, "kept");
        EXPECT_EQ(files().current_drive(), 2) << "nothing changed";
    }
}

TEST_F(HostFilesTest, ShortNamesAndAliasesReachTheirHostFiles) {
    // Chosen to collide: two long names with the same first six letters, a real file already spelt
    // like an alias, and two names that differ only in case. The real HOLIDA~1.JPG keeps its name,
    // so "Holiday Photo.jpg" becomes HOLIDA~2.JPG and "holiday photos.jpg" becomes HOLIDA~3.JPG.
    const std::vector<std::pair<std::string, std::string>> host_files = {
        {"Holiday Photo.jpg", "one"}, {"holiday photos.jpg", "two"}, {"readme.txt", "lower"},
        {"README.TXT", "upper"},      {"archive.tar.gz", "tar"},     {"HOLIDA~1.JPG", "real"},
        {"x.jpeg", "jpeg"},
    };
    for (const auto& [name, content] : host_files) {
        tp.write_host_file(name, content);
    }
    // In bytewise order of the host names.
    EXPECT_EQ(names("*.*", 0),
              (std::vector<std::string>{"HOLIDA~1.JPG", "HOLIDA~2.JPG", "README.TXT", "ARCHIV~1.GZ",
                                        "HOLIDA~3.JPG", "README~1.TXT", "X~1.JPE"}));
    // Files are reached by alias, in any case, and by their long host names too. An exact host
    // spelling wins over a match that ignores case: "readme.txt" reads the lower-case file
    // although README.TXT is the short name of the other one.
    const std::pair<const char*, const char*> reads[] = {
        {"HOLIDA~1.JPG", "real"}, {"holida~2.jpg", "one"},      {"HOLIDA~3.JPG", "two"},
        {"README.TXT", "upper"},  {"readme.txt", "lower"},      {"README~1.TXT", "lower"},
        {"ARCHIV~1.GZ", "tar"},   {"Holiday Photo.jpg", "one"}, {"HOLIDAY PHOTOS.JPG", "two"},
        {"X~1.JPE", "jpeg"},
    };
    for (const auto& [path, content] : reads) {
        EXPECT_EQ(read_through(path), content) << path;
    }
    // The new name has the same DOS extension as the old, so the host file keeps its own spelling
    // of it: TRIP.jpg, not TRIP.JPG. The aliases of the remaining files must survive this rename
    // and the delete after it, which the last read of HOLIDA~2.JPG confirms.
    ASSERT_TRUE(files().rename_file("HOLIDA~3.JPG", "TRIP.JPG").ok);
    EXPECT_EQ(tp.read_host_file("TRIP.jpg"), "two") << "the host file keeps its extension";
    EXPECT_EQ(read_through("TRIP.JPG"), "two");
    ASSERT_TRUE(files().delete_file("ARCHIV~1.GZ").ok);
    EXPECT_FALSE(fs::exists(tp.host_path("archive.tar.gz")));
    EXPECT_EQ(read_through("HOLIDA~2.JPG"), "one");
}

// An alias keeps naming the host file it was shown for, whatever happens beside it: each
// step acts on an alias of the first listing, and the host files are checked by content.
TEST_F(HostFilesTest, AliasesNameTheSameFileForTheWholeRun) {
    struct Step {
        char action;  // 'D' delete, 'R' rename to new_name, 'C' create host file new_name
        const char* name;
        const char* new_name;
    };
    // The steps run in order on one folder. Both the new listing and the host contents are
    // compared, since a listing could look right while the wrong host file was deleted or renamed.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> listed;          // after the steps
        std::map<std::string, std::string> host;  // host files and their content afterwards
    };
    const Case cases[] = {
        {"two deletes",
         {{'D', "HOLIDA~1.PNG", ""}, {'D', "HOLIDA~2.PNG", ""}},
         {"HOLIDA~3.PNG"},
         {{"Holiday photo 3.png", "three"}}},
        {"rename after a rename",
         {{'R', "HOLIDA~1.PNG", "FIRST.PNG"}, {'R', "HOLIDA~2.PNG", "SECOND.PNG"}},
         {"FIRST.PNG", "HOLIDA~3.PNG", "SECOND.PNG"},
         {{"FIRST.png", "one"}, {"SECOND.png", "two"}, {"Holiday photo 3.png", "three"}}},
        {"a sibling that sorts first",
         {{'C', "", "Holiday photo 0.png"}, {'D', "HOLIDA~1.PNG", ""}},
         {"HOLIDA~4.PNG", "HOLIDA~2.PNG", "HOLIDA~3.PNG"},
         {{"Holiday photo 0.png", "new"},
          {"Holiday photo 2.png", "two"},
          {"Holiday photo 3.png", "three"}}},
        {"a host file named like an alias",
         {{'C', "", "HOLIDA~2.PNG"}, {'D', "HOLIDA~2.PNG", ""}},
         {"HOLIDA~4.PNG", "HOLIDA~1.PNG", "HOLIDA~3.PNG"},
         {{"HOLIDA~2.PNG", "new"},
          {"Holiday photo 1.png", "one"},
          {"Holiday photo 3.png", "three"}}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so aliases used up by one case do not shift the numbers of
        // the next.
        TestPlatform fresh;
        for (const char* n : {"1", "2", "3"}) {
            const char* content = n[0] == '1' ? "one" : n[0] == '2' ? "two" : "three";
            fresh.write_host_file(std::string("Holiday photo ") + n + ".png", content);
        }
        // This listing assigns the aliases that the steps then use. In the last case a host file
        // really named HOLIDA~2.PNG arrives afterwards: the alias still means "Holiday photo
        // 2.png", the newcomer is shown as HOLIDA~4.PNG, and deleting HOLIDA~2.PNG removes photo
        // 2.
        ASSERT_EQ(names("*.*", 0),
                  (std::vector<std::string>{"HOLIDA~1.PNG", "HOLIDA~2.PNG", "HOLIDA~3.PNG"}));
        for (const Step& step : c.steps) {
            if (step.action == 'D') {
                ASSERT_TRUE(files().delete_file(step.name).ok) << c.what << " " << step.name;
            } else if (step.action == 'R') {
                ASSERT_TRUE(files().rename_file(step.name, step.new_name).ok) << c.what;
            } else {
                fresh.write_host_file(step.new_name, "new");
            }
            names("*.*", 0);  // the selector lists the folder again after every step
        }
        EXPECT_EQ(names("*.*", 0), c.listed) << c.what;
        // A map, because directory_iterator gives entries in no fixed order. Keys are the full
        // host names, so a change in the case of a letter shows as a difference.
        std::map<std::string, std::string> host;
        for (const auto& entry : fs::directory_iterator(fresh.root())) {
            host[entry.path().filename().string()] =
                fresh.read_host_file(entry.path().filename().string());
        }
        EXPECT_EQ(host, c.host) << c.what;
    }
}

// The host files of a folder and their content.
std::map<std::string, std::string> contents_of(const std::string& folder) {
    std::map<std::string, std::string> host;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        host[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return host;
}

// A name a listing showed reaches the host file it was shown for or nothing: never another
// file whose name matches it, whether that file took the listed one's place under its name or
// is spelt like its alias. The host files are checked by content after each step.
TEST_F(HostFilesTest, AnActionOnAListedNameReachesTheFileListedOrNothing) {
    // One change made behind the DOS layer's back, followed by a delete through a name from the
    // earlier listing. In each case the delete must fail and the host must look just as the
    // outside change left it.
    struct Case {
        const char* what;
        std::function<void(TestPlatform&)> from_outside;  // after the listing
        const char* name;                                 // then deleted through this name
        uint16_t error;
        const char* reason;
        std::map<std::string, std::string> host;  // afterwards
        std::vector<std::string> listed;          // by a new listing
        const char* new_file_listed_as;
        const char* new_content;
    };
    const Case cases[] = {
        {"the file went, a host file named like its alias in lower case came",
         [](TestPlatform& t) {
             fs::remove(t.host_path("Holiday photo 1.png"));
             t.write_host_file("holida~1.png", "new");
         },
         "HOLIDA~1.PNG",
         DOS_ERR_FILE_NOT_FOUND,
         "No such file or directory",
         {{"holida~1.png", "new"},
          {"Holiday photo 2.png", "two"},
          {"Holiday photo 3.png", "three"}},
         {"HOLIDA~2.PNG", "HOLIDA~3.PNG", "HOLIDA~4.PNG"},
         "HOLIDA~4.PNG",
         "new"},
        {"the file went, a host file named like its alias came",
         [](TestPlatform& t) {
             fs::remove(t.host_path("Holiday photo 1.png"));
             t.write_host_file("HOLIDA~1.PNG", "new");
         },
         "HOLIDA~1.PNG",
         DOS_ERR_FILE_NOT_FOUND,
         "No such file or directory",
         {{"HOLIDA~1.PNG", "new"},
          {"Holiday photo 2.png", "two"},
          {"Holiday photo 3.png", "three"}},
         {"HOLIDA~4.PNG", "HOLIDA~2.PNG", "HOLIDA~3.PNG"},
         "HOLIDA~4.PNG",
         "new"},
        {"another file took its place under its name",
         [](TestPlatform& t) {
             // Removing the file first makes the new one a different file under the same name;
             // writing over the old one would only change its content. The expected error is
             // therefore DOS_ERR_FILE_REPLACED and not file not found, since the name does exist.
             fs::remove(t.host_path("Holiday photo 2.png"));
             t.write_host_file("Holiday photo 2.png", "other");
         },
         "HOLIDA~2.PNG",
         DOS_ERR_FILE_REPLACED,
         "no longer the file listed",
         {{"Holiday photo 1.png", "one"},
          {"Holiday photo 2.png", "other"},
          {"Holiday photo 3.png", "three"}},
         {"HOLIDA~1.PNG", "HOLIDA~2.PNG", "HOLIDA~3.PNG"},
         "HOLIDA~2.PNG",
         "other"},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.write_host_file("Holiday photo 1.png", "one");
        fresh.write_host_file("Holiday photo 2.png", "two");
        fresh.write_host_file("Holiday photo 3.png", "three");
        // Binds each alias to the file it stands for now. The outside change has to come after
        // this, or there would be no listed file to tell apart from its successor.
        ASSERT_EQ(names("*.PNG", 0),
                  (std::vector<std::string>{"HOLIDA~1.PNG", "HOLIDA~2.PNG", "HOLIDA~3.PNG"}));
        c.from_outside(fresh);
        files().forget_failure();
        DosStatus deleted = files().delete_file(c.name);
        EXPECT_FALSE(deleted.ok) << c.what;
        EXPECT_EQ(deleted.error, c.error) << c.what;
        EXPECT_EQ(files().failure_reason(), c.reason) << c.what;
        EXPECT_EQ(read_through(c.name), "<not opened>") << c.what;
        EXPECT_EQ(contents_of(fresh.root()), c.host) << c.what;
        // Listing again accepts what is in the folder now. A file under a new host name gets the
        // next free number, HOLIDA~4.PNG, while one that took over the host name "Holiday photo
        // 2.png" is shown as HOLIDA~2.PNG again.
        EXPECT_EQ(names("*.PNG", 0), c.listed) << c.what;
        // Listed afresh, the new file is reached through the name the listing gave it.
        EXPECT_EQ(read_through(c.new_file_listed_as), c.new_content) << c.what;
    }
}

// A folder replaced by a copy of itself (as restore and sync tools do) keeps the aliases of
// the names it still holds: after one holiday photo was deleted, the copy's photo 2 is still
// HOLIDA~2.PNG. Until the folder is listed again, the names listed before are not the copy's
// files.
TEST_F(HostFilesTest, AFolderReplacedByItsCopyKeepsItsAliases) {
    for (const char* n : {"1", "2", "3", "4"}) {
        tp.write_host_file(std::string("pics/Holiday photo ") + n + ".png", n);
    }
    ASSERT_TRUE(files().change_directory("PICS").ok);
    ASSERT_EQ(names("*.PNG", 0).size(), 4u);
    // Leaves a gap at number 1. Numbering the copy from the beginning would call photo 2
    // HOLIDA~1.PNG, so the unchanged names below show that the aliases were carried over.
    ASSERT_TRUE(files().delete_file("HOLIDA~1.PNG").ok);
    ASSERT_EQ(names("*.PNG", 0),
              (std::vector<std::string>{"HOLIDA~2.PNG", "HOLIDA~3.PNG", "HOLIDA~4.PNG"}));
    // After the rename and the copy the path "pics" leads to new files with the old names, while
    // the listed ones live on in "pics.bak". The current directory is held as host names, so it
    // leads into the copy without another change_directory.
    fs::rename(tp.host_path("pics"), tp.host_path("pics.bak"));
    fs::copy(tp.host_path("pics.bak"), tp.host_path("pics"), fs::copy_options::recursive);

    // The alias was shown for the file now in pics.bak, so the delete must touch neither that file
    // nor its copy. After the next listing the same request is accepted and removes the copy's
    // photo 2.
    DosStatus refused = files().delete_file("HOLIDA~2.PNG");
    EXPECT_EQ(refused.error, DOS_ERR_FILE_REPLACED);
    EXPECT_EQ(contents_of(tp.host_path("pics")).size(), 3u);
    EXPECT_EQ(names("*.PNG", 0),
              (std::vector<std::string>{"HOLIDA~2.PNG", "HOLIDA~3.PNG", "HOLIDA~4.PNG"}));
    ASSERT_TRUE(files().delete_file("HOLIDA~2.PNG").ok);
    EXPECT_EQ(contents_of(tp.host_path("pics")),
              (std::map<std::string, std::string>{{"Holiday photo 3.png", "3"},
                                                  {"Holiday photo 4.png", "4"}}));
    EXPECT_EQ(contents_of(tp.host_path("pics.bak")).size(), 3u) << "the old folder is left alone";
    EXPECT_EQ(read_through("HOLIDA~3.PNG"), "3");
}

// Rename keeps the host file's own extension as it is written when the new name keeps its
// DOS form, and the new name reaches the renamed file.
TEST_F(HostFilesTest, RenameKeepsTheHostFilesOwnExtension) {
    // The extension is compared in its short form. "phone.webp" is listed with WEB, so a rename to
    // PHONE2.WEB leaves the extension alone and yields PHONE2.webp; "notes.txt" to NOTES.BAK
    // changes it, so the new name is taken as given.
    struct Case {
        const char* host_name;
        const char* new_name;  // as the selector asks for it
        const char* host_after;
    };
    const Case cases[] = {
        {"phone.webp", "PHONE2.WEB", "PHONE2.webp"},
        {"x.JPEG", "Y.JPE", "Y.JPEG"},
        {"a.heic", "B.HEI", "B.heic"},
        {"cat.jpg", "DOG.JPG", "DOG.jpg"},
        {"notes.txt", "NOTES.BAK", "NOTES.BAK"},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.write_host_file(c.host_name, c.host_name);
        // The rename starts from the name the listing shows, which for hosts such as "phone.webp"
        // is an alias. The content is the old host name, so the file can be recognised after its
        // name has changed.
        std::vector<std::string> listed = names("*.*", 0);
        ASSERT_EQ(listed.size(), 1u);
        ASSERT_TRUE(files().rename_file(listed[0].c_str(), c.new_name).ok) << c.host_name;
        EXPECT_EQ(contents_of(fresh.root()),
                  (std::map<std::string, std::string>{{c.host_after, c.host_name}}));
        EXPECT_EQ(read_through(c.new_name), c.host_name) << c.new_name;
        // The listing must show the name that was asked for. PHONE2.webp does not fit the DOS form
        // by itself and would otherwise be due a numbered alias.
        EXPECT_EQ(names("*.*", 0), std::vector<std::string>{c.new_name}) << c.new_name;
    }
}

// A camera folder: thirty names that share one stem, deleted from the front one by one
// through the aliases of the first listing; every other alias still opens its own file.
TEST_F(HostFilesTest, CameraFolderDeletesAtTheFrontLeaveTheOtherAliasesAlone) {
    // The numbers run from 120000 to 120029 with equal length, so bytewise order is numeric order
    // and first[i] stands for the file whose content is i.
    for (int i = 0; i < 30; ++i) {
        tp.write_host_file("IMG_20230101_" + std::to_string(120000 + i) + ".jpg",
                           std::to_string(i));
    }
    std::vector<std::string> first = names("*.JPG", 0);
    ASSERT_EQ(first.size(), 30u);
    // The stem shrinks as the number grows, to stay within eight characters: six letters with
    // "~1", five with "~30".
    EXPECT_EQ(first[0], "IMG_20~1.JPG");
    EXPECT_EQ(first[29], "IMG_2~30.JPG");
    for (int deleted = 0; deleted < 5; ++deleted) {
        ASSERT_TRUE(files().delete_file(first[deleted].c_str()).ok) << first[deleted];
        EXPECT_FALSE(
            fs::exists(tp.host_path("IMG_20230101_" + std::to_string(120000 + deleted) + ".jpg")));
        std::vector<std::string> now = names("*.JPG", 0);
        // After a delete the listing must be the first one without its front, letter for letter.
        // With deleted = 0 that is entries 1 to 29; renumbering would make IMG_20~1.JPG reappear
        // here.
        EXPECT_EQ(now, std::vector<std::string>(first.begin() + deleted + 1, first.end()));
        for (int i = deleted + 1; i < 30; ++i) {
            EXPECT_EQ(read_through(first[i]), std::to_string(i)) << first[i];
        }
    }
    // The name sorts behind the others, so it is the last entry of the listing. Thirty numbers
    // were handed out and five are free again, yet it gets 31: reusing 1 would let an old name
    // reach a new file.
    tp.write_host_file("IMG_20230101_999999.jpg", "new");
    EXPECT_EQ(names("*.JPG", 0).back(), "IMG_2~31.JPG") << "a new name gets a new number";
    EXPECT_EQ(read_through("IMG_2~31.JPG"), "new");
    EXPECT_EQ(read_through("IMG_20~1.JPG"), "<not opened>") << "a gone file's alias stays unused";
}

TEST_F(HostFilesTest, AttributesDecideWhatASearchReturns) {
    tp.write_host_file("sub/inner.gif", "1234567");
    tp.write_host_file("sub/.secret", "");
    tp.write_host_file("sub/deeper/x", "");
    tp.write_host_file("sub/NOEXT", "");
    tp.write_host_file("top.gif", "");
    EXPECT_EQ(names("*.*", 0), (std::vector<std::string>{"TOP.GIF"})) << "the root has no dots";
    EXPECT_EQ(names("*.*", ATTR_DIRECTORY), (std::vector<std::string>{"SUB/", "TOP.GIF"}));
    ASSERT_TRUE(files().change_directory("SUB").ok);
    struct Case {
        const char* pattern;
        uint8_t attributes;
        std::vector<std::string> found;
    };
    // The attributes add kinds of entries to the plain files and do not restrict the search to
    // them. "." and ".." come first and only with ATTR_DIRECTORY, and a host name with a leading
    // dot counts as hidden. The others follow in bytewise order of their host names, which puts
    // NOEXT before the lower-case "deeper" and "inner.gif".
    const Case cases[] = {
        {"*.*", 0, {"NOEXT", "INNER.GIF"}},
        {"*.*", ATTR_DIRECTORY, {"./", "../", "NOEXT", "DEEPER/", "INNER.GIF"}},
        {"*.", ATTR_DIRECTORY, {"./", "../", "NOEXT", "DEEPER/"}},
        {"*.*", ATTR_HIDDEN, {"SECRET~1", "NOEXT", "INNER.GIF"}},
        {"*.GIF", ATTR_DIRECTORY, {"INNER.GIF"}},
        {"C:\\SUB\\DEEPER\\*.*", 0, {"X"}},
        {"*.PCX", 0, {}},
        {"*.*", ATTR_VOLUME, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(c.pattern, c.attributes), c.found) << c.pattern << " " << int(c.attributes);
    }
    DosFindResult found;
    uint32_t id = 0;
    ASSERT_TRUE(files().find_first("INNER.GIF", 0, &found, &id));
    EXPECT_EQ(found.file_size, 7u);
    EXPECT_EQ(found.attributes, 0);
    // The pattern matches one name only, so the search is used up after its first result.
    EXPECT_FALSE(files().find_next(id, &found));
    ASSERT_TRUE(files().find_first("SECRET~1", ATTR_HIDDEN, &found, &id));
    EXPECT_EQ(found.attributes, ATTR_HIDDEN);
}

TEST_F(HostFilesTest, SearchResultsCarryThePackedDateAndTime) {
    tp.write_host_file("dated.gif", "");
    // Built as local time, because the packed stamp has no time zone. The month counts from 0, the
    // year from 1900, and tm_isdst = -1 lets mktime find out whether summer time applied on that
    // day.
    std::tm local{};
    local.tm_year = 1994 - 1900;
    local.tm_mon = 6;  // July
    local.tm_mday = 14;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    utimbuf stamp{};
    stamp.actime = stamp.modtime = std::mktime(&local);
    ASSERT_EQ(utime(tp.host_path("dated.gif").c_str(), &stamp), 0);
    DosFindResult found;
    uint32_t id = 0;
    ASSERT_TRUE(files().find_first("DATED.GIF", 0, &found, &id));
    // The year is stored as years since 1980 above bit 9, the month above bit 5 and the day below:
    // 1994 gives 14, July gives 7.
    EXPECT_EQ(found.file_date, (14 << 9) | (7 << 5) | 14);
    // Seconds are stored in steps of two, so the odd 31 becomes 15 and reads back as 30.
    EXPECT_EQ(found.file_time, (13 << 11) | (45 << 5) | 15);
}

TEST_F(HostFilesTest, OffLineDrivesCallTheHandlerAndFailWithError2) {
    // Three ways to be off line: A is mapped to a folder that is gone, B has no mapping, and E has
    // a plain file where its root folder should be.
    tp.map_drive('A', tp.host_path("floppy"));
    fs::remove(tp.host_path("floppy"));
    tp.map_drive('E', tp.host_path("not-a-folder"));
    fs::remove(tp.host_path("not-a-folder"));
    tp.write_host_file("not-a-folder", "a file where the drive's folder should be");
    std::vector<int> calls;
    // The handler records the drive numbers in order. It refers to a local vector, so it must not
    // be called after this test has ended.
    files().set_critical_error_handler([&](int drive, bool disk) {
        EXPECT_TRUE(disk);
        calls.push_back(drive);
    });
    EXPECT_EQ(files().open_file("A:\\TEMP.DAT", OPEN_READ), 0);
    EXPECT_EQ(files().delete_file("B:X").error, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(files().change_directory("A:\\").error, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_FALSE(files().exists("B:\\X"));
    DosFindResult found;
    uint32_t id = 0;
    EXPECT_FALSE(files().find_first("A:\\*.*", ATTR_DIRECTORY, &found, &id));
    std::string dir;
    EXPECT_FALSE(files().current_directory(0, &dir));
    EXPECT_EQ(files().open_file("E:X", OPEN_READ), 0);
    // One call for each request above, in the same order: A, B, A, B, A, A, E. exists and
    // current_directory report the drive as well, although they return only a bool.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 0, 1, 0, 0, 4}));

    // Setting a handler gives back the one before it, so a caller can put that back later. With
    // none set, the next request on drive A must fail quietly and the count stays at seven.
    CriticalErrorHandler previous = files().set_critical_error_handler(nullptr);
    EXPECT_TRUE(previous);
    EXPECT_EQ(files().create_file("A:NEW"), 0) << "no handler: the request just fails";
    EXPECT_EQ(calls.size(), 7u);
}

TEST_F(HostFilesTest, RenameNeverReplacesAndStaysOnOneDrive) {
    tp.write_host_file("old.gif", "old");
    tp.write_host_file("taken.gif", "taken");
    tp.write_host_file("dir/keep", "");
    tp.map_drive('D', tp.host_path("other"));
    struct Case {
        const char* to;
        uint16_t error;
    };
    // An existing target is refused whatever its case, and so are the file's own name and a
    // folder's name. A blank makes a new name invalid. D: is refused although its folder lies on
    // the same host file system as C: the drive letters decide, not the host.
    const Case refused[] = {
        {"TAKEN.GIF", DOS_ERR_ACCESS_DENIED},         {"taken.GIF", DOS_ERR_ACCESS_DENIED},
        {"OLD.GIF", DOS_ERR_ACCESS_DENIED},           {"DIR", DOS_ERR_ACCESS_DENIED},
        {"BAD NAME.GIF", DOS_ERR_ACCESS_DENIED},      {"D:\\OLD.GIF", DOS_ERR_NOT_SAME_DEVICE},
        {"NOWHERE\\OLD.GIF", DOS_ERR_PATH_NOT_FOUND},
    };
    for (const Case& c : refused) {
        DosStatus status = files().rename_file("OLD.GIF", c.to);
        EXPECT_FALSE(status.ok) << c.to;
        EXPECT_EQ(status.error, c.error) << c.to;
    }
    EXPECT_EQ(tp.read_host_file("taken.gif"), "taken");
    EXPECT_EQ(files().rename_file("MISSING.GIF", "NEW.GIF").error, DOS_ERR_FILE_NOT_FOUND);
    // The new name is cut to the DOS lengths but keeps its letters as given: "landscape.pcx" has
    // nine letters before the dot and becomes "landscap.pcx". Moving to another folder of the same
    // drive is allowed.
    ASSERT_TRUE(files().rename_file("old.gif", "DIR\\landscape.pcx").ok);
    EXPECT_EQ(tp.read_host_file("dir/landscap.pcx"), "old");
    EXPECT_FALSE(fs::exists(tp.host_path("old.gif")));
}

// Every entry of a host folder, hidden ones included, as "name=content" ("name->" for links).
std::vector<std::string> folder_listing(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // Asked first, because is_regular_file follows links: a link to a file would otherwise be
        // listed with its target's content and could not be told from a copy.
        if (entry.is_symlink()) {
            out.push_back(name + "->");
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            out.push_back(name + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
        } else {
            out.push_back(name + "/");
        }
    }
    // The iterator gives no fixed order. Bytewise sorting also puts names with a leading dot
    // before letters, which lets a caller find the hidden copy at index 0.
    std::sort(out.begin(), out.end());
    return out;
}

mode_t mode_of(const std::string& host_path) {
    // Follows symbolic links and returns 0 when the file cannot be examined, so a missing file
    // does not match an expected mode such as 0640. The mask drops the file type bits.
    struct stat info {};
    return stat(host_path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A whole-file update goes through links to their target, beside it, keeps its mode and
// leaves nothing behind, whichever way it ends.
TEST_F(HostFilesTest, ReplacementTakesTheTargetsPlaceAndKeepsItsMode) {
    // The same folder layout is used for each case; only the path and the decision to keep differ.
    // The link must still be a link afterwards, and the real folder must hold one file again.
    struct Case {
        const char* what;
        const char* path;  // what the program names
        bool keep;
        ReplaceResult result;
        std::vector<std::string> root_after;
        std::vector<std::string> real_after;
    };
    const Case cases[] = {
        {"a plain file",
         "REAL\\PXR.RES",
         true,
         ReplaceResult::replaced,
         {"LINK.RES->", "real/", "sub/"},
         {"PXR.RES=new"}},
        {"through a symbolic link",
         "LINK.RES",
         true,
         ReplaceResult::replaced,
         {"LINK.RES->", "real/", "sub/"},
         {"PXR.RES=new"}},
        {"by a path through ..",
         "SUB\\..\\REAL\\PXR.RES",
         true,
         ReplaceResult::replaced,
         {"LINK.RES->", "real/", "sub/"},
         {"PXR.RES=new"}},
        {"thrown away",
         "LINK.RES",
         false,
         ReplaceResult::unchanged,
         {"LINK.RES->", "real/", "sub/"},
         {"PXR.RES=old"}},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.write_host_file("real/PXR.RES", "old");
        fs::create_directories(fresh.host_path("sub"));
        // A mode unlike the 0600 expected of the copy, so the check at the end shows that the
        // original mode was carried over and not just left as the copy had it.
        fs::permissions(fresh.host_path("real/PXR.RES"), fs::perms(0640));
        fs::create_symlink("real/PXR.RES", fresh.host_path("LINK.RES"));
        uint16_t h = files().open_replacement(c.path);
        ASSERT_NE(h, 0) << c.what;
        EXPECT_EQ(files().write_file(h, "new", 3), 3);
        // The write left the position at 3, so reading back needs a move to the beginning first.
        EXPECT_EQ(files().seek_file(h, 0, 0), 0u);
        char back[3] = {};
        EXPECT_EQ(files().read_file(h, back, 3), 3) << "the content can be read back";
        // Taken while the update is open: the old file is still there, with the copy beside it.
        // The leading dot sorts the copy first, and its name begins with the nine characters
        // ".PXR.RES.".
        std::vector<std::string> pending = folder_listing(fresh.host_path("real"));
        ASSERT_EQ(pending.size(), 2u) << c.what << ": the copy is beside its target";
        EXPECT_EQ(pending[0].substr(0, 9), ".PXR.RES.") << c.what;
        EXPECT_EQ(mode_of(fresh.host_path("real/" + pending[0].substr(0, pending[0].find('=')))),
                  0600u)
            << c.what;
        EXPECT_EQ(files().finish_replacement(h, c.keep), c.result) << c.what;
        EXPECT_EQ(folder_listing(fresh.root()), c.root_after) << c.what;
        EXPECT_EQ(folder_listing(fresh.host_path("real")), c.real_after) << c.what;
        EXPECT_EQ(mode_of(fresh.host_path("real/PXR.RES")), 0640u) << c.what;
        // The first call ended the update and gave up the handle. A second one, even with keep
        // set, must change nothing.
        EXPECT_EQ(files().finish_replacement(h, true), ReplaceResult::unchanged) << "closed";
    }
    tp.write_host_file("READ.RES", "read only");
    fs::permissions(tp.host_path("READ.RES"), fs::perms(0444));
    EXPECT_EQ(files().open_replacement("GONE.RES"), 0);
    EXPECT_EQ(files().open_replacement("REAL"), 0) << "a folder";
    // The superuser may write regardless of the mode bits, so the refusal can be checked only for
    // other users.
    if (geteuid() != 0) {
        EXPECT_EQ(files().open_replacement("READ.RES"), 0) << "a file the user may not write";
    }
}

// Under the superuser, who may give files away, the copy takes the original's owner and group.
TEST_F(HostFilesTest, ReplacementKeepsOwnerAndGroup) {
    // Changing the owner to another user needs privileges, so without them the test is skipped and
    // not failed.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can make a file someone else's";
    }
    tp.write_host_file("THEIRS.RES", "old");
    ASSERT_EQ(chown(tp.host_path("THEIRS.RES").c_str(), 1234, 5678), 0);
    uint16_t h = files().open_replacement("THEIRS.RES");
    ASSERT_NE(h, 0);
    files().write_file(h, "new", 3);
    ASSERT_EQ(files().finish_replacement(h, true), ReplaceResult::replaced);
    struct stat info {};
    ASSERT_EQ(stat(tp.host_path("THEIRS.RES").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(tp.read_host_file("THEIRS.RES"), "new");
}

// A writable file in a folder the user may not write: the content is written over the file
// itself (shorter, longer, or equal in parts) and nothing else appears in the folder.
TEST_F(HostFilesTest, ReplacementInAFolderThatTakesNoCopyWritesInPlace) {
    // 70004 bytes, more than one 16-bit count can express, so writing it takes several calls. The
    // four letters at the end let one case differ from the old content only in its last bytes.
    const std::string old_content = std::string(70000, 'a') + "tail";
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"shorter", "short"},
        {"longer", old_content + std::string(100000, 'z')},
        {"one part differs", std::string(70000, 'a') + "TAIL"},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.write_host_file("locked/P.RES", old_content);
        // The test user owns the file and can write it, and the root is opened to 0755 so that
        // this user can reach the folder. The folder's 0555 then forbids new entries, which leaves
        // writing over the file itself as the way to update it.
        ASSERT_TRUE(give_to_test_user(fresh.host_path("locked/P.RES").c_str()));
        fs::permissions(fresh.host_path("locked/P.RES"), fs::perms(0640));
        fs::permissions(fresh.root(), fs::perms(0755));
        fs::permissions(fresh.host_path("locked"), fs::perms(0555));
        int result = run_as_test_user([&] {
            uint16_t h = files().open_replacement("LOCKED\\P.RES");
            // Writes pieces of 30000 bytes, which fit the 16-bit count. The 170004 bytes of the
            // longer case take five full pieces and one of 20004.
            for (size_t at = 0; h != 0 && at < c.content.size(); at += 30000) {
                auto count = static_cast<uint16_t>(std::min<size_t>(30000, c.content.size() - at));
                files().write_file(h, c.content.data() + at, count);
            }
            // The outcome comes back from the test user's part as a plain number. 100 stands for
            // an update that could not be opened.
            return h == 0 ? 100 : static_cast<int>(files().finish_replacement(h, true));
        });
        EXPECT_EQ(result, static_cast<int>(ReplaceResult::written_in_place)) << c.what;
        EXPECT_EQ(fresh.read_host_file("locked/P.RES"), c.content) << c.what;
        EXPECT_EQ(folder_listing(fresh.host_path("locked")).size(), 1u) << c.what;
        EXPECT_EQ(mode_of(fresh.host_path("locked/P.RES")), 0640u) << c.what;
        // Removing a file needs write permission on its folder, so this is given back before the
        // folder is cleaned up.
        fs::permissions(fresh.host_path("locked"), fs::perms(0755));
    }
}

// A folder the user may not read is not entered; one that became unreadable while current
// still lists the way back. As a user without privileges, since the superuser reads all.
TEST_F(HostFilesTest, UnreadableFoldersAreNoTrap) {
    tp.write_host_file("shut/inside.gif", "");
    tp.write_host_file("open/inside.gif", "");
    fs::permissions(tp.root(), fs::perms(0755));
    fs::permissions(tp.host_path("shut"), fs::perms::none);
    // The test user must own this folder, because the function below takes away its permissions
    // while it is current, and only the owner or the superuser may change a mode.
    ASSERT_TRUE(give_to_test_user(tp.host_path("open").c_str()));
    // Each failed step sets a bit of its own, so one number tells them apart: 0 is success, and 10
    // would mean that the refused change moved the directory (2) and that no way back was listed
    // (8).
    int result = run_as_test_user([this] {
        DosStatus refused = files().change_directory("SHUT");
        std::string directory = "unset";
        files().current_directory(2, &directory);
        bool entered = files().change_directory("OPEN").ok;
        // Done after the folder was entered, so its entries can no longer be read. The search must
        // still return "." and "..", or a user who picks folders from the list could not leave.
        fs::permissions(tp.host_path("open"), fs::perms::none);
        bool way_back = names("*.", ATTR_DIRECTORY) == std::vector<std::string>{"./", "../"};
        bool left = files().change_directory("..").ok;
        return (refused.ok || refused.error != DOS_ERR_ACCESS_DENIED ? 1 : 0) |
               (directory.empty() ? 0 : 2) | (entered ? 0 : 4) | (way_back ? 0 : 8) |
               (left ? 0 : 16);
    });
    // The permissions come back before the result is checked, so the folders can be removed
    // whichever way the steps went.
    fs::permissions(tp.host_path("shut"), fs::perms(0755));
    fs::permissions(tp.host_path("open"), fs::perms(0755));
    EXPECT_EQ(result, 0) << "1: entered the shut folder, 2: moved, 4: the open one refused, "
                            "8: no way back listed, 16: could not go back";
}

TEST_F(HostFilesTest, SameFileSeesThroughNamesLinksAndPaths) {
    tp.write_host_file("self.res", "self");
    tp.write_host_file("d/other.res", "other");
    fs::create_symlink("self.res", tp.host_path("LINK.RES"));
    fs::create_hard_link(tp.host_path("self.res"), tp.host_path("HARD.RES"));
    // Identity belongs to the host file, not to the path: symbolic and hard links, "." and ".."
    // and a full path all count as the same. NEW.RES does not exist and is the same as nothing.
    struct Case {
        const char* other;
        bool same;
    };
    const Case cases[] = {
        {"SELF.RES", true}, {".\\SELF.RES", true},  {"D\\..\\SELF.RES", true}, {"LINK.RES", true},
        {"HARD.RES", true}, {"C:\\SELF.RES", true}, {"D\\OTHER.RES", false},   {"NEW.RES", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files().same_file("SELF.RES", c.other), c.same) << c.other;
    }
}

TEST_F(HostFilesTest, CreateTruncatesAndNoFollowRefusesSymbolicLinks) {
    tp.write_host_file("target", "precious");
    // The link stands where the temporary file is to be made. Following it would empty the target,
    // so the request must fail and leave the content as it was.
    fs::create_symlink(tp.host_path("target"), tp.host_path("TEMP_$$$.$$$"));
    EXPECT_EQ(files().create_file_no_follow("TEMP_$$$.$$$"), 0);
    EXPECT_EQ(tp.read_host_file("target"), "precious");
    // A temporary file is private, new or left by an earlier run; another user's is refused.
    tp.write_host_file("LEFT.TMP", "left over");
    fs::permissions(tp.host_path("LEFT.TMP"), fs::perms(0644));
    // One name is new, the other exists with mode 0644 and old content. Both must end up empty and
    // with mode 0600, so a file left over is not used with its wider permissions.
    for (const char* name : {"FRESH.TMP", "LEFT.TMP"}) {
        uint16_t private_file = files().create_file_no_follow(name);
        ASSERT_NE(private_file, 0) << name;
        files().close_file(private_file);
        EXPECT_EQ(mode_of(tp.host_path(name)), 0600u) << name;
        EXPECT_EQ(tp.read_host_file(name), "") << name;
    }
    // The superuser could open and empty this file whatever its mode. A refusal here therefore
    // comes from looking at the owner and not from the host's permission check.
    if (geteuid() == 0) {
        tp.write_host_file("THEIRS.TMP", "theirs");
        ASSERT_EQ(chown(tp.host_path("THEIRS.TMP").c_str(), 1234, 1234), 0);
        EXPECT_EQ(files().create_file_no_follow("THEIRS.TMP"), 0);
        EXPECT_EQ(tp.read_host_file("THEIRS.TMP"), "theirs");
    }

    uint16_t h = files().create_file_no_follow("new.tmp");
    ASSERT_NE(h, 0);
    EXPECT_EQ(files().write_file(h, "abc", 3), 3);
    files().close_file(h);
    EXPECT_EQ(tp.read_host_file("new.tmp"), "abc") << "new names keep the letters given";

    // The existing "new.tmp" is opened and emptied under its own spelling; no second file NEW.TMP
    // appears beside it.
    h = files().create_file("NEW.TMP");
    ASSERT_NE(h, 0);
    files().close_file(h);
    EXPECT_EQ(tp.read_host_file("new.tmp"), "") << "an existing file is found in any case";
    for (const char* bad : {"two words", "a+b", ""}) {
        EXPECT_EQ(files().create_file(bad), 0) << bad;
    }
    // A name that is too long is cut to eight and three characters, and the letters keep their
    // case: "LongNames.text" becomes "LongName.tex".
    EXPECT_NE(files().create_file("LongNames.text"), 0);
    EXPECT_TRUE(fs::exists(tp.host_path("LongName.tex")));
}

TEST_F(HostFilesTest, HandlesReadWriteSeekAndClose) {
    uint16_t a = files().create_file("A.DAT");
    uint16_t b = files().create_file("B.DAT");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(files().write_file(a, "0123456789", 10), 10);
    // Method 1 counts from the current position, so an offset of 0 asks where it is: 10 after ten
    // bytes written. Method 2 counts from the end, so -4 gives 6, and the read of eight bytes
    // below gets only the four that remain.
    EXPECT_EQ(files().seek_file(a, 0, 1), 10u);
    EXPECT_EQ(files().seek_file(a, -4, 2), 6u);
    char buffer[8] = {};
    EXPECT_EQ(files().read_file(a, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(files().read_file(a, buffer, 8), 0);
    // The position is 10 after the reads, so -20 would lead before the beginning. That is reported
    // as all bits set, and a later seek on the same handle works.
    EXPECT_EQ(files().seek_file(a, -20, 1), 0xFFFFFFFFu);
    EXPECT_EQ(files().seek_file(a, 2, 0), 2u);
    // Starts with all bits set, so a device_info that left it alone would fail the check that the
    // character bit is clear.
    uint16_t info = 0xFFFF;
    ASSERT_TRUE(files().device_info(a, &info).ok);
    EXPECT_EQ(info & DEVICE_INFO_CHARACTER, 0);
    EXPECT_EQ(files().close_file(a), 0);
    // A closed handle is reported as invalid when closed again, and reading through it gives 0
    // bytes, just like a read at the end of a file. The other handle stays open throughout.
    EXPECT_EQ(files().close_file(a), DOS_ERR_INVALID_HANDLE);
    EXPECT_EQ(files().read_file(a, buffer, 1), 0);
    EXPECT_EQ(files().write_file(0, "x", 1), 0);
    EXPECT_EQ(files().close_file(b), 0);
    EXPECT_EQ(files().open_file("A.DAT", 3), 0) << "no such access mode";
}

TEST_F(HostFilesTest, DeleteRefusesDirectoriesAndMissingFiles) {
    tp.write_host_file("dir/x", "");
    // Errors are told apart by what is missing: a folder as target is access denied, a missing
    // file is file not found, and a missing folder on the way is path not found.
    EXPECT_EQ(files().delete_file("DIR").error, DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(files().delete_file("NOTHERE").error, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(files().delete_file("NOPE\\X").error, DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(files().open_file("DIR", OPEN_READ), 0);
    EXPECT_TRUE(files().exists("DIR"));
    ASSERT_TRUE(files().delete_file("dir\\x").ok);
}

TEST(HostFilesEms, TheDeviceNameOpensTheManagerOnlyWhenOneIsInstalled) {
    // The device takes precedence over a disk file of the same name, even with a folder in front
    // of it. Without expanded memory the name is an ordinary one: it opens the file if there is
    // one and fails otherwise.
    struct Case {
        uint32_t ems_kb;
        bool disk_file;
        bool opens;
        bool device;
    };
    const Case cases[] = {
        {8192, false, true, true},
        {8192, true, true, true},
        {0, true, true, false},
        {0, false, false, false},
    };
    for (const Case& c : cases) {
        TestPlatformOptions options;
        options.ems_kb = c.ems_kb;
        TestPlatform tp(options);
        if (c.disk_file) {
            tp.write_host_file("sub/EMMXXXX0", "file");
        }
        // Creates the folder in the cases without a disk file, so the last case fails for want of
        // the file and not because SUB is missing.
        tp.write_host_file("sub/keep", "");
        uint16_t h = platform().files->open_file("SUB\\EMMXXXX0", OPEN_READ);
        ASSERT_EQ(h != 0, c.opens) << c.ems_kb << " " << c.disk_file;
        if (h != 0) {
            uint16_t info = 0;
            ASSERT_TRUE(platform().files->device_info(h, &info).ok);
            EXPECT_EQ((info & DEVICE_INFO_CHARACTER) != 0, c.device);
            platform().files->close_file(h);
        }
    }
}

TEST(DosNames, WildcardsCompareTheBlankPaddedForm) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Names are compared as eight plus three characters padded with blanks. "A?.GIF" matches A.GIF
    // because "?" accepts a blank, while "?.GIF" leaves position two blank and cannot match AB.
    // "*" alone has a blank extension, so it takes README but not A.GIF. Letters after a "*" in
    // the same field are ignored, which is why "READ*X.TXT" matches README.TXT.
    const Case cases[] = {
        {"*.*", "A.GIF", true},
        {"*.*", "README", true},
        {"*.", "README", true},
        {"*.", "A.GIF", false},
        {"*.GIF", "A.GIF", true},
        {"*.gif", "A.GIF", true},
        {"A?.GIF", "A.GIF", true},
        {"?.GIF", "AB.GIF", false},
        {"*", "A.GIF", false},
        {"*", "README", true},
        {"*.", ".", true},
        {"*.", "..", true},
        {"*.GIF", "..", false},
        {"*.G*", "X.GIF", true},
        {"AB*.GIF", "ABC.GIF", true},
        {"AB*.GIF", "AC.GIF", false},
        {"????????.???", "ABCDEFGH.IJK", true},
        {"READ*X.TXT", "README.TXT", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST(DosNames, ShortNamesAndAliases) {
    struct Case {
        std::vector<std::string> host;
        std::vector<std::string> dos;  // in bytewise host-name order
    };
    // The dos lists follow the sorted host names, not the order given: "A.GIF" sorts before
    // "a.gif" and keeps its name. Blanks, leading dots and inner dots are dropped, so
    // "name.tar.gz" becomes NAMETAR, cut to NAMETA~1.GZ. Invalid UTF-8 bytes become one "_" each.
    const Case cases[] = {
        {{"a.gif", "A.GIF"}, {"A.GIF", "A~1.GIF"}},
        {{"Long File Name.jpeg"}, {"LONGFI~1.JPE"}},
        {{".profile", "..."}, {"_~1", "PROFIL~1"}},
        {{"x+y.gif", "über.png"}, {"X_Y~1.GIF", "UBER~1.PNG"}},
        // One letter per character: accents dropped, anything else one "_".
        {{"Été à Paris.jpg"}, {"ETEAPA~1.JPG"}},
        {{"E\u0301te\u0301.jpg"}, {"ETE~1.JPG"}},  // accents as combining marks
        {{"Việt Nam.png", "Şiş.gif"}, {"VIETNA~1.PNG", "SIS~1.GIF"}},
        {{"東京.jpg", "\xF0\x9F\x98\x80.png"}, {"__~1.JPG", "_~1.PNG"}},
        {{"Straße Ørsted.tif"}, {"STRA_E~1.TIF"}},
        {{"\xFF\xFEx.gif", "photo.jpé"}, {"PHOTO~1.JPE", "__X~1.GIF"}},
        {{"FILE.", "name.tar.gz"}, {"FILE~1", "NAMETA~1.GZ"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const DosNameEntry& e : assign_short_names(c.host)) {
            got.push_back(e.dos_name);
        }
        EXPECT_EQ(got, c.dos) << c.host[0];
    }
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back("holiday picture " + std::to_string(100 + i) + ".jpg");
    }
    std::vector<DosNameEntry> entries = assign_short_names(many);
    EXPECT_EQ(entries[0].dos_name, "HOLIDA~1.JPG");
    // The tenth name has a two-digit number, so its stem loses a letter to stay at eight
    // characters. With the dot and three letters of extension that gives the limit of twelve
    // checked below.
    EXPECT_EQ(entries[9].dos_name, "HOLID~10.JPG");
    std::set<std::string> unique;
    for (const DosNameEntry& e : entries) {
        unique.insert(e.dos_name);
        EXPECT_LE(e.dos_name.size(), 12u);
    }
    EXPECT_EQ(unique.size(), many.size());
}

// One folder's table through successive listings: the short names after the last one.
TEST(DosNames, FolderAliasesThroughSuccessiveListings) {
    // The table outlives each listing, so it remembers names that are gone. "x y.gif" had
    // XY~1.GIF; after it vanished, "x  y.gif" with the same stem gets number 2. A name that comes
    // back receives its old alias, unless, as with "picture.gif", its plain short name has gone to
    // another file in the meantime.
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> listings;
        std::vector<std::string> dos;  // of the last listing, in bytewise host-name order
    };
    const Case cases[] = {
        {"a name that comes back",
         {{"a b.gif", "a c.gif"}, {"a c.gif"}, {"a b.gif", "a c.gif"}},
         {"AB~1.GIF", "AC~1.GIF"}},
        {"a gone alias is not handed on", {{"x y.gif"}, {}, {"x  y.gif"}}, {"XY~2.GIF"}},
        {"a valid name freed by a rename", {{"picture.gif"}, {"PICTURE.GIF"}}, {"PICTURE.GIF"}},
        {"a case twin that arrives later",
         {{"readme.txt"}, {"README.TXT", "readme.txt"}},
         {"README~1.TXT", "README.TXT"}},
        {"the comeback finds its name taken",
         {{"picture.gif"}, {"PICTURE.GIF"}, {"PICTURE.GIF", "picture.gif"}},
         {"PICTURE.GIF", "PICTUR~1.GIF"}},
    };
    for (const Case& c : cases) {
        FolderAliases folder;
        for (const std::vector<std::string>& listing : c.listings) {
            folder.update(listing);
        }
        std::vector<std::string> got;
        for (const DosNameEntry& e : folder.entries()) {
            got.push_back(e.dos_name);
            // The way back from short name to host name must agree with the entries, also after
            // names have gone and come back.
            EXPECT_EQ(folder.host_name_of(e.dos_name), e.host_name) << c.what;
        }
        EXPECT_EQ(got, c.dos) << c.what;
    }
}

TEST(HostVolume, LabelOfTheDeviceMountedAtTheDirectory) {
    TestPlatform tp;
    struct stat info {};
    ASSERT_EQ(stat(tp.root().c_str(), &info), 0);
    // The device number of the temporary folder in the form used by mountinfo, so the second line
    // of the made-up table below describes the device this folder really is on.
    std::string numbers =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    tp.write_host_file("dev/sdz1", "");
    tp.write_host_file("dev/sdy1", "");
    fs::create_directories(tp.host_path("by-label"));
    fs::create_symlink(tp.host_path("dev/sdy1"), tp.host_path("by-label/other"));
    // The lookup goes from the device number to the source device in mountinfo, and from there to
    // the link that points at that device. The link's name carries a blank written as \x20;
    // decoded, put in upper case and cut to eleven characters, "my photo disk" becomes "MY PHOTO
    // DI". The first mountinfo line and the link "other" belong to another device and must not be
    // chosen.
    fs::create_symlink("../dev/sdz1", tp.host_path("by-label/my\\x20photo disk"));
    std::ofstream(tp.host_path("mountinfo"))
        << "21 1 0:99 / /elsewhere rw - ext4 " << tp.host_path("dev/sdy1") << " rw\n"
        << "22 1 " << numbers << " / / rw shared:1 - ext4 " << tp.host_path("dev/sdz1") << " rw\n";
    EXPECT_EQ(host_volume_label(tp.root(), tp.host_path("mountinfo"), tp.host_path("by-label")),
              "MY PHOTO DI");
    // With either source missing the label is simply empty.
    EXPECT_EQ(host_volume_label(tp.root(), tp.host_path("none"), tp.host_path("by-label")), "");
    EXPECT_EQ(host_volume_label(tp.root(), tp.host_path("mountinfo"), tp.host_path("none")), "");
}

TEST(DriveMapFromEnvironment, CIsTheHostRootAndOthersComeFromTheSetting) {
    TestPlatform tp;
    tp.write_host_file("Work Dir/here.txt", "");
    fs::path start = fs::current_path();
    // A relative root in the setting is completed with this folder, as the check of drive D shows,
    // and C: starts here as well.
    fs::current_path(tp.host_path("Work Dir"));
    const char* saved = std::getenv("PXR_DRIVES");
    std::string kept = saved != nullptr ? saved : "";
    // Besides two good entries it holds one for C, which must not replace the fixed root "/", one
    // without "=", and one with an empty path. The last two are dropped, which leaves three roots.
    setenv("PXR_DRIVES", "a=/media/floppy;D=relative/dir;C=/elsewhere;bad;Q=", 1);
    DriveMap map = drive_map_from_environment();
    // The variable belongs to the whole process, so it is put back, or removed if it was not set,
    // before the first check.
    saved != nullptr ? setenv("PXR_DRIVES", kept.c_str(), 1) : unsetenv("PXR_DRIVES");
    EXPECT_EQ(map.current_drive, 2);
    EXPECT_EQ(map.roots.at(2), "/");
    EXPECT_EQ(map.roots.at(0), "/media/floppy");
    EXPECT_EQ(map.roots.at(3), tp.host_path("Work Dir/relative/dir"));
    EXPECT_EQ(map.roots.size(), 3u);

    std::unique_ptr<DosFiles> host = make_host_files(map);
    // The process leaves the folder before the files are used. HERE.TXT is still found, so the DOS
    // current directory does not follow the working folder of the process.
    fs::current_path(start);
    EXPECT_TRUE(host->exists("HERE.TXT")) << "C: starts in the host's current directory";
    std::string dir;
    ASSERT_TRUE(host->current_directory(2, &dir));
    // The folders above may get other aliases meanwhile (other tests use the same temporary
    // folder), so only the last component is compared.
    ASSERT_GE(dir.size(), 9u);
    // The nine characters are the backslash and the eight of WORKDI~1. The size check before it
    // matters, because substr throws when the start lies beyond the end of the string.
    EXPECT_EQ(dir.substr(dir.size() - 9), "\\WORKDI~1");
}

}  // namespace
}  // namespace pxr

namespace pxr {
namespace {

// The start folder is handed over by its host path, and both folders exist before make_host_files
// runs. Finding MINE.TXT and not OTHER.TXT shows that the current directory is the folder named
// and not its neighbour.
TEST(DriveMapFromEnvironment, StartDirectoryStaysPutWhenASiblingChangesTheAliases) {
    TestPlatform tp;
    tp.write_host_file("My Pictures/mine.txt", "");
    DriveMap map;
    map.roots[2] = tp.root();
    map.current_drive = 2;
    map.initial_host_directory = tp.host_path("My Pictures");
    // A sibling that sorts first now takes the alias MYPICT~1.
    tp.write_host_file("My Photos/other.txt", "");
    std::unique_ptr<DosFiles> host = make_host_files(map);
    EXPECT_TRUE(host->exists("MINE.TXT"));
    EXPECT_FALSE(host->exists("OTHER.TXT"));
}

}  // namespace
}  // namespace pxr
