#include "pxr/print/acquire.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "pxr/print/page_layout.h"
#include "pxr/selector/file_entry.h"
#include "pxr/services/built_format_image.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_test_fixture.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;

// One delivered line as the file's turn takes it from a decode: checked against the queried
// header, shaped into the frame picture, counted with Esc polled; the frame lines it wrote go
// into the line store unless the line stopped the decode. 1 to go on, 0 to stop.
uint16_t accept_line(PrintRun& run, const uint8_t* line, uint16_t index) {
    FramePicture picture;
    if (!picture.allocate(line_store.line_bytes, line_store.line_count)) {
        return 0;
    }
    FrameDecode d;
    d.shape = current_shape(run);
    TurnWatch watch(run.image);
    FrameSink sink(d, run.image.image_info, picture, watch);
    bool go_on = sink.line(line, index);
    run.image.header_changed = run.image.header_changed || sink.header_changed();
    if (go_on) {
        store_picture(picture);
    }
    return go_on ? 1 : 0;
}

// A screen, a file layer over the test folder, a line store and the GIF format registered
// with its module image loaded as find_format_module would leave it.
class AcquireTest : public ::testing::Test {
  protected:
    explicit AcquireTest(const TestPlatformOptions& options = {}) : screen_(options) {
        reset_message_table();
        config().fit_to_frame = 0;
        config().dither_method = DITHER_BAYER;
        config().memory_type = MEM_EXPANDED;
        config().memory_overhead_kb = 48;
        line_store = LineStore{};
        line_store_select(&line_store.backend, config().memory_type);
        begin_run(run_, settings_now());
        run_.page.frame_width = 576;
        run_.page.frame_height = 720;
        register_format("GIF", "GIF");
    }
    ~AcquireTest() override {
        release_image();
        unload_format_modules();
        std::memset(format_table, 0, sizeof format_table);
        format_count = 0;
        line_store = LineStore{};
    }

    // Only this format, its module loaded (acquire_image unloads the others).
    void use_only_format(const char* extension, const char* id) {
        // Unloading comes before the clearing because the table entries hold the pointers to the
        // module blocks.
        unload_format_modules();
        std::memset(format_table, 0, sizeof format_table);
        format_count = 0;
        register_format(extension, id);
    }

    void register_format(const char* extension, const char* id) {
        uint8_t* block = load_built_format_image(id, extension);
        FormatEntry& entry = format_table[format_count++];
        // Four bytes take a three-letter extension together with its terminating zero.
        std::memcpy(entry.extension, extension, 4);
        entry.module = block;
        // format_count has already moved on, so the numbers start at 1 while the slots start at 0.
        entry.resource_number = static_cast<uint16_t>(format_count);
    }

    // What print_file does after an image.
    void release_image() {
        if (line_store.conventional_image != nullptr || stored_) {
            line_store_release();
        }
        stored_ = false;
        far_free(run_.image.scale_table);
        far_free(run_.image.frame_line);
        run_.image.scale_table = nullptr;
        run_.image.frame_line = nullptr;
    }

    // The state acquire_image leaves before decoding, for an image of the given shape.
    void prepare(uint16_t width, uint16_t height, uint16_t bits, bool scaled = false) {
        run_.image.image_info = {};
        run_.image.image_info.width = run_.image.image_width = width;
        run_.image.image_info.height = run_.image.image_height = height;
        run_.image.image_info.bits_per_pixel = run_.image.image_bits = bits;
        line_store.line_bytes = bits == 1 ? (run_.page.frame_width + 7) / 8 : run_.page.frame_width;
        line_store.line_count = run_.page.frame_height;
        run_.image.frame_line = far_alloc(line_store.line_bytes);
        run_.image.scale_table = scaled ? build_scale_table(run_, run_.image.image_info) : nullptr;
        ASSERT_TRUE(line_store_allocate());
        stored_ = true;
        for (uint16_t r = 0; r < run_.page.frame_height; ++r) {
            std::vector<uint8_t> marker(line_store.line_bytes, 0x11);
            line_store_put(marker.data(), r);
        }
        run_.image.lines_delivered = 0;
    }

    // Returns a copy of line_bytes bytes, which stays valid whatever is stored or released later.
    std::vector<uint8_t> stored(uint16_t r) {
        const uint8_t* line = line_store_get(r);
        return std::vector<uint8_t>(line, line + line_store.line_bytes);
    }

    // Only file_name is filled in, the one field acquire_image reads. The zeroed entry and the
    // size less one keep the name terminated even if strncpy has to cut it.
    FileEntry entry_for(const char* name) {
        FileEntry e = {};
        std::strncpy(e.file_name, name, sizeof e.file_name - 1);
        return e;
    }

    std::string status_row() { return screen_.display().row_text(22); }
    std::string host_path(const char* name) { return screen_.tp().host_path(name); }

    ScreenFixture screen_;
    PrintRun run_;
    // True while a line store is allocated that release_image must give back. prepare sets it
    // itself; after acquire_image the test has to.
    bool stored_ = false;
};

