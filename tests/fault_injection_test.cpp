// Failing file operations and a full disk at every point of a RESBOX add and delete and of the
// temporary-file line store: each run ends, reports, and leaves nothing damaged or lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/test_platform.h"
#include "pxr/store/virtual_backend.h"
#include "resbox/resbox.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;

const FileOperation ALL_OPERATIONS[] = {
    FileOperation::create, FileOperation::open,   FileOperation::close,
    FileOperation::read,   FileOperation::write,  FileOperation::seek,
    FileOperation::remove, FileOperation::rename, FileOperation::replace,
};

struct Resource {
    std::string type;
    uint32_t number;
    std::string data;
    bool operator==(const Resource&) const = default;
};

// One way of breaking a run: an operation failing on its nth call, or a disk that fills up.
struct Fault {
    std::string what;
    std::function<void(FaultyFiles&)> inject;
};

class FaultTest : public ::testing::Test {
  protected:
    // Runs body on a file layer with the fault injected; returns the calls it made.
    FaultyFiles run_with(const std::function<void(FaultyFiles&)>& inject,
                         const std::function<void()>& body) {
        FaultyFiles faulty(*tp.files);
        inject(faulty);
        Platform saved = platform();
        Platform p = saved;
        p.files = &faulty;
        set_platform(p);
        body();
        set_platform(saved);
        return faulty;
    }

    // Every operation failing at each of its calls in a clean run, and the disk filling up
    // after every `byte_step` bytes of what a clean run writes.
    std::vector<Fault> faults_of(const std::function<void()>& restore,
                                 const std::function<void()>& body, uint64_t written_bytes,
                                 uint64_t byte_step) {
        restore();
        FaultyFiles clean = run_with([](FaultyFiles&) {}, body);
        std::vector<Fault> faults;
        for (FileOperation op : ALL_OPERATIONS) {
            for (uint32_t n = 1; n <= clean.calls(op); ++n) {
                faults.push_back({"operation " + std::to_string(static_cast<int>(op)) +
                                      " fails on call " + std::to_string(n),
                                  [op, n](FaultyFiles& f) { f.fail_call(op, n); }});
            }
        }
        for (uint64_t room = 0; room < written_bytes; room += byte_step) {
            faults.push_back({"disk full after " + std::to_string(room) + " bytes",
                              [room](FaultyFiles& f) { f.fill_disk_after(room); }});
        }
        return faults;
    }

    void make_file(const char* name, const std::vector<Resource>& resources) {
        fs::remove(tp.host_path(name));
        ASSERT_TRUE(res_create(name, "fault test"));
        uint16_t h = res_open(name);
        ASSERT_NE(h, 0);
        for (const Resource& r : resources) {
            ASSERT_TRUE(res_append(h, r.type.c_str(), r.number,
                                   static_cast<uint16_t>(r.data.size()), r.data.data()));
        }
        res_close(h);
    }

    // The resources of a file; `whole` false when it does not open or cannot be walked.
    std::vector<Resource> resources_of(const char* name, bool* whole) {
        std::vector<Resource> found;
        *whole = false;
        uint16_t h = res_open(name);
        if (h == 0) {
            return found;
        }
        auto visitor = [](ResEntryHeader* e, uint16_t fh, uint16_t, void* c) -> int {
            std::string data(e->size, '\0');
            if (!res_read(data.data(), fh, e->size)) {
                return 0;
            }
            static_cast<std::vector<Resource>*>(c)->push_back(
                {std::string(e->type, 4), e->number, data});
            return 1;
        };
        *whole = res_enumerate(h, visitor, &found) != 0;
        res_close(h);
        return found;
    }

    int run_resbox(std::vector<std::string> args) {
        tp.system.stdout_text.clear();
        return resbox_run(std::move(args));
    }

    TestPlatform tp;
};

const std::vector<Resource> PACK = {
    {"TEXT", 1, "first"},
    {"IFMT", 4, std::string(300, 'm')},
    {"TEXT", 2, "second"},
    {"RMAP", 1, std::string(256, 'r')},
};

