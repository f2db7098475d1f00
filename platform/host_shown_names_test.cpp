// The host's names of what DOS paths name: aliases lead back to their host files, and a
// look-up leaves the last failure and the critical-error handler alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

TEST(HostShownNamesTest, PathsNameTheirHostFilesAndFolders) {
    TestPlatform tp;
    // An alias keeps up to six letters of the name, without accents and spaces, then "~1": this
    // one becomes ETEAPA~1.JPG.
    tp.write_host_file("Photos 2024/\xC3\x89t\xC3\xA9 \xC3\xA0 Paris.jpg", "1");
    tp.write_host_file("Photos 2024/CAT.GIF", "2");
    // The base name fits in eight letters, but the four-letter extension does not fit in three, so
    // it too gets an alias, PHONE~1.WEB.
    tp.write_host_file("Photos 2024/phone.webp", "3");
    tp.write_host_file("Photos 2024/Sub/x.png", "4");
    DosFiles& files = *platform().files;
    // The relative paths below start from this folder, which is also why "." gives "Photos 2024".
    ASSERT_TRUE(files.change_directory("PHOTOS~1").ok);
    struct Case {
        const char* path;
        const char* host;
    } cases[] = {
        {"ETEAPA~1.JPG", "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris.jpg"},
        {"CAT.GIF", "CAT.GIF"},
        {"cat.gif", "CAT.GIF"},
        {"PHONE~1.WEB", "phone.webp"},
        {"SUB", "Sub"},
        {"SUB\\X.PNG", "x.png"},
        {"C:\\PHOTOS~1\\CAT.GIF", "CAT.GIF"},
        {"..", ".."},
        {".", "Photos 2024"},
        {"NOPE.GIF", ""},
        {"NOPE\\X.PNG", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files.host_name(c.path), c.host) << c.path;
    }
    // Drives count from A = 0, so 2 is C:.
    EXPECT_EQ(files.host_folder(2), tp.root() + "/Photos 2024");
    ASSERT_TRUE(files.change_directory("SUB").ok);
    EXPECT_EQ(files.host_folder(2), tp.root() + "/Photos 2024/Sub");
    ASSERT_TRUE(files.change_directory("\\").ok);
    EXPECT_EQ(files.host_folder(2), tp.root());
}

TEST(HostShownNamesTest, ALookUpIsNoFailingRequest) {
    TestPlatform tp;
    // The folder goes away after the mapping, so D: is still a known letter but offline.
    tp.map_drive('D', tp.root() + "/gone");
    std::filesystem::remove(tp.root() + "/gone");
    DosFiles& files = *platform().files;
    int handler_calls = 0;
    files.set_critical_error_handler([&](int, bool) { ++handler_calls; });
    // Cleared first, so the reason kept below can only come from the failing open.
    files.forget_failure();
    EXPECT_EQ(files.open_file("MISSING.GIF", OPEN_READ), 0);
    std::string reason = files.failure_reason();
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(files.host_name("OTHER.GIF"), "");
    // An offline drive returns an empty name before the path is located, so the handler has no
    // cause to run.
    EXPECT_EQ(files.host_name("D:\\X.GIF"), "");
    EXPECT_EQ(files.host_folder(3), "");
    EXPECT_EQ(files.host_folder(1), "") << "a letter that stands for nothing";
    EXPECT_EQ(files.failure_reason(), reason);
    // The count also covers the failed open: a missing file on a working drive is no critical
    // error.
    EXPECT_EQ(handler_calls, 0);
}

}  // namespace
}  // namespace pxr
