// Prints, for a multi-megapixel JPEG, GIF and PNG made from ImageMagick's built-in wizard
// picture, how long acquire_image takes (decode, crop or scale to the frame, grey, store) and
// how much of that the library's decoding alone takes (the same read with a callback that
// does nothing). The program's own work is the difference.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/selector/file_entry.h"
#include "pxr/startup/built_format_image.h"
#include "pxr/startup/config_block.h"
#include "pxr/startup/message_table.h"
#include "pxr/startup/resources.h"
#include "pxr/startup/screen_test_fixture.h"
#include "pxr/store/line_store.h"

namespace {

using namespace pxr;
using Clock = std::chrono::steady_clock;

struct Sample {
    const char* file;
    const char* module;
    const char* extension;
    const char* make;  // ImageMagick options before the output name
};

const Sample SAMPLES[] = {
    {"BIG.JPG", "JPEG", "JPG", "-resize 2400x3200! -quality 90"},
    {"BIG.GIF", "GIF", "GIF", "-resize 1800x2400!"},
    {"BIG.PNG", "PNG", "PNG", "-resize 2400x3200!"},
};

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

uint16_t ignore_line(const uint8_t*, uint16_t) {
    return 1;
}

void register_format(const char* extension, const char* id) {
    uint8_t* block = load_built_format_image(id, extension);
    FormatEntry& entry = format_table[format_count++];
    std::memcpy(entry.extension, extension, 4);
    entry.module = block;
}

// The read alone, through the module's entry, delivering to a callback that does nothing.
double decode_only(const Sample& s) {
    uint8_t* module = format_table[0].module;
    ImageInfo info = {};
    module_query_image(module, &info, s.file);
    Clock::time_point start = Clock::now();
    module_read_image(module, &info, s.file, ignore_line, 1024);
    return ms_since(start);
}

double acquire(const Sample& s, uint16_t fit) {
    config().fit_to_frame = fit;
    FileEntry entry = {};
    std::strncpy(entry.file_name, s.file, sizeof entry.file_name - 1);
    Clock::time_point start = Clock::now();
    int result = acquire_image(entry);
    double ms = ms_since(start);
    if (result == RESULT_OK) {
        line_store_release();
    }
    far_free(scale_table);
    far_free(frame_line);
    scale_table = nullptr;
    frame_line = nullptr;
    return result == RESULT_OK ? ms : -1;
}

void bench(ScreenFixture& screen, const Sample& s) {
    std::string path = screen.tp().host_path(s.file);
    std::string command = std::string("convert wizard: ") + s.make + " '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        std::printf("%-8s could not be made\n", s.file);
        return;
    }
    unload_format_modules();
    std::memset(format_table, 0, sizeof format_table);
    format_count = 0;
    register_format(s.extension, s.module);
    const int rounds = 5;
    double decode = 1e30, cropped = 1e30, scaled = 1e30;
    for (int i = 0; i < rounds; ++i) {
        decode = std::min(decode, decode_only(s));
        cropped = std::min(cropped, acquire(s, 0));
        scaled = std::min(scaled, acquire(s, 1));
    }
    std::printf(
        "%-8s %5u x %-5u decode %7.1f ms | cropped %7.1f ms, own work %5.1f ms (%4.1f%%)"
        " | scaled %7.1f ms, own work %5.1f ms (%4.1f%%)\n",
        s.file, image_width, image_height, decode, cropped, cropped - decode,
        100.0 * (cropped - decode) / cropped, scaled, scaled - decode,
        100.0 * (scaled - decode) / scaled);
}

}  // namespace

int main() {
    ScreenFixture screen;
    reset_message_table();
    config().memory_type = MEM_EXPANDED;
    config().memory_overhead_kb = 48;
    config().dither_method = DITHER_BAYER;
    line_store = LineStore{};
    line_store_select(&line_store.backend, config().memory_type);
    frame_width = 576;
    frame_height = 720;
    std::printf("acquire_image into a 576 x 720 frame, best of 5; own work = acquire - decode\n");
    for (const Sample& s : SAMPLES) {
        bench(screen, s);
    }
    unload_format_modules();
    return 0;
}
