/*
 * Checks the resource file calls against images built byte by byte, so that the layout is tested
 * apart from the code that writes it. A test opens such an image, or a newly created file, through
 * the fixture's platform, runs an operation and looks at its result, the file position or the
 * stored bytes. The later tests damage the file, take away memory or fill the disk, and check that
 * the stored count stays truthful.
 */
#include "common/resfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dos_file.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

struct Resource {
    std::string type;
    uint32_t number;
    std::string data;
};

// Raw bytes of a resource file: header with `count` and the given resources.
std::string file_bytes(uint16_t count, const std::vector<Resource>& resources,
                       const std::string& magic = "VRAXRSRC") {
    std::string bytes = magic;
    // Zeros fill the header up to the count at 73; a magic of 8 characters is expected, as the
    // description is put at 8.
    bytes.resize(8 + 65, '\0');
    std::memcpy(bytes.data() + 8, "test", 4);
    // The count is given apart from the list so that a test can make the two disagree; its low
    // byte comes first.
    bytes.push_back(static_cast<char>(count & 0xFF));
    bytes.push_back(static_cast<char>(count >> 8));
    for (const Resource& r : resources) {
        bytes += r.type.substr(0, 4);
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(r.number >> (8 * i)));
        }
        bytes.push_back(static_cast<char>(r.data.size() & 0xFF));
        bytes.push_back(static_cast<char>(r.data.size() >> 8));
        bytes += r.data;
    }
    return bytes;
}

std::string file_bytes(const std::vector<Resource>& resources) {
    return file_bytes(static_cast<uint16_t>(resources.size()), resources);
}

uint16_t count_of(const std::string& bytes) {
    // The casts to uint8_t keep a byte such as 0xFF from being sign-extended and setting the high
    // bits as well.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[73]) | static_cast<uint8_t>(bytes[74])
                                                                       << 8);
}

class ResFileTest : public ::testing::Test {
  protected:
    // Writes the bytes as C:\T.RES and opens it.
    uint16_t open_with(const std::string& bytes) {
        tp.write_host_file("T.RES", bytes);
        return res_open("C:\\T.RES");
    }
    std::string contents() const { return tp.read_host_file("T.RES"); }

    std::vector<Resource> resources_in(uint16_t handle) {
        std::vector<Resource> found;
        auto visitor = [](ResEntryHeader* e, uint16_t h, uint16_t, void* context) -> int {
            // The position is at the data here, so exactly size bytes can be read. The lambda
            // captures nothing, which lets it convert to the plain function pointer.
            std::string data(e->size, '\0');
            if (!res_read(data.data(), h, e->size)) {
                return 0;
            }
            static_cast<std::vector<Resource>*>(context)->push_back(
                {std::string(e->type, 4), e->number, data});
            return 1;
        };
        // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(res_enumerate(handle, visitor, &found));
        return found;
    }

    TestPlatform tp;
};

TEST_F(ResFileTest, CreateWritesAnEmptyHeader) {
    ASSERT_TRUE(res_create("T.RES", "Pictures"));
    std::string bytes = contents();
    ASSERT_EQ(bytes.size(), 75u);
    EXPECT_EQ(bytes.substr(0, 8), "VRAXRSRC");
    EXPECT_EQ(std::string(bytes.c_str() + 8), "Pictures");
    // The 8-letter description ends at 16; the 59 bytes up to 75 are the rest of its field and the
    // count, all zero.
    EXPECT_EQ(bytes.substr(16), std::string(59, '\0'));
    uint16_t h = res_open("T.RES");
    ASSERT_NE(h, 0);
    EXPECT_EQ(file_tell(h), 75u);
    int calls = 0;
    auto visitor = [](ResEntryHeader*, uint16_t, uint16_t, void* c) -> int {
        ++*static_cast<int*>(c);
        return 1;
    };
    EXPECT_TRUE(res_enumerate(h, visitor, &calls));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(res_close(h), 0);
}

TEST_F(ResFileTest, CreateCutsALongDescriptionInsideTheHeader) {
    ASSERT_TRUE(res_create("T.RES", std::string(100, 'x').c_str()));
    std::string bytes = contents();
    ASSERT_EQ(bytes.size(), 75u);
    // 64 of the 100 characters are kept; byte 72 stays zero, so the string ends inside its field.
    EXPECT_EQ(std::string(bytes.c_str() + 8), std::string(64, 'x'));
    EXPECT_EQ(count_of(bytes), 0);
}

TEST_F(ResFileTest, OpenRejectsFilesThatAreNotResourceFiles) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string good = file_bytes({});
    const Case cases[] = {
        {"74 bytes", good.substr(0, 74)},
        {"empty", ""},
        {"magic in lower case", file_bytes(0, {}, "vraxrsrc")},
        {"other magic", file_bytes(0, {}, "VRAXRSRX")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open_with(c.bytes), 0) << c.what;
    }
    EXPECT_EQ(res_open("C:\\MISSING.RES"), 0);
    EXPECT_NE(open_with(good), 0);
}