TEST_F(AcquireTest, GreyMapFormulas) {
    struct Case {
        uint16_t dither;
        uint8_t r, g, b;
        uint8_t grey;
    };
    const Case cases[] = {
        {DITHER_HALFTONE, 255, 255, 255, 254},  {DITHER_BAYER, 255, 255, 255, 255},
        {DITHER_DIFFUSION, 255, 255, 255, 255}, {DITHER_HALFTONE, 0, 0, 0, 0},
        {DITHER_HALFTONE, 9, 9, 9, 7},          {DITHER_BAYER, 9, 9, 9, 9},
        {DITHER_BAYER, 100, 150, 200, 140},     {DITHER_HALFTONE, 255, 0, 0, 76},
    };
    for (const Case& c : cases) {
        run_.settings.dither_method = c.dither;
        ImageInfo info = {};
        info.palette[7][0] = c.r, info.palette[7][1] = c.g, info.palette[7][2] = c.b;
        build_grey_map(run_, info);
        EXPECT_EQ(run_.image.grey_map[7], c.grey)
            << int(c.r) << "," << int(c.g) << "," << int(c.b) << " dither " << c.dither;
    }
}

TEST_F(AcquireTest, ScaleTablesAndFittedSizes) {
    struct Case {
        uint16_t width, height, frame_w, frame_h;
        double ratio;
        uint16_t fitted_w, fitted_h;
    };
    const Case cases[] = {
        {320, 200, 576, 720, 320.0 / 576, 576, 360},
        {1000, 700, 576, 720, 1000.0 / 576, 576, 404},
        {576, 720, 576, 720, 1.0, 576, 720},
        {100, 1000, 640, 480, 1000.0 / 480, 48, 480},
    };
    for (const Case& c : cases) {
        run_.page.frame_width = c.frame_w;
        run_.page.frame_height = c.frame_h;
        ImageInfo info = {};
        info.width = c.width;
        info.height = c.height;
        run_.image.scale_table = build_scale_table(run_, info);
        ASSERT_NE(run_.image.scale_table, nullptr);
        EXPECT_DOUBLE_EQ(run_.image.scale_ratio, c.ratio);
        fit_image_size(run_, info);
        EXPECT_EQ(info.width, c.fitted_w) << c.width << " x " << c.height;
        EXPECT_EQ(info.height, c.fitted_h) << c.width << " x " << c.height;
        far_free(run_.image.scale_table);
        run_.image.scale_table = nullptr;
    }
}

TEST_F(AcquireTest, RunningSumsKeepFrameLine360OnImageLine199) {
    ImageInfo info = {};
    info.width = 320;
    info.height = 200;
    run_.image.scale_table = build_scale_table(run_, info);
    ASSERT_NE(run_.image.scale_table, nullptr);
    const uint16_t* lines = run_.image.scale_table + 576;
    EXPECT_EQ(run_.image.scale_table[0], 0);
    EXPECT_EQ(run_.image.scale_table[1], 0);
    EXPECT_EQ(run_.image.scale_table[2], 1);
    EXPECT_EQ(run_.image.scale_table[575], 319);
    EXPECT_EQ(lines[359], 199);
    EXPECT_EQ(lines[360], 199);
    for (int r = 361; r < 720; ++r) {
        ASSERT_EQ(lines[r], NO_SOURCE_LINE) << r;
    }
}