// What the decorator does not fault goes to the file layer it wraps, calls added to the file
// layer after it included: a reader for another thread (the read-ahead's) reads the file.
TEST(FaultyFilesTest, CallsItDoesNotFaultReachTheWrappedLayer) {
    TestPlatform tp;
    tp.write_host_file("A.TXT", "abcdef");
    FaultyFiles faulty(*tp.files);
    std::unique_ptr<FileReader> reader = faulty.open_reader("C:\\A.TXT");
    ASSERT_NE(reader, nullptr);
    char bytes[6] = {};
    EXPECT_EQ(reader->read_at(2, bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "cdef");
    EXPECT_TRUE(faulty.same_file("C:\\A.TXT", "C:\\a.txt"));
    EXPECT_TRUE(faulty.exists("C:\\A.TXT"));
    EXPECT_EQ(faulty.current_drive(), tp.files->current_drive());
    std::string listed;
    EXPECT_TRUE(faulty.enter_folder_of(tp.host_path("A.TXT"), &listed));
    EXPECT_EQ(listed, "A.TXT");
}

// Whatever fails, the resource file is whole, as it was or with the resource deleted; the
// message says which; no copy is left beside it.
TEST_F(FaultTest, ResboxDeleteKeepsEveryOtherResource) {
    auto restore = [&] { make_file("PACK.RES", PACK); };
    auto body = [&] { run_resbox({"pack", "/D", "/TIFMT", "/N4"}); };
    const std::vector<Resource> after = {PACK[0], PACK[2], PACK[3]};

    for (const Fault& fault : faults_of(restore, body, 700, 3)) {
        restore();
        run_with(fault.inject, body);
        bool whole = false;
        std::vector<Resource> now = resources_of("PACK.RES", &whole);
        EXPECT_TRUE(whole) << fault.what << ": " << tp.system.stdout_text;
        EXPECT_TRUE(now == PACK || now == after)
            << fault.what << ": " << now.size() << " resources; " << tp.system.stdout_text;
        bool said_deleted = tp.system.stdout_text.find("deleted") != std::string::npos;
        EXPECT_EQ(said_deleted, now == after) << fault.what << ": " << tp.system.stdout_text;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(tp.root())) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, (std::vector<std::string>{"PACK.RES"})) << fault.what;
    }
}

TEST_F(FaultTest, ResboxAddNeverCountsAPartialResource) {
    const std::vector<Resource> more = {{"TEXT", 9, "ninth"}, {"SCRD", 1, std::string(500, 's')}};
    auto restore = [&] {
        make_file("PACK.RES", PACK);
        make_file("MORE.RES", more);
    };
    auto body = [&] { run_resbox({"pack", "/A", "/Fmore"}); };

    for (const Fault& fault : faults_of(restore, body, 560, 3)) {
        restore();
        run_with(fault.inject, body);
        bool whole = false;
        std::vector<Resource> now = resources_of("PACK.RES", &whole);
        ASSERT_TRUE(whole) << fault.what << ": " << tp.system.stdout_text;
        ASSERT_GE(now.size(), PACK.size()) << fault.what;
        ASSERT_LE(now.size(), PACK.size() + more.size()) << fault.what;
        for (size_t i = 0; i < now.size(); ++i) {
            const Resource& expected = i < PACK.size() ? PACK[i] : more[i - PACK.size()];
            EXPECT_EQ(now[i], expected) << fault.what << ", resource " << i;
        }
        bool more_whole = false;
        EXPECT_EQ(resources_of("MORE.RES", &more_whole), more) << fault.what;
    }
}

// A line whose write failed holds, byte by byte, the zero fill or what the torn write put there.
bool holds_only_zeros_or(const std::string& text, const std::string& line) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\0' && text[i] != line[i]) {
            return false;
        }
    }
    return true;
}

// The temporary-file back-end through allocation, a write and a read of every line, and
// release: a failure is reported by the call it hits, never turns into another line's data,
// and afterwards no file and no conventional memory is left behind.
TEST_F(FaultTest, TemporaryFileBackEndReportsEveryFailureAndCleansUp) {
    constexpr uint16_t LINE_BYTES = 100;
    constexpr uint16_t LINE_COUNT = 12;
    const StoreBackEnd& store = virtual_backend();
    auto line_of = [](uint16_t index) {
        std::string line(LINE_BYTES, static_cast<char>('A' + index));
        line[0] = static_cast<char>(index);
        return line;
    };
    auto body = [&] {
        if (!store.allocate(0, LINE_BYTES, LINE_COUNT)) {
            EXPECT_FALSE(fs::exists(tp.host_path("TEMP_$$$.$$$")));
            return;
        }
        std::vector<bool> written(LINE_COUNT);
        for (uint16_t i = 0; i < LINE_COUNT; ++i) {
            std::string line = line_of(i);
            written[i] =
                store.write_line(reinterpret_cast<const uint8_t*>(line.data()), i) == LINE_BYTES;
        }
        for (uint16_t i = LINE_COUNT; i-- > 0;) {
            const uint8_t* got = store.read_line(i);
            if (got != nullptr) {
                std::string text(reinterpret_cast<const char*>(got), LINE_BYTES);
                EXPECT_TRUE(written[i] ? text == line_of(i) : holds_only_zeros_or(text, line_of(i)))
                    << "line " << i;
            }
        }
        store.release();
    };
    auto restore = [] {};
    uint32_t free_before = far_free_bytes();
    for (const Fault& fault : faults_of(restore, body, LINE_BYTES * LINE_COUNT * 2, 50)) {
        SCOPED_TRACE(fault.what);
        run_with(fault.inject, body);
        EXPECT_EQ(far_free_bytes(), free_before);
        bool left = fs::exists(tp.host_path("TEMP_$$$.$$$"));
        bool delete_failed = fault.what.rfind("operation 6 ", 0) == 0;
        EXPECT_TRUE(!left || delete_failed) << "temporary file left behind";
        fs::remove(tp.host_path("TEMP_$$$.$$$"));
    }
}

}  // namespace
}  // namespace pxr