TEST_F(ResFileTest, AppendAddsAfterTheLastResourceAndFindPositionsAtTheData) {
    ASSERT_TRUE(res_create("T.RES", "d"));
    uint16_t h = res_open("T.RES");
    ASSERT_TRUE(res_append(h, "TEXT", 1, 5, "hello"));
    EXPECT_EQ(file_tell(h), 75u);
    // 75 for the header, 10 for the entry header, 5 for the data.
    EXPECT_EQ(contents().size(), 90u);
    ASSERT_TRUE(res_append(h, "IFMT", 5, 0, ""));
    EXPECT_EQ(contents().size(), 100u);
    ResEntryHeader entry{};
    ASSERT_TRUE(res_find(h, "IFMT", 5, &entry));
    // The data position of the empty resource is the end of the file: 90 + 10.
    EXPECT_EQ(file_tell(h), 100u);
    EXPECT_EQ(entry.size, 0);
    ASSERT_TRUE(res_find(h, "TEXT", 1, &entry));
    EXPECT_EQ(file_tell(h), 85u);
    char data[5];
    ASSERT_TRUE(res_read(data, h, 5));
    EXPECT_EQ(std::string(data, 5), "hello");
    EXPECT_FALSE(res_find(h, "text", 1, &entry)) << "types compare case and all";
    EXPECT_FALSE(res_find(h, "TEXT", 2, &entry));
    res_close(h);
}

TEST_F(ResFileTest, AppendRefusesTheNoNumberValueAndLeavesTheFileAlone) {
    uint16_t h = open_with(file_bytes({{"TEXT", 1, "ab"}}));
    std::string before = contents();
    EXPECT_FALSE(res_append(h, "TEXT", RES_NO_NUMBER, 2, "cd"));
    EXPECT_EQ(contents(), before);
    res_close(h);
}

TEST_F(ResFileTest, DuplicatesAreAppendedAndTheFirstOneIsFound) {
    uint16_t h = open_with(file_bytes({{"TEXT", 3, "first"}}));
    ASSERT_TRUE(res_append(h, "TEXT", 3, 6, "second"));
    ResEntryHeader entry{};
    ASSERT_TRUE(res_find(h, "TEXT", 3, &entry));
    EXPECT_EQ(entry.size, 5);
    EXPECT_EQ(file_tell(h), 75u + 10u);
    res_close(h);
}

TEST_F(ResFileTest, FindNthCountsOnlyResourcesOfTheType) {
    uint16_t h = open_with(
        file_bytes({{"TEXT", 9, "a"}, {"IFMT", 4, "bb"}, {"TEXT", 2, "c"}, {"IFMT", 1, "ddd"}}));
    struct Case {
        const char* type;
        uint16_t index;
        bool found;
        uint32_t number;
    };
    // Indexes follow file order, not number order: IFMT 4 comes before IFMT 1. An index past the
    // last match and a type with no resource both give no result.
    const Case cases[] = {
        {"IFMT", 0, true, 4}, {"IFMT", 1, true, 1},  {"IFMT", 2, false, 0},
        {"TEXT", 1, true, 2}, {"SCRD", 0, false, 0},
    };
    for (const Case& c : cases) {
        ResEntryHeader entry{};
        ASSERT_EQ(res_find_nth(h, c.type, c.index, &entry) != 0, c.found)
            << c.type << " " << c.index;
        if (c.found) {
            EXPECT_EQ(entry.number, c.number);
        }
    }
    res_close(h);
}

TEST_F(ResFileTest, FirstFreeNumberKeepsThePosition) {
    uint16_t h =
        open_with(file_bytes({{"TEXT", 0, ""}, {"TEXT", 1, ""}, {"TEXT", 3, ""}, {"IFMT", 2, ""}}));
    // 80 lies inside the first entry header, a place no walk would stop at by itself, so finding
    // it again shows that the position was put back.
    file_seek(h, 80, 0);
    EXPECT_EQ(res_first_free_number(h, "TEXT"), 2u);
    EXPECT_EQ(file_tell(h), 80u);
    EXPECT_EQ(res_first_free_number(h, "SCRD"), 0u);
    EXPECT_EQ(res_first_free_number(h, "IFMT"), 0u);
    res_close(h);
}