TEST_F(AcquireTest, WideImageShowsItsMiddleColumns) {
    prepare(1000, 100, 8);
    for (int i = 0; i < 256; ++i) {
        run_.image.grey_map[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> line(1000);
    for (int x = 0; x < 1000; ++x) {
        line[x] = static_cast<uint8_t>(x % 256);
    }
    EXPECT_EQ(accept_line(run_, line.data(), 0), 1);
    std::vector<uint8_t> first = stored(0);
    EXPECT_EQ(first[0], 212 % 256);
    EXPECT_EQ(first[575], 787 % 256);
}

TEST_F(AcquireTest, NarrowImageStandsAtTheLeftWithWhiteBeyond) {
    prepare(100, 10, 24);
    std::vector<uint8_t> line(300, 0);
    line[0] = line[1] = line[2] = 255;  // white becomes 254
    accept_line(run_, line.data(), 3);
    std::vector<uint8_t> r = stored(3);
    EXPECT_EQ(r[0], 254);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[99], 0);
    EXPECT_EQ(r[100], 255);
    EXPECT_EQ(r[575], 255);
    EXPECT_EQ(stored(2)[0], 0x11) << "other lines untouched";
}

TEST_F(AcquireTest, LinesAboveCropAreCountedNotStored) {
    prepare(10, 1000, 8);  // crop_y = (1000 - 720) / 2 = 140
    std::memset(run_.image.grey_map, 0x40, sizeof run_.image.grey_map);
    std::vector<uint8_t> line(10, 0);
    for (uint16_t y = 0; y < 140; ++y) {
        ASSERT_EQ(accept_line(run_, line.data(), y), 1);
    }
    EXPECT_EQ(run_.image.lines_delivered, 140);
    EXPECT_EQ(stored(0)[0], 0x11);
    accept_line(run_, line.data(), 140);
    EXPECT_EQ(stored(0)[0], 0x40);
    accept_line(run_, line.data(), 859);
    EXPECT_EQ(stored(719)[0], 0x40);
    EXPECT_EQ(accept_line(run_, line.data(), 860), 1) << "below the frame: read, not stored";
    EXPECT_EQ(run_.image.lines_delivered, 143);
}

TEST_F(AcquireTest, OneBitLinesKeepTheirBits) {
    prepare(1000, 1, 1);  // crop_x = 212
    std::vector<uint8_t> line(125, 0xFF);
    line[212 / 8] &= static_cast<uint8_t>(~(0x80 >> (212 % 8)));  // image column 212 black
    accept_line(run_, line.data(), 0);
    std::vector<uint8_t> r = stored(0);
    EXPECT_EQ(r.size(), 72u);
    EXPECT_EQ(r[0], 0x7F);
    EXPECT_EQ(r[71], 0xFF);

    prepare(3, 1, 1);
    uint8_t narrow[1] = {0x40};  // black, white, black
    accept_line(run_, narrow, 0);
    EXPECT_EQ(stored(0)[0], 0x5F) << "columns past the image stay white";
}

TEST_F(AcquireTest, ScaledLineGoesToEveryFrameLineThatShowsIt) {
    prepare(320, 200, 8, true);
    std::memset(run_.image.grey_map, 0x33, sizeof run_.image.grey_map);
    std::vector<uint8_t> line(320, 0);
    accept_line(run_, line.data(), 199);
    EXPECT_EQ(stored(358)[0], 0x11);
    EXPECT_EQ(stored(359)[0], 0x33);
    EXPECT_EQ(stored(360)[0], 0x33);
    EXPECT_EQ(stored(361)[0], 0x11);
    accept_line(run_, line.data(), 0);
    EXPECT_EQ(stored(0)[575], 0x33);
    EXPECT_EQ(stored(1)[0], 0x33);
    EXPECT_EQ(stored(2)[0], 0x11);
}

TEST_F(AcquireTest, EscStopsAndOtherKeysDoNot) {
    prepare(10, 10, 8);
    std::vector<uint8_t> line(10, 0);
    screen_.tp().keyboard.push_key('a');
    EXPECT_EQ(accept_line(run_, line.data(), 0), 1);
    screen_.tp().keyboard.push_key(KEY_ESC);
    EXPECT_EQ(accept_line(run_, line.data(), 1), 0);
    EXPECT_EQ(stored(1)[0], 0x11);
}

// The whole acquisition of a real GIF, scaled to fit: every frame pixel is the grey of the
// image pixel its table entries name, by ImageMagick's decoding of the file.
TEST_F(AcquireTest, AcquiresAndScalesARealFile) {
    run_.settings.fit_to_frame = 1;
    ASSERT_TRUE(run("convert -size 320x200 gradient:white-black -colors 64 '" +
                    host_path("RAMP.GIF") + "'"));
    std::vector<uint8_t> reference = reference_rgb(host_path("RAMP.GIF"));
    ASSERT_EQ(reference.size(), 320u * 200 * 3);

    EXPECT_EQ(acquire_image(run_, entry_for("RAMP.GIF")), RESULT_OK);
    stored_ = true;
    EXPECT_EQ(status_row().substr(0, 18), " Reading RAMP.GIF ");
    EXPECT_EQ(run_.image.lines_delivered, 200);
    HeadlessDisplay& d = screen_.display();
    EXPECT_EQ(d.text(26, 11, 28).find("Wait..."), d.text(26, 11, 28).find("Wait"))
        << "progress box";
    for (int c = 32; c < 48; ++c) {
        EXPECT_EQ(d.character(c, 12), 0xDB);
        EXPECT_EQ(d.attribute(c, 12), TEST_NORMAL) << "the bar is full after the last line";
    }
    EXPECT_EQ(run_.image.image_width, 320);
    ASSERT_NE(run_.image.scale_table, nullptr);
    for (uint16_t r = 0; r <= 360; r += 40) {
        std::vector<uint8_t> row = stored(r);
        for (uint16_t j = 0; j < 576; j += 25) {
            const uint8_t* p =
                &reference[(run_.image.scale_table[576 + r] * 320 + run_.image.scale_table[j]) * 3];
            ASSERT_EQ(row[j], static_cast<uint8_t>(0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2]))
                << "frame " << j << "," << r;
        }
    }
    fit_image_size(run_, run_.image.image_info);
    EXPECT_EQ(run_.image.image_info.width, 576);
    EXPECT_EQ(run_.image.image_info.height, 360);
}

