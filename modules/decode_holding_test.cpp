// Pictures read whole before their first line (interlaced, stored bottom-up and compressed,
// turned by their orientation) report each step of that reading to the decode's sink, with
// the steps it takes in all, and a sink that asks to stop at a step ends the decode there,
// before any line. Pictures that stream report nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "modules/decode_context.h"
#include "modules/decode_formats.h"
#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;

// Records the steps reported with a total, and whether a line had come by then.
class StepLog : public LineSink {
  public:
    bool line(const uint8_t*, uint16_t) override {
        ++lines;
        return true;
    }
    bool holding(uint32_t done, uint32_t total) override {
        if (total == 0) {
            return true;  // a progressive JPEG's scans: no measure of the whole
        }
        steps.push_back(done);
        totals.push_back(total);
        steps_after_a_line += lines != 0 ? 1 : 0;
        return stop_at == 0 || steps.size() < stop_at;
    }
    std::vector<uint32_t> steps, totals;
    uint32_t lines = 0;
    uint32_t steps_after_a_line = 0;
    size_t stop_at = 0;  // 0: never
};

struct HeldCase {
    const char* name;
    const char* make;  // shell command that writes {} (120 x 90, or 90 x 120 stored turned)
    DecodeEntry decode;
    uint32_t steps;  // 0: streamed
};

// Pictures of 120 x 90 (a PNG's Adam7 passes of 12, 12, 11, 23, 22, 45 and 45 rows), and
// turned ones stored with 120 rows: one step a stored row.
const HeldCase HELD_CASES[] = {
    {"InterlacedPng", "convert rose: -resize 120x90! -interlace PNG PNG24:{}", decode_png, 170},
    {"InterlacedGif", "convert rose: -resize 120x90! -interlace GIF GIF:{}", decode_gif, 90},
    {"RleBmp", "convert rose: -resize 120x90! -colors 64 -type Palette -compress RLE BMP3:{}",
     decode_bmp, 90},
    {"RleTga", "convert rose: -resize 120x90! -compress RLE TGA:{}", decode_tga, 90},
    {"TurnedJpeg",
     "convert rose: -resize 120x96! -quality 90 {}.up.jpg && jpegtran -perfect -rotate 270 "
     "{}.up.jpg > {} && exiftool -q -overwrite_original -n -Orientation=6 {}",
     decode_jpeg, 120},
    {"TurnedTiff", "convert rose: -resize 90x120! -orient right-top -compress none TIFF:{}",
     decode_tiff, 120},
    {"PlainPng", "convert rose: -resize 120x90! PNG24:{}", decode_png, 0},
    {"ProgressiveJpeg", "convert rose: -resize 120x90! -interlace JPEG JPEG:{}", decode_jpeg, 0},
};

class HeldDecodeTest : public ::testing::TestWithParam<HeldCase> {
  protected:
    void SetUp() override {
        path_ = tp_.host_path(GetParam().name);
        std::string command = with_path(GetParam().make, path_);
        ASSERT_TRUE(run(command)) << command;
        bytes_ = read_bytes(path_);
    }

    uint16_t decode(StepLog& log) {
        MemorySource source(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
        HostMemory memory;
        DecodeContext context(source, memory, &log);
        ImageInfo info = {};
        return GetParam().decode(context, &info);
    }

    TestPlatform tp_;
    std::string path_;
    std::vector<uint8_t> bytes_;
};

TEST_P(HeldDecodeTest, EachStepIsReportedBeforeTheFirstLine) {
    StepLog log;
    ASSERT_EQ(decode(log), RESULT_OK);
    uint32_t expected = GetParam().steps;
    ASSERT_EQ(log.steps.size(), expected);
    for (uint32_t i = 0; i < expected; ++i) {
        EXPECT_EQ(log.steps[i], i + 1);
        EXPECT_EQ(log.totals[i], expected);
    }
    EXPECT_EQ(log.steps_after_a_line, 0u);
    EXPECT_GT(log.lines, 0u);
}

// A streamed picture has no step to stop at: it is delivered whole.
TEST_P(HeldDecodeTest, AStopAtAStepEndsTheDecodeThere) {
    uint32_t steps = GetParam().steps;
    StepLog log;
    log.stop_at = steps != 0 ? steps / 2 : 1;
    if (steps == 0) {
        EXPECT_EQ(decode(log), RESULT_OK);
        EXPECT_GT(log.lines, 0u);
        return;
    }
    EXPECT_EQ(decode(log), RESULT_ABORTED);
    EXPECT_EQ(log.steps.size(), log.stop_at);
    EXPECT_EQ(log.lines, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeldDecodeTest, ::testing::ValuesIn(HELD_CASES),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pxr
