// Whole-file replacement of a file whose name leaves no room for the usual copy name: the copy
// gets a short hidden name beside it, so the file is still replaced in one step (never
// rewritten in place, which a killed process would leave half done).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(HostReplaceTest, ANameTooLongForTheUsualCopyNameIsStillReplacedInOneStep) {
    // 247 characters still leave room for "." and ".XXXXXX" in 255; 248 and more do not.
    for (size_t length : {10u, 247u, 248u, 255u}) {
        SCOPED_TRACE(length);
        TestPlatform tp;
        const std::string name = std::string(length - 4, 'n') + ".res";
        tp.write_host_file("d/" + name, "old content");
        const std::string target = tp.host_path("d/" + name);
        fs::permissions(target, fs::perms(0640));
        fs::create_symlink("d/" + name, tp.host_path("S.RES"));

        DosFiles& files = *platform().files;
        uint16_t h = files.open_replacement("S.RES");
        ASSERT_NE(h, 0);
        std::vector<std::string> pending = names_in(tp.host_path("d"));
        ASSERT_EQ(pending.size(), 2u) << "the copy is beside the file";
        const std::string& copy = pending[0] == name ? pending[1] : pending[0];
        EXPECT_EQ(copy[0], '.') << copy;
        EXPECT_LE(copy.size(), 255u);
        ASSERT_EQ(files.write_file(h, "new", 3), 3);
        EXPECT_EQ(files.finish_replacement(h, true), ReplaceResult::replaced);

        EXPECT_EQ(tp.read_host_file("d/" + name), "new");
        EXPECT_EQ(names_in(tp.host_path("d")), std::vector<std::string>{name});
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
        EXPECT_TRUE(fs::is_symlink(tp.host_path("S.RES")));
    }
}

}  // namespace
}  // namespace pxr