TEST_F(AcquireTest, WithoutRoomForTheScaleTableTheImageIsCropped) {
    run_.settings.fit_to_frame = 1;
    ASSERT_TRUE(run("convert -size 1000x100 gradient:white-black '" + host_path("WIDE.GIF") + "'"));
    config().memory_type = MEM_VIRTUAL;  // a temporary file and one line buffer
    line_store_select(&line_store.backend, MEM_VIRTUAL);
    // Room for the frame line, the store's and the decoder's line buffers; not for the table.
    far_alloc(far_free_bytes() - 2200);
    EXPECT_EQ(acquire_image(run_, entry_for("WIDE.GIF")), RESULT_OK);
    stored_ = true;
    EXPECT_EQ(run_.image.scale_table, nullptr);
    std::vector<uint8_t> reference = reference_rgb(host_path("WIDE.GIF"));
    const uint8_t* p = &reference[212 * 3];  // the first frame column shows image column 212
    EXPECT_EQ(stored(0)[0], static_cast<uint8_t>(0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2]));
    fit_image_size(run_, run_.image.image_info);
    EXPECT_EQ(run_.image.image_info.width, 1000) << "an unscaled image keeps its size";
}

TEST_F(AcquireTest, EscBeforeReadingAbortsAtTheFirstLine) {
    ASSERT_TRUE(run("convert rose: '" + host_path("ROSE.GIF") + "'"));
    screen_.tp().keyboard.push_key(KEY_ESC);
    EXPECT_EQ(acquire_image(run_, entry_for("ROSE.GIF")), RESULT_ABORTED);
    stored_ = true;
    EXPECT_EQ(run_.image.lines_delivered, 1);
}

TEST_F(AcquireTest, OutcomesBeforeDecodingShowTheirMessages) {
    screen_.tp().write_host_file("BAD.GIF", "GIF89a garbage");
    ASSERT_TRUE(run("convert rose: '" + host_path("ROSE.GIF") + "'"));
    EXPECT_EQ(acquire_image(run_, entry_for("BAD.GIF")), ACQUIRE_FORMAT_ERROR);
    EXPECT_EQ(status_row().substr(0, 41), " File format error while reading BAD.GIF ");
    EXPECT_EQ(acquire_image(run_, entry_for("GONE.GIF")), ACQUIRE_FORMAT_ERROR);
    // Another extension unloads the GIF module; nothing handles this one.
    EXPECT_EQ(acquire_image(run_, entry_for("NOTE.TXT")), ACQUIRE_NO_MODULE);
    EXPECT_EQ(status_row().substr(0, 32), " Format resource error NOTE.TXT ");
    EXPECT_EQ(format_table[0].module, nullptr);
}

// Pictures of more than 32,767 pixels a side print, scaled to the frame; one beyond what the
// image record holds (65,535) is said to be too large and the job goes on.
TEST_F(AcquireTest, PicturesBeyond32767PixelsPrintAndLargerOnesAreTooLarge) {
    const std::string tool = std::string(PXR_BUILD_DIR) + "/tools/make_test_picture ";
    ASSERT_TRUE(run(tool + "png 25200 33300 '" + host_path("HUGE.PNG") + "'"));
    ASSERT_TRUE(run(tool + "gif 65535 1 '" + host_path("LINE.GIF") + "'"));
    ASSERT_TRUE(run(tool + "png 70000 2 '" + host_path("WIDE.PNG") + "'"));
    run_.settings.fit_to_frame = 1;
    use_only_format("PNG", "PNG");
    ASSERT_EQ(acquire_image(run_, entry_for("HUGE.PNG")), RESULT_OK);
    stored_ = true;
    EXPECT_EQ(run_.image.lines_delivered, 33300);
    // The checkerboard's squares are 2,520 x 3,330 pixels, black in the top left one.
    for (uint16_t r : {0, 71, 72, 719}) {
        std::vector<uint8_t> row = stored(r);
        for (uint16_t j : {0, 54, 55, 544}) {
            uint32_t x = run_.image.scale_table[j], y = run_.image.scale_table[576 + r];
            bool white = (x / 2520 + y / 3330) % 2 == 1;
            EXPECT_EQ((row[j / 8] & (0x80 >> (j % 8))) != 0, white) << j << ", " << r;
        }
    }
    release_image();
    use_only_format("GIF", "GIF");
    ASSERT_EQ(acquire_image(run_, entry_for("LINE.GIF")), RESULT_OK);
    stored_ = true;
    EXPECT_EQ(run_.image.image_width, 65535);
    std::vector<uint8_t> line = stored(0);
    for (uint16_t j : {0, 143, 144, 575}) {
        EXPECT_EQ(line[j], run_.image.grey_map[run_.image.scale_table[j] * 4 / 65535]) << j;
    }
    release_image();
    use_only_format("PNG", "PNG");
    EXPECT_EQ(acquire_image(run_, entry_for("WIDE.PNG")), ACQUIRE_FORMAT_ERROR);
    EXPECT_EQ(status_row().substr(0, 36), " Picture too large to read WIDE.PNG ");
}