TEST_F(ResFileTest, EnumerateStopsWhenTheVisitorSaysSo) {
    uint16_t h = open_with(
        file_bytes({{"A   ", 0, "1"}, {"B   ", 1, "22"}, {"C   ", 2, "333"}, {"D   ", 3, "4"}}));
    struct Seen {
        std::vector<uint16_t> indexes;
    } seen;
    auto visitor = [](ResEntryHeader* e, uint16_t h2, uint16_t index, void* c) -> int {
        static_cast<Seen*>(c)->indexes.push_back(index);
        char scratch[3];
        file_read(scratch, 1, h2);  // moves the position; the walk must not care
        e->number = 99;             // renumbering the copy is allowed
        // Returns 0 at the third resource, so the fourth is not seen and the enumeration as a
        // whole fails.
        return index != 2;
    };
    EXPECT_FALSE(res_enumerate(h, visitor, &seen));
    EXPECT_EQ(seen.indexes, (std::vector<uint16_t>{0, 1, 2}));
    res_close(h);
}

TEST_F(ResFileTest, DeleteClosesTheGapInPlace) {
    struct Case {
        const char* what;
        uint32_t number;
        std::vector<uint32_t> left;
    };
    const Case cases[] = {
        {"middle", 2, {1, 3}},
        {"first", 1, {2, 3}},
        {"last", 3, {1, 2}},
    };
    for (const Case& c : cases) {
        // The entries start at 75, 88 and 102 and the file ends at 117. Deleting the middle one
        // moves the 15 bytes from 102 down by 14, in reads of 14 and 1; deleting the last one has
        // nothing to move.
        uint16_t h =
            open_with(file_bytes({{"TEXT", 1, "one"}, {"TEXT", 2, "two!"}, {"TEXT", 3, "three"}}));
        size_t length = contents().size();
        ASSERT_TRUE(res_delete(h, "TEXT", c.number)) << c.what;
        EXPECT_EQ(file_tell(h), 75u);
        EXPECT_EQ(contents().size(), length) << c.what;
        std::vector<uint32_t> numbers;
        for (const Resource& r : resources_in(h)) {
            numbers.push_back(r.number);
            EXPECT_EQ(r.data, r.number == 1 ? "one" : r.number == 2 ? "two!" : "three");
        }
        EXPECT_EQ(numbers, c.left) << c.what;
        res_close(h);
    }
}

TEST_F(ResFileTest, AppendAfterDeleteOverwritesTheSlack) {
    uint16_t h = open_with(file_bytes({{"TEXT", 1, "one"}, {"TEXT", 2, "two!"}}));
    ASSERT_TRUE(res_delete(h, "TEXT", 1));
    ASSERT_TRUE(res_append(h, "IFMT", 7, 2, "xy"));
    // The file is 102 bytes long. After the deletion TEXT 2 ends at 89, and the new 12-byte
    // resource ends at 101, so one old byte, the exclamation mark, is left over.
    EXPECT_EQ(contents(), file_bytes({{"TEXT", 2, "two!"}, {"IFMT", 7, "xy"}}) + "!");
    res_close(h);
}

TEST_F(ResFileTest, DeleteOfAnAbsentResourceChangesNothing) {
    uint16_t h = open_with(file_bytes({{"TEXT", 1, "one"}}));
    std::string before = contents();
    EXPECT_FALSE(res_delete(h, "TEXT", 2));
    EXPECT_FALSE(res_delete(h, "IFMT", 1));
    EXPECT_EQ(contents(), before);
    res_close(h);
}

TEST_F(ResFileTest, DeleteMovesDataBehindAResourceOfFullSize) {
    std::string big(65535, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7);
    }
    std::string tail(70000, 'T');
    tail[0] = 'S';
    uint16_t h = open_with(file_bytes({{"FONT", 1, "a"},
                                       {"FONT", 2, big},
                                       {"FONT", 3, "zz"},
                                       {"FONT", 4, tail.substr(0, 65000)}}));
    // The gap is 65545 bytes, more than one chunk, so the buffer is held to 65535; the 65022 bytes
    // behind the gap fit in a single read.
    ASSERT_TRUE(res_delete(h, "FONT", 2));
    std::vector<Resource> left = resources_in(h);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[1].data, "zz");
    EXPECT_EQ(left[2].data, tail.substr(0, 65000));
    // Now the gap is 11 bytes and the tail moves in many small steps, along with the slack of the
    // first deletion.
    ASSERT_TRUE(res_delete(h, "FONT", 1));
    EXPECT_EQ(resources_in(h).front().number, 3u);
    res_close(h);
}

TEST_F(ResFileTest, DeleteWithoutMemoryForItsBufferFailsUntouched) {
    conventional_reset(32);  // no room for a 64 KB buffer
    uint16_t h = open_with(file_bytes({{"FONT", 1, std::string(60000, 'f')}, {"FONT", 2, "x"}}));
    std::string before = contents();
    // The buffer would need 60010 bytes. It is asked for before the first write, so the file is
    // untouched.
    EXPECT_FALSE(res_delete(h, "FONT", 1));
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(res_delete(h, "FONT", 2)) << "a small buffer still fits";
    res_close(h);
}

