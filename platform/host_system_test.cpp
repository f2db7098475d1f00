// Programs run by the host start in the folder that the working-directory source names.
#include "platform/host_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pxr {
namespace {

namespace fs = std::filesystem;

TEST(HostSystemRunProgram, StartsInTheFolderTheSourceNames) {
    std::string pattern = (fs::temp_directory_path() / "pxr-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path folder(pattern);
    fs::path script = folder / "where.sh";
    std::ofstream(script) << "#!/bin/sh\npwd > where.txt\n";
    chmod(script.c_str(), 0755);

    HostSystem system;
    system.set_working_directory_source([&] { return folder.string(); });
    ASSERT_TRUE(system.run_program(script.c_str()));
    std::stringstream where;
    where << std::ifstream(folder / "where.txt").rdbuf();
    EXPECT_EQ(where.str(), fs::canonical(folder).string() + "\n");

    system.set_working_directory_source(nullptr);
    EXPECT_FALSE(system.run_program((folder / "missing").c_str()));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace pxr