// A file layer under which the picture file is replaced just before it is opened the second
// time: after the query, before the read.
class ChangingFiles : public FaultyFiles {
  public:
    ChangingFiles(DosFiles& inner, std::function<void()> change)
        : FaultyFiles(inner), change_(std::move(change)) {}
    uint16_t open_file(const char* path, uint8_t mode) override {
        // Opens are counted whatever their path, so this relies on the query and the read each
        // opening the picture once, with no other open before the second.
        if (++opens_ == 2) {
            change_();
        }
        return FaultyFiles::open_file(path, mode);
    }

  private:
    std::function<void()> change_;
    int opens_ = 0;
};

// A picture that changes between the query and the read no longer fits what was prepared for
// it (the line fill would read past the shorter lines the decoder now delivers): the read is
// refused as a format error, and the line store is given back.
TEST_F(AcquireTest, PictureThatChangesBeforeTheReadIsAFormatError) {
    struct Case {
        const char* id;
        const char* name;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"GIF", "PIC.GIF", "-size 300x8", "-size 40x8"},
        {"BMP", "PIC.BMP", "-size 300x8", "-size 40x8"},
        {"PCX", "PIC.PCX", "-size 300x8", "-size 40x8"},
        {"TGA", "PIC.TGA", "-size 300x8", "-size 40x8"},
        {"PNM", "PIC.PPM", "-size 300x8", "-size 40x8"},
        {"PNG", "PIC.PNG", "-size 300x8", "-size 40x8"},
        {"JPEG", "PIC.JPG", "-size 300x8", "-size 40x8"},
        {"TIFF", "PIC.TIF", "-size 300x8", "-size 40x8"},
        {"PNG", "GREY.PNG", "-size 40x8", "-size 40x8 -colorspace Gray -type Grayscale"},
        {"GIF", "TALL.GIF", "-size 40x8", "-size 40x30"},
    };
    for (const Case& c : cases) {
        unload_format_modules();
        std::memset(format_table, 0, sizeof format_table);
        format_count = 0;
        const char* extension = std::strchr(c.name, '.') + 1;
        register_format(extension, c.id);
        std::string path = host_path(c.name);
        std::string changed = host_path("CHANGED.IMG");
        ASSERT_TRUE(
            run(std::string("convert ") + c.before + " -depth 8 gradient:red-blue '" + path + "'"));
        ASSERT_TRUE(run(std::string("convert ") + c.after + " -depth 8 gradient:red-blue '" +
                        extension + ":" + changed + "'"));
        ChangingFiles changing(*platform().files, [&] {
            std::filesystem::copy_file(changed, path,
                                       std::filesystem::copy_options::overwrite_existing);
        });
        Platform saved = platform();
        Platform p = saved;
        p.files = &changing;
        set_platform(p);
        uint32_t free_before = far_free_bytes();
        int outcome = acquire_image(run_, entry_for(c.name));
        set_platform(saved);
        EXPECT_EQ(outcome, ACQUIRE_FORMAT_ERROR) << c.name;
        EXPECT_EQ(status_row().find(std::string(" File format error while reading ") + c.name), 0u)
            << status_row();
        EXPECT_EQ(line_store.conventional_image, nullptr) << c.name;
        release_image();
        EXPECT_GE(far_free_bytes(), free_before) << c.name << ": nothing kept";
    }
}

// The frame lines a picture fills (its printed height), after acquiring it.
std::vector<std::vector<uint8_t>> printed_lines(uint16_t count) {
    // The lines are copied so that they can be compared after the store has been released and
    // filled by another picture.
    std::vector<std::vector<uint8_t>> lines;
    for (uint16_t r = 0; r < count; ++r) {
        const uint8_t* line = line_store_get(r);
        lines.emplace_back(line, line + line_store.line_bytes);
    }
    return lines;
}

int largest_line_difference(const std::vector<std::vector<uint8_t>>& a,
                            const std::vector<std::vector<uint8_t>>& b) {
    // Two bytes differ by 255 at most, so 256 for unequal line counts exceeds whatever tolerance a
    // caller allows.
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r) {
        worst = std::max(worst, largest_difference(a[r], b[r]));
    }
    return worst;
}

// One photograph stored in each EXIF orientation prints as the same upright picture, scaled
// or cropped: the lossless turns differ from the upright file by the decoder's rounding only
// (at most 3 levels, see the decode tests), which the grey conversion keeps.
TEST_F(AcquireTest, EveryExifOrientationPrintsTheSameUprightPicture) {
    register_format("JPG", "JPEG");
    std::string upright = host_path("UPRIGHT.JPG");
    ASSERT_TRUE(
        run("convert rose: -resize 192x128! -sampling-factor 2x2 -quality 92 '" + upright + "'"));
    for (uint16_t fit : {1, 0}) {
        SCOPED_TRACE(fit ? "scaled" : "cropped");
        run_.settings.fit_to_frame = fit;
        uint16_t printed_height = fit ? 384 : 128;
        ASSERT_EQ(acquire_image(run_, entry_for("UPRIGHT.JPG")), RESULT_OK);
        stored_ = true;
        auto expected = printed_lines(printed_height);
        release_image();
        for (int n = 2; n <= 8; ++n) {
            SCOPED_TRACE(n);
            std::string name = "TURNED" + std::to_string(n) + ".JPG";
            ASSERT_TRUE(make_oriented_jpeg(upright, n, host_path(name.c_str())));
            ASSERT_EQ(acquire_image(run_, entry_for(name.c_str())), RESULT_OK);
            stored_ = true;
            EXPECT_EQ(run_.image.image_width, 192);
            EXPECT_EQ(run_.image.image_height, 128);
            EXPECT_EQ(run_.image.lines_delivered, 128);
            EXPECT_LE(largest_line_difference(printed_lines(printed_height), expected), 3);
            release_image();
        }
    }
}