TEST_F(ResFileTest, DamagedFilesMakeWalksFail) {
    std::string three = file_bytes({{"TEXT", 1, "one"}, {"TEXT", 2, "two"}, {"TEXT", 3, "3"}});
    struct Case {
        const char* what;
        std::string bytes;
        size_t visited;  // resources the enumeration gets to see before it fails
    };
    // Each image still has a whole file header, so res_open accepts it and the walk is what fails.
    // In the second case 13 bytes are the first resource and 5 of the next header's 10 bytes are
    // left.
    const Case cases[] = {
        {"count larger than present",
         file_bytes(4, {{"TEXT", 1, "one"}, {"TEXT", 2, "two"}, {"TEXT", 3, "3"}}), 3},
        {"cut inside the second header", three.substr(0, 75 + 13 + 5), 1},
        {"cut inside the first header", three.substr(0, 80), 0},
    };
    for (const Case& c : cases) {
        uint16_t h = open_with(c.bytes);
        ASSERT_NE(h, 0) << c.what;
        size_t visited = 0;
        auto visitor = [](ResEntryHeader*, uint16_t, uint16_t, void* v) -> int {
            ++*static_cast<size_t*>(v);
            return 1;
        };
        EXPECT_FALSE(res_enumerate(h, visitor, &visited)) << c.what;
        EXPECT_EQ(visited, c.visited) << c.what;
        ResEntryHeader entry{};
        // 9 is not present, so the search has to run into the damage instead of stopping at a
        // match.
        EXPECT_FALSE(res_find(h, "TEXT", 9, &entry)) << c.what;
        EXPECT_FALSE(res_append(h, "TEXT", 9, 1, "x")) << c.what;
        EXPECT_EQ(count_of(contents()), count_of(c.bytes)) << c.what;
        // The numbers start at 1, so 0 is free however many keys were read before the failure.
        EXPECT_EQ(res_first_free_number(h, "TEXT"), 0u) << c.what;
        res_close(h);
    }
}

TEST_F(ResFileTest, AppendStopsAtTheLargestCount) {
    for (uint16_t count : {uint16_t{65534}, uint16_t{65535}}) {
        std::string bytes = file_bytes(count, {});
        std::string empty_entry("NULL\0\0\0\0\0\0", 10);
        for (uint32_t i = 0; i < count; ++i) {
            bytes += empty_entry;
        }
        uint16_t h = open_with(bytes);
        // 65534 can grow by one. At 65535 the 16-bit count would wrap to 0, so the append is
        // refused; both files end at 65535.
        EXPECT_EQ(res_append(h, "TEXT", 1, 1, "x") != 0, count == 65534) << count;
        EXPECT_EQ(count_of(contents()), 65535) << count;
        res_close(h);
    }
}

TEST_F(ResFileTest, FailedWritesNeverCountAPartialResource) {
    struct Case {
        const char* what;
        uint64_t room;
    };
    // An append writes 10 bytes of entry header, 3 of data and 75 of file header. 12 leaves 2 for
    // the data, and 33 lets the resource through but only 20 bytes of the file header, short of
    // the count at 73.
    const Case cases[] = {{"no room for the entry header", 4},
                          {"no room for the data", 12},
                          {"no room for the file header", 10 + 3 + 20}};
    for (const Case& c : cases) {
        uint16_t h = open_with(file_bytes({{"TEXT", 1, "one"}}));
        FaultyFiles faulty(*tp.files);
        Platform p = platform();
        p.files = &faulty;
        set_platform(p);
        faulty.fill_disk_after(c.room);
        EXPECT_FALSE(res_append(h, "TEXT", 2, 3, "two")) << c.what;
        // The real files go back before faulty is destroyed at the end of the pass; the platform
        // would otherwise hold a dangling pointer.
        p.files = tp.files.get();
        set_platform(p);
        EXPECT_EQ(count_of(contents()), 1) << c.what;
        ResEntryHeader entry{};
        EXPECT_FALSE(res_find(h, "TEXT", 2, &entry)) << c.what;
        res_close(h);
    }
}

TEST_F(ResFileTest, DeleteReportsAFailedMove) {
    uint16_t h = open_with(file_bytes({{"TEXT", 1, "one"}, {"TEXT", 2, "two"}}));
    FaultyFiles faulty(*tp.files);
    Platform p = platform();
    p.files = &faulty;
    set_platform(p);
    // No room at all: the first write of move_tail fails, and the header is not written.
    faulty.fill_disk_after(0);
    EXPECT_FALSE(res_delete(h, "TEXT", 1));
    p.files = tp.files.get();
    set_platform(p);
    EXPECT_EQ(count_of(contents()), 2);
    res_close(h);
}

}  // namespace
}  // namespace pxr
