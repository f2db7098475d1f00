// A process killed at any step of a RESBOX delete or of the installer's write-back leaves the
// file it changes either as it was or as it should become, never damaged. Every step that can
// change a file is tried in turn, in a child process that kills itself there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "instl/program_file.h"
#include "platform/testing/crash_files.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "resbox/resbox.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

class CrashTest : public ::testing::Test {
  protected:
    // Runs body with a file layer that kills the process at step `crash_step` (0: never).
    // A counting run happens in this process; a crashing one in a child.
    uint32_t run_crashing_at(uint32_t crash_step, const std::function<void()>& body) {
        CrashingFiles crashing(*tp.files, crash_step);
        Platform saved = platform();
        Platform p = saved;
        p.files = &crashing;
        set_platform(p);
        body();
        set_platform(saved);

        return crashing.steps();
    }

    // Tries every crash step of body; `check` looks at the disk after each crash.
    void crash_at_every_step(const std::function<void()>& restore,
                             const std::function<void()>& body,
                             const std::function<void(uint32_t step)>& check) {
        restore();
        uint32_t steps = run_crashing_at(0, body);
        ASSERT_GT(steps, 2u);
        for (uint32_t step = 1; step <= steps; ++step) {
            restore();
            ChildEnd end = run_in_child([&] { run_crashing_at(step, body); });
            ASSERT_EQ(end, ChildEnd::killed) << "step " << step;
            check(step);
        }
    }

    TestPlatform tp;
};

// Removes what a killed update leaves behind: its hidden copy beside the file.
void remove_copies_of(const std::string& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0) {
            fs::remove(entry.path());
        }
    }
}

int run_resbox(std::vector<std::string> args) {
    return resbox_run(std::move(args));
}

// The resources of a file as type, number and data, or nothing when it does not open.
std::vector<std::string> resources_of(const char* path) {
    std::vector<std::string> found;
    uint16_t h = res_open(path);
    if (h == 0) {
        return found;
    }
    auto visitor = [](ResEntryHeader* e, uint16_t fh, uint16_t, void* c) -> int {
        std::string data(e->size, '\0');
        if (!res_read(data.data(), fh, e->size)) {
            return 0;
        }
        static_cast<std::vector<std::string>*>(c)->push_back(
            std::string(e->type, 4) + ":" + std::to_string(e->number) + ":" + data);
        return 1;
    };
    if (!res_enumerate(h, visitor, &found)) {
        found.push_back("(damaged)");
    }
    res_close(h);
    return found;
}

TEST_F(CrashTest, ResboxDeleteLeavesTheOldOrTheNewFile) {
    // A tail of several move chunks, so that moving it in place would take several writes.
    const std::string big(200, 'b');
    auto restore = [&] {
        remove_copies_of(tp.root(), "PACK.RES");
        fs::remove(tp.host_path("PACK.RES"));
        ASSERT_TRUE(res_create("PACK.RES", "crash test"));
        uint16_t h = res_open("PACK.RES");
        ASSERT_NE(h, 0);
        ASSERT_TRUE(res_append(h, "TEXT", 1, 5, "first"));
        ASSERT_TRUE(res_append(h, "TEXT", 2, 6, "second"));
        ASSERT_TRUE(res_append(h, "IFMT", 7, 200, big.data()));
        ASSERT_TRUE(res_append(h, "TEXT", 3, 5, "third"));
        res_close(h);
    };
    auto body = [] { run_resbox({"pack", "/D", "/TTEXT", "/N2"}); };

    restore();
    const std::string old_bytes = tp.read_host_file("PACK.RES");
    run_crashing_at(0, body);
    const std::string new_bytes = tp.read_host_file("PACK.RES");
    ASSERT_EQ(resources_of("PACK.RES").size(), 3u);
    ASSERT_NE(old_bytes, new_bytes);

    crash_at_every_step(restore, body, [&](uint32_t step) {
        std::string now = tp.read_host_file("PACK.RES");
        EXPECT_TRUE(now == old_bytes || now == new_bytes)
            << "crash at step " << step << " left " << now.size()
            << " bytes: " << ::testing::PrintToString(resources_of("PACK.RES"));
    });
}

TEST_F(CrashTest, InstallerWriteBackLeavesTheOldOrTheNewProgram) {
    // A program of a few copy chunks: every step is tried in a child process of its own, and
    // the built program (the sanitizer build's above all) would take hundreds of steps.
    constexpr uint32_t BLOCK_OFFSET = 70000;
    std::string old_bytes(BLOCK_OFFSET + 300, '\0');
    for (size_t i = 0; i < old_bytes.size(); ++i) {
        old_bytes[i] = static_cast<char>(i * 7 + 3);
    }
    std::string block(CONFIG_BLOCK_SIZE, 'N');
    std::string new_bytes = old_bytes;
    new_bytes.replace(BLOCK_OFFSET, block.size(), block);

    auto restore = [&] {
        remove_copies_of(tp.root(), "PXR");
        tp.write_host_file("PXR", old_bytes);
        fs::permissions(tp.host_path("PXR"), fs::perms(0755));
    };
    auto body = [&] {
        uint16_t h = instl::open_program(instl::PROGRAM_FILE);
        ASSERT_NE(h, 0);
        instl::write_program_copy(h, instl::PROGRAM_FILE, BLOCK_OFFSET,
                                  reinterpret_cast<const uint8_t*>(block.data()));
        platform().files->close_file(h);
    };

    restore();
    run_crashing_at(0, body);
    ASSERT_EQ(tp.read_host_file("PXR"), new_bytes);

    crash_at_every_step(restore, body, [&](uint32_t step) {
        std::string now = tp.read_host_file("PXR");
        EXPECT_TRUE(now == old_bytes || now == new_bytes)
            << "crash at step " << step << " left " << now.size() << " bytes";
        EXPECT_EQ(fs::status(tp.host_path("PXR")).permissions() & fs::perms::all, fs::perms(0755))
            << "step " << step;
    });
}

}  // namespace
}  // namespace pxr
