// The decode context: host memory tells the main thread's replay every buffer in the order
// the decoder took and gave them back, a stop flag or a sink ends the decode, a decoder
// reading through a context reaches its file and memory only through it, and a JPEG header
// tells what its decode will hold.
#include "modules/decode_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "modules/decode_formats.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

class Log : public BufferRecorder {
  public:
    void taken(uint32_t id, uint32_t size) override { events.emplace_back(id, size); }
    void given_back(uint32_t id) override { events.emplace_back(id, 0); }
    std::vector<std::pair<uint32_t, uint32_t>> events;  // id, size (0: given back)
};

TEST(DecodeContextTest, HostMemoryTellsEveryBufferInOrderAndFreesWhatIsLeft) {
    Log log;
    {
        HostMemory memory(&log);
        uint8_t* a = memory.take(10);
        uint8_t* b = memory.take(20);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a[9], 0);  // zero-filled
        EXPECT_EQ(b[19], 0);
        memory.give_back(a);
        memory.give_back(nullptr);  // ignored
        memory.give_back(a);        // not held any more: ignored
        uint8_t* c = memory.take(30);
        ASSERT_NE(c, nullptr);
    }  // b and c are freed here, without events (the replay gives back what is left itself)
    using E = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(log.events, (std::vector<E>{{1, 10}, {2, 20}, {1, 0}, {3, 30}}));
}

class Lines : public LineSink {
  public:
    bool line(const uint8_t*, uint16_t index) override {
        indexes.push_back(index);
        return index + 1u < stop_after;
    }
    bool holding(uint32_t, uint32_t) override { return go_on_holding; }
    std::vector<uint16_t> indexes;
    uint32_t stop_after = 1000;
    bool go_on_holding = true;
};

TEST(DecodeContextTest, TheSinkOrTheStopFlagEndsTheDecode) {
    MemorySource source(nullptr, 0);
    HostMemory memory;
    Lines lines;
    std::atomic<bool> stop{false};
    DecodeContext context(source, memory, &lines, &stop);
    EXPECT_TRUE(context.reads_lines());
    lines.stop_after = 2;
    uint8_t pixel = 0;
    EXPECT_EQ(context.deliver(&pixel, 0), RESULT_OK);
    EXPECT_EQ(context.deliver(&pixel, 1), RESULT_ABORTED);
    EXPECT_TRUE(context.holding(1, 2));
    lines.go_on_holding = false;
    EXPECT_FALSE(context.holding(1, 2));
    lines.go_on_holding = true;
    stop = true;
    EXPECT_TRUE(context.stopped());
    EXPECT_FALSE(context.holding(1, 2));

    DecodeContext header_only(source, memory, nullptr);
    EXPECT_FALSE(header_only.reads_lines());
    EXPECT_FALSE(header_only.stopped());
    EXPECT_TRUE(header_only.holding(0, 0));
}

// A decoder on a thread that is not the main one reads its bytes and takes its buffers
// through the context alone: host memory, never the far arena (which refuses other threads).
TEST(DecodeContextTest, ADecodeOnAnotherThreadUsesOnlyItsContext) {
    TestPlatform tp;
    std::string pgm = "P5\n4 3\n255\n";
    for (int i = 0; i < 12; ++i) {
        pgm.push_back(static_cast<char>(i * 20));
    }
    Log log;
    Lines lines;
    uint16_t result = 0xFFFF;
    uint32_t refusals = 0;
    std::thread worker([&] {
        MemorySource source(reinterpret_cast<const uint8_t*>(pgm.data()),
                            static_cast<uint32_t>(pgm.size()));
        HostMemory memory(&log);
        DecodeContext context(source, memory, &lines);
        ImageInfo info = {};
        uint32_t before = far_refusals_on_this_thread();
        result = decode_pnm(context, &info);
        refusals = far_refusals_on_this_thread() - before;
    });
    worker.join();
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_EQ(lines.indexes, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(refusals, 0u);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.size() % 2, 0u) << "every buffer taken is given back";
}

// What a header-only read tells of the decode, from the file's own bytes.
DecodeWork work_of(DecodeEntry decode, const std::string& bytes) {
    MemorySource source(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()));
    HostMemory memory;
    DecodeContext context(source, memory, nullptr);
    DecodeWork work;
    context.ask_work(&work);
    ImageInfo info = {};
    EXPECT_EQ(decode(context, &info), RESULT_OK);
    return work;
}

// A progressive JPEG holds its coefficients whole (two bytes a sample: 4:2:0 has one and a
// half samples a pixel, 4:4:4 three), a baseline one a few rows; a decoder that cannot tell
// leaves the word unknown.
TEST(DecodeContextTest, AJpegHeaderTellsWhatItsDecodeHolds) {
    TestPlatform tp;
    struct Case {
        const char* options;
        bool several_scans;
        double least, most;  // bytes a pixel
    };
    const Case cases[] = {
        {"-interlace Plane -sampling-factor 2x2", true, 3.0, 3.3},
        {"-interlace Plane -sampling-factor 1x1", true, 6.0, 6.3},
        {"-interlace None -sampling-factor 2x2", false, 0.0, 0.5},
    };
    std::string path = tp.host_path("work.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(testing_images::run(std::string("convert rose: -resize 1200x900! ") +
                                        c.options + " '" + path + "'"));
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        DecodeWork work = work_of(decode_jpeg, bytes);
        EXPECT_TRUE(work.known);
        EXPECT_EQ(work.several_scans, c.several_scans);
        EXPECT_GE(work.memory_bytes, c.least * 1200 * 900);
        EXPECT_LE(work.memory_bytes, c.most * 1200 * 900);
    }
    DecodeWork none = work_of(decode_pnm, "P5\n1 1\n255\n\x80");
    EXPECT_FALSE(none.known);
}

}  // namespace
}  // namespace pxr
