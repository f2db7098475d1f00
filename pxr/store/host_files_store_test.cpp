// The line store over the real file layer of the test platform (host folders): where the
// temporary file lands, planted links, and the manager device versus a disk file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/store/ems_backend.h"
#include "pxr/store/line_store.h"
#include "pxr/store/store_test_env.h"
#include "pxr/store/virtual_backend.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Names (upper case) of the regular files directly in a host folder.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    // With an error code, a folder that is missing or unreadable gives an empty list instead of an
    // exception.
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored)) {
        // is_regular_file follows links, so a link to nothing would be missed without the second
        // test.
        if (e.is_regular_file() || e.is_symlink()) {
            names.push_back(upper(e.path().filename().string()));
        }
    }
    return names;
}

// Gives each test a fresh test platform and puts the global configuration back afterwards. The
// tests are skipped where the build has no host file layer, because they look at real files.
class HostStore : public ::testing::Test {
  protected:
    HostStore() : saved_(config()) {}
    ~HostStore() override { config() = saved_; }

    void SetUp() override {
        if (tp.files == nullptr) {
            GTEST_SKIP() << "no host file layer in this build";
        }
    }

    TestPlatform tp;
    ConfigBlock saved_;
};

TEST_F(HostStore, TemporaryFileLandsWhereTempSays) {
    struct Case {
        const char* temp;  // null: unset
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {nullptr, "tmp", "PX001234.$$$"},  // unset: the host's, named after the process
        {"", "", "TEMP_$$$.$$$"},          // set, even empty: as it says
        {"C:\\TMP\\", "TMP", "TEMP_$$$.$$$"},
        {"C:\\TMP", "", "TMPTEMP"},  // no separator: a file in the root whose name starts so
    };
    // The cases look in both spellings, which are two folders on a case-sensitive host.
    fs::create_directories(tp.host_path("TMP"));
    fs::create_directories(tp.host_path("tmp"));  // the root of drive C: is the host's
    for (const Case& c : cases) {
        // Erased first so that the null case really runs with TEMP unset and not with an earlier
        // case's value.
        tp.system.env.erase("TEMP");
        if (c.temp != nullptr) {
            tp.system.env["TEMP"] = c.temp;
        }
        const StoreBackEnd& b = virtual_backend();
        // The kilobyte count is 0 here, yet the file must still come out at 80 x 480 = 38400
        // bytes: its size follows from the line shape.
        ASSERT_EQ(b.allocate(0, 80, 480), 1) << c.file;
        std::vector<std::string> names = files_in(tp.host_path(c.folder));
        ASSERT_EQ(names.size(), 1u) << c.file;
        // The expected text is matched as a prefix, so the last case leaves open how the name goes
        // on after TMPTEMP.
        EXPECT_EQ(names[0].rfind(c.file, 0), 0u) << names[0];
        fs::path host = fs::path(tp.host_path(c.folder)) / names[0];
        // files_in returned the name in upper case, which may not exist on a case-sensitive host;
        // this finds the entry as it is really spelled.
        for (const auto& e : fs::directory_iterator(tp.host_path(c.folder))) {
            if (upper(e.path().filename().string()) == names[0]) {
                host = e.path();
            }
        }
        EXPECT_EQ(fs::file_size(host), 80u * 480u);
        EXPECT_EQ(fs::status(host).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << "the image is the user's alone, whatever TEMP others share";
        b.release();
        // Release must delete the file, which also leaves the folder empty for the next case that
        // looks there.
        EXPECT_TRUE(files_in(tp.host_path(c.folder)).empty()) << c.file;
    }
}

TEST_F(HostStore, PlantedLinkIsNotFollowed) {
    tp.write_host_file("victim.txt", "keep me");
    // The link bears the very name the back-end is about to create, so opening it carelessly would
    // truncate the victim. Allocation has to fail and the text has to survive.
    fs::create_symlink(tp.host_path("victim.txt"), tp.host_path("TEMP_$$$.$$$"));
    EXPECT_EQ(virtual_backend().allocate(0, 80, 480), 0);
    EXPECT_EQ(tp.read_host_file("victim.txt"), "keep me");
}

TEST_F(HostStore, ExistingRegularFileIsTruncatedAndDeleted) {
    // The old file is longer than the new image of 72 x 720 = 51840 bytes, so any leftover would
    // show as extra length or as an x among the zeros.
    tp.write_host_file("TEMP_$$$.$$$", std::string(100000, 'x'));
    // Starts readable by others, so the later check proves that the mode is narrowed on a file
    // that already exists.
    fs::permissions(tp.host_path("TEMP_$$$.$$$"), fs::perms(0644));
    ASSERT_EQ(virtual_backend().allocate(0, 72, 720), 1);
    EXPECT_EQ(tp.read_host_file("TEMP_$$$.$$$"), std::string(72 * 720, '\0'));
    EXPECT_EQ(fs::status(tp.host_path("TEMP_$$$.$$$")).permissions() & fs::perms::all,
              fs::perms(0600));
    virtual_backend().release();
    EXPECT_FALSE(fs::exists(tp.host_path("TEMP_$$$.$$$")));
}

TEST_F(HostStore, DiskTooSmallFailsAndLeavesNoFile) {
    FaultyFiles faulty(*tp.files);
    // One byte short of the 38400 needed, so the failure comes at the very end of the image.
    faulty.fill_disk_after(80 * 480 - 1);
    Platform p = platform();
    p.files = &faulty;
    set_platform(p);
    // Conventional memory taken during the failed attempt must be given back, just as the partial
    // file must be removed.
    uint32_t conventional_before = far_free_bytes();
    EXPECT_EQ(virtual_backend().allocate(0, 80, 480), 0);
    EXPECT_EQ(far_free_bytes(), conventional_before);
    EXPECT_TRUE(files_in(tp.root()).empty());
}

TEST(HostStoreRoundTrip, TemporaryFileAndExpandedMemoryKeepEveryLine) {
    for (uint16_t memory_type : {MEM_VIRTUAL, MEM_EXPANDED}) {
        TestPlatformOptions options;
        // 64 KB cannot hold the 414720-byte image, so the lines have to go to the back-end under
        // test.
        options.conventional_kb = 64;
        TestPlatform tp(options);
        if (tp.files == nullptr) {
            GTEST_SKIP() << "no host file layer in this build";
        }
        ConfigBlock saved = config();
        config().memory_type = memory_type;
        config().memory_overhead_kb = 48;
        // Clears any earlier table, image and shape; the back-end and the shape are then set again
        // before allocation.
        line_store = LineStore{};
        line_store_select(&line_store.backend, memory_type);
        line_store.line_bytes = 576;
        line_store.line_count = 720;
        ASSERT_EQ(line_store_allocate(), 1);
        EXPECT_EQ(line_store.conventional_image, nullptr);
        expect_round_trip(line_store.backend.name);
        line_store_release();
        EXPECT_TRUE(files_in(tp.root()).empty());
        config() = saved;
    }
}

TEST_F(HostStore, DiskFileNamedLikeTheManagerIsNotTheManager) {
    tp.write_host_file("EMMXXXX0", "a file");
    struct Case {
        uint32_t ems_kb;
        int present;
    };
    // The file with the manager's name exists in both cases, so the answer must follow the
    // expanded memory alone: 0 KB means absent and 8192 KB means present.
    for (const Case& c : {Case{0, 0}, Case{8192, 1}}) {
        TestPlatformOptions options;
        options.ems_kb = c.ems_kb;
        TestPlatform local(options);
        local.write_host_file("EMMXXXX0", "a file");
        if (local.files == nullptr) {
            GTEST_SKIP();
        }
        EXPECT_EQ(ems_backend().is_present(), c.present) << c.ems_kb;
    }
}

}  // namespace
}  // namespace pxr