// By area too, reduced (libjpeg reduces it to half as it decodes) and enlarged: each turned
// file, held whole before its first line, prints as the upright one.
TEST_F(AcquireTest, EveryExifOrientationPrintsTheSameUprightPictureByArea) {
    register_format("JPG", "JPEG");
    run_.settings.fit_to_frame = 1;
    run_.settings.look.area_scaling = true;
    for (const char* size : {"1200x800", "192x128"}) {
        SCOPED_TRACE(size);
        std::string upright = host_path("UPRIGHT.JPG");
        ASSERT_TRUE(run(std::string("convert rose: -resize ") + size +
                        "! -sampling-factor 2x2 -quality 92 '" + upright + "'"));
        ASSERT_EQ(acquire_image(run_, entry_for("UPRIGHT.JPG")), RESULT_OK);
        stored_ = true;
        auto expected = printed_lines(384);
        release_image();
        for (int n = 2; n <= 8; ++n) {
            SCOPED_TRACE(n);
            std::string name = "TURNED" + std::to_string(n) + ".JPG";
            ASSERT_TRUE(make_oriented_jpeg(upright, n, host_path(name.c_str())));
            ASSERT_EQ(acquire_image(run_, entry_for(name.c_str())), RESULT_OK);
            stored_ = true;
            EXPECT_LE(largest_line_difference(printed_lines(384), expected), 3);
            release_image();
        }
    }
}

// Progressive photographs of 24 and 50 megapixels (libjpeg keeps all their coefficients, 72
// and 150 MB) print; when the host has less memory than that to give, the read is a memory
// error, not a file error.
TEST_F(AcquireTest, LargeProgressiveJpegsPrint) {
    register_format("JPG", "JPEG");
    run_.settings.fit_to_frame = 1;
    ASSERT_TRUE(run("convert rose: -resize 1500x1000! '" + host_path("TILE.PPM") + "'"));
    struct Case {
        const char* name;
        uint16_t width, height;
    };
    for (const Case& c : {Case{"P24MP.JPG", 6000, 4000}, Case{"P50MP.JPG", 8660, 5774}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run("pnmtile " + std::to_string(c.width) + " " + std::to_string(c.height) +
                        " '" + host_path("TILE.PPM") + "' | cjpeg -progressive -quality 75 > '" +
                        host_path(c.name) + "'"));
        ASSERT_EQ(acquire_image(run_, entry_for(c.name)), RESULT_OK);
        stored_ = true;
        EXPECT_EQ(run_.image.image_width, c.width);
        EXPECT_EQ(run_.image.image_height, c.height);
        EXPECT_EQ(run_.image.lines_delivered, c.height);
        std::vector<uint8_t> top = stored(0);
        EXPECT_NE(std::count(top.begin(), top.end(), 0xFF), 576) << "the picture is there";
        release_image();
    }
    screen_.tp().system.available_memory_bytes = 32u << 20;
    EXPECT_EQ(acquire_image(run_, entry_for("P24MP.JPG")), RESULT_NO_MEMORY);
    stored_ = true;
}

// Interlaced and bottom-up compressed pictures are held until they are complete, but only
// the pixels the frame shows: with far less host memory than the whole picture they print
// the same frame as their plain twins, scaled or cropped.
TEST_F(AcquireTest, HeldPicturesKeepOnlyWhatTheFrameShows) {
    struct Case {
        const char* module;
        const char* held;
        const char* plain;
        const char* make;     // ImageMagick options before the output
        const char* held_as;  // output form of the held file, and of the plain one
        const char* plain_as;
    };
    const Case cases[] = {
        {"PNG", "ADAM7.PNG", "PLAIN.PNG", "", "-interlace PNG PNG24:", "PNG24:"},
        {"GIF", "INTER.GIF", "PLAIN.GIF", "-colors 200", "-interlace GIF GIF:", "GIF:"},
        {"BMP", "RLE.BMP", "RAW.BMP", "-colors 200 -type Palette",
         "-compress RLE BMP3:", "-compress None BMP3:"},
        {"TGA", "RLE.TGA", "RAW.TGA", "", "-compress RLE TGA:", "-compress None TGA:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        use_only_format(c.held + std::strlen(c.held) - 3, c.module);
        std::string source = "convert wizard: -resize 2000x1500! " + std::string(c.make) + " ";
        ASSERT_TRUE(run(source + c.held_as + "'" + host_path(c.held) + "'"));
        ASSERT_TRUE(run(source + c.plain_as + "'" + host_path(c.plain) + "'"));
        screen_.tp().system.available_memory_bytes = 2u << 20;  // the whole picture needs more
        EXPECT_EQ(decode_with(c.module, c.held).read_result, RESULT_NO_MEMORY);
        for (uint16_t fit : {1, 0}) {
            run_.settings.fit_to_frame = fit;
            uint16_t height = fit ? 432 : 720;  // 1500 x 576 / 2000
            ASSERT_EQ(acquire_image(run_, entry_for(c.plain)), RESULT_OK);
            stored_ = true;
            auto expected = printed_lines(height);
            release_image();
            ASSERT_EQ(acquire_image(run_, entry_for(c.held)), RESULT_OK)
                << (fit ? "scaled" : "cropped");
            stored_ = true;
            EXPECT_EQ(run_.image.lines_delivered, 1500);
            EXPECT_EQ(printed_lines(height), expected) << (fit ? "scaled" : "cropped");
            release_image();
        }
        screen_.tp().system.available_memory_bytes = 0;
    }
}

// An interlaced PNG of 6000 x 4000 (72 MB as RGB, more than a decoder used to hold), written
// with libpng in a moment: a pattern that shows each pass in its place.
bool write_interlaced_png(const std::string& path, uint32_t width, uint32_t height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // info is checked before setjmp because png_jmpbuf needs a valid png, which a non-null info
    // implies. An error inside libpng jumps back to this point with a non-zero value, so ok
    // becomes false and the writing is skipped.
    bool ok = file != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, file);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(width * 3u);
        int passes = png_set_interlace_handling(png);
        // With interlace handling on, libpng wants all the full rows again for each of the seven
        // Adam7 passes and picks out the pixels of that pass itself.
        for (int pass = 0; pass < passes; ++pass) {
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    // For 6000 x 4000 both x / 24 and y / 16 reach at most 249, so neither wraps
                    // within its byte.
                    row[3 * x] = static_cast<uint8_t>(x / 24);
                    row[3 * x + 1] = static_cast<uint8_t>(y / 16);
                    row[3 * x + 2] = static_cast<uint8_t>(((x / 8) ^ (y / 8)) & 1 ? 255 : 0);
                }
                png_write_row(png, row.data());
            }
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // The file is closed whether or not the writing succeeded, and a failure to write out the last
    // buffered bytes counts as a failure too.
    return file != nullptr && std::fclose(file) == 0 && ok;
}

TEST_F(AcquireTest, LargeInterlacedPngPrints) {
    use_only_format("PNG", "PNG");
    run_.settings.fit_to_frame = 1;
    ASSERT_TRUE(write_interlaced_png(host_path("BIG.PNG"), 6000, 4000));
    ASSERT_EQ(acquire_image(run_, entry_for("BIG.PNG")), RESULT_OK);
    stored_ = true;
    EXPECT_EQ(run_.image.lines_delivered, 4000);
    // Frame pixel (j, r) shows the grey of image pixel (run_.image.scale_table[j],
    // run_.image.scale_table[576 + r]).
    for (uint16_t r : {0, 100, 383}) {
        std::vector<uint8_t> row = stored(r);
        for (uint16_t j : {0, 300, 575}) {
            uint32_t x = run_.image.scale_table[j], y = run_.image.scale_table[576 + r];
            uint8_t rgb[3] = {static_cast<uint8_t>(x / 24), static_cast<uint8_t>(y / 16),
                              static_cast<uint8_t>(((x / 8) ^ (y / 8)) & 1 ? 255 : 0)};
            EXPECT_EQ(row[j], rgb[0] * 30 / 100 + rgb[1] * 59 / 100 + rgb[2] * 11 / 100)
                << j << ", " << r;
        }
    }
}

// Follows the progress box: each value shown, with the lines delivered by then.
class ProgressLog : public StatusObserver {
  public:
    explicit ProgressLog(const ImageState& image) : image_(image) { set_status_observer(this); }
    ~ProgressLog() override { set_status_observer(nullptr); }
    ProgressLog(const ProgressLog&) = delete;
    ProgressLog& operator=(const ProgressLog&) = delete;
    void status_shown(const std::string&) override {}
    void progress_shown(uint16_t value, uint16_t) override {
        if (value != 0) {
            (image_.lines_delivered == 0 ? before_lines : with_lines).push_back(value);
        }
    }
    void status_settled() override {}
    std::vector<uint16_t> before_lines, with_lines;

  private:
    const ImageState& image_;
};

// Answers Esc from the poll `esc_at` on; counts the polls.
class EscAtPoll : public Keyboard {
  public:
    bool key_waiting() override { return esc_at != 0 && ++polls >= esc_at; }
    uint8_t read_key_byte() override { return 0x1B; }
    int polls = 0;
    int esc_at = 0;
};

// While an interlaced picture is read whole, before its first line, the reading fills the
// progress box (its lines then go out with the bar full), and Esc stops the reading there.
TEST_F(AcquireTest, AHeldPictureShowsItsReadingAndEscStopsIt) {
    use_only_format("PNG", "PNG");
    ASSERT_TRUE(run(std::string(PXR_BUILD_DIR) + "/tools/make_test_picture png 1200 900 '" +
                    host_path("ADAM7.PNG") + "' interlaced rgb"));
    EscAtPoll keys;
    Platform saved = platform();
    Platform p = saved;
    p.keyboard = &keys;
    set_platform(p);
    {
        ProgressLog log(run_.image);
        ASSERT_EQ(acquire_image(run_, entry_for("ADAM7.PNG")), RESULT_OK);
        stored_ = true;
        EXPECT_EQ(run_.image.lines_delivered, 900);
        ASSERT_GT(log.before_lines.size(), 100u);
        EXPECT_TRUE(std::is_sorted(log.before_lines.begin(), log.before_lines.end()));
        EXPECT_EQ(log.before_lines.back(), 900) << "the bar is full when the reading ends";
        EXPECT_TRUE(log.with_lines.empty()) << "the lines went out with the bar full";
        release_image();
    }
    ProgressLog log(run_.image);
    keys.esc_at = 600;  // of the 1,688 steps of the seven passes
    EXPECT_EQ(acquire_image(run_, entry_for("ADAM7.PNG")), RESULT_ABORTED);
    stored_ = true;
    EXPECT_EQ(keys.polls, 600);
    EXPECT_EQ(run_.image.lines_delivered, 0);
    ASSERT_FALSE(log.before_lines.empty());
    EXPECT_LT(log.before_lines.back(), 900 * 600 / 1688 + 1);
    set_platform(saved);
}

// A raw PPM line takes one byte a sample below maxval 256: a 32,000-pixel-wide picture reads
// with room for its RGB line twice, not three times.
TEST_F(AcquireTest, WidePpmFitsWithOneByteASample) {
    use_only_format("PPM", "PNM");
    ASSERT_TRUE(run("ppmmake rgb:c0/40/80 32000 4 > '" + host_path("WIDE.PPM") + "'"));
    far_alloc(far_free_bytes() - 250 * 1024);  // more than two lines of 96,000 bytes
    ASSERT_EQ(acquire_image(run_, entry_for("WIDE.PPM")), RESULT_OK);
    stored_ = true;
    EXPECT_EQ(run_.image.lines_delivered, 4);
}

// The label counts the file's colours: two that are not black and white (delivered as index
// bytes), sixteen greys (delivered as 8-bit grey).
TEST_F(AcquireTest, LabelsCountTheFilesOwnColours) {
    register_format("BMP", "BMP");
    register_format("PNG", "PNG");
    ASSERT_TRUE(
        run("convert -size 30x20 pattern:checkerboard -fill red -opaque black -fill blue "
            "-opaque white -type Palette BMP3:'" +
            host_path("RB.BMP") + "'"));
    ASSERT_TRUE(
        run("convert rose: -colorspace Gray -depth 4 -define png:color-type=0 "
            "-define png:bit-depth=4 '" +
            host_path("G4.PNG") + "'"));
    struct Case {
        const char* file;
        uint16_t bits;
        const char* colours;
    };
    for (const Case& c : {Case{"RB.BMP", 2, "2"}, Case{"G4.PNG", 8, "16"}}) {
        use_only_format(c.file + 3, c.file + 3);
        ASSERT_EQ(acquire_image(run_, entry_for(c.file)), RESULT_OK);
        stored_ = true;
        EXPECT_EQ(run_.image.image_bits, c.bits);
        EXPECT_EQ(colours_text(run_.image.image_colour_bits), c.colours) << c.file;
        release_image();
    }
}

// The picture needs 576 * 720 = 414,720 bytes, while the whole conventional memory is 400 * 1024 =
// 409,600.
TestPlatformOptions without_room() {
    TestPlatformOptions options;
    options.conventional_kb = 400;  // the 576 x 720 picture does not fit
    options.ems_kb = 0;             // and the configured back-end is absent
    return options;
}

// The memory sizes have to be known when screen_ is built, so they go in through the base
// constructor; a test body would be too late to set them.
class AcquireWithoutRoomTest : public AcquireTest {
  protected:
    AcquireWithoutRoomTest() : AcquireTest(without_room()) {}
};

TEST_F(AcquireWithoutRoomTest, NoRoomForThePictureIsAMemoryError) {
    ASSERT_TRUE(run("convert rose: '" + host_path("ROSE.GIF") + "'"));
    EXPECT_EQ(acquire_image(run_, entry_for("ROSE.GIF")), ACQUIRE_NO_MEMORY);
    EXPECT_EQ(status_row().substr(0, 46), " Memory error or abort while reading ROSE.GIF ");
}

}  // namespace
}  // namespace pxr
