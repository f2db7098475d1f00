// Prints, for a multi-megapixel JPEG, GIF and PNG made from ImageMagick's built-in wizard
// picture, how long acquire_image takes (decode, crop or scale to the frame, grey, store) and
// how much of that the library's decoding alone takes (the same read with a callback that
// does nothing). The program's own work is the difference. Then, for files made from a real
// photograph (PXR_BENCH_PHOTO), the time and peak memory of acquire_image.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/selector/file_entry.h"
#include "pxr/services/built_format_image.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_test_fixture.h"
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

// The print run the pictures are acquired for: a 576 x 720 frame.
PrintRun bench_run;

double acquire(const Sample& s, uint16_t fit) {
    bench_run.settings.fit_to_frame = fit;
    FileEntry entry = {};
    std::strncpy(entry.file_name, s.file, sizeof entry.file_name - 1);
    Clock::time_point start = Clock::now();
    int result = acquire_image(bench_run, entry);
    double ms = ms_since(start);
    if (result == RESULT_OK) {
        line_store_release();
    }
    ImageState& image = bench_run.image;
    far_free(image.scale_table);
    far_free(image.frame_line);
    image.scale_table = nullptr;
    image.frame_line = nullptr;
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
        s.file, bench_run.image.image_width, bench_run.image.image_height, decode, cropped,
        cropped - decode, 100.0 * (cropped - decode) / cropped, scaled, scaled - decode,
        100.0 * (scaled - decode) / scaled);
}

// Photographs: a real photograph from a Debian package (its path in PXR_BENCH_PHOTO, which
// bench/run.sh downloads) made into the files people print today. For each: the time of
// acquire_image scaled into the frame (best of 3) and the peak memory the process grew by
// while reading it (VmHWM, reset before each file).
struct Photograph {
    const char* file;
    const char* module;
    const char* extension;
    const char* what;
    const char* make;  // shell command; PHOTO is the photograph, OUT the file
};

// Enlarged in libjpeg's inverse DCT (djpeg -scale) and cut to size: quick, unlike a resample.
const Photograph PHOTOGRAPHS[] = {
    {"P24MP.JPG", "JPEG", "JPG", "24 MP progressive JPEG",
     "djpeg -scale 11/8 PHOTO | pnmcut -width 6000 -height 4000 | "
     "cjpeg -progressive -quality 90 > OUT"},
    {"P50MP.JPG", "JPEG", "JPG", "50 MP progressive JPEG",
     "djpeg -scale 16/8 PHOTO | pnmcut -width 8660 -height 5774 | "
     "cjpeg -progressive -quality 90 > OUT"},
    {"SIDE24.JPG", "JPEG", "JPG", "24 MP JPEG stored sideways (EXIF 6)",
     "djpeg -scale 11/8 PHOTO | pnmcut -width 6000 -height 4000 | cjpeg -quality 90 > OUT && "
     "exiftool -q -overwrite_original -n -Orientation=6 OUT"},
    {"I100MP.PNG", "PNG", "PNG", "100 MP interlaced PNG",
     "djpeg -scale 16/8 PHOTO > OUT.ppm && pnmtile 12248 8165 OUT.ppm | "
     "pnmtopng -interlace -compression 1 > OUT; rm -f OUT.ppm"},
    // A phone's 12 megapixels (4032 x 3024), coded as phones code them.
    {"PHONE.HEI", "HEIF", "HEI", "12 MP HEIC (a phone's 4032 x 3024)",
     "convert PHOTO -resize 4032x3024^ -gravity center -extent 4032x3024 -quality 92 OUT.jpg && "
     "heif-enc -q 50 -o OUT OUT.jpg; rm -f OUT.jpg"},
};

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::atol(line.c_str() + length + 1);
        }
    }
    return -1;
}

// Gives freed heap back first, so that the peak counts what this read takes, not what an
// earlier one left in the heap.
void reset_peak_memory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + by.size())) {
        text.replace(at, word.size(), by);
    }
    return text;
}

void bench_photograph(ScreenFixture& screen, const Photograph& p, const std::string& photo) {
    std::string path = screen.tp().host_path(p.file);
    std::string command =
        replaced(replaced(p.make, "PHOTO", "'" + photo + "'"), "OUT", "'" + path + "'");
    if (std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) != 0) {
        std::printf("%-10s could not be made\n", p.file);
        return;
    }
    unload_format_modules();
    std::memset(format_table, 0, sizeof format_table);
    format_count = 0;
    register_format(p.extension, p.module);
    Sample s = {p.file, p.module, p.extension, ""};
    reset_peak_memory();
    long before_kb = status_kb("VmRSS");
    double scaled = acquire(s, 1);
    long peak_kb = status_kb("VmHWM");
    for (int i = 1; i < 3 && scaled >= 0; ++i) {
        scaled = std::min(scaled, acquire(s, 1));
    }
    if (scaled < 0) {
        std::printf("%-10s %-36s failed\n", p.file, p.what);
    } else {
        std::printf("%-10s %-36s %5u x %-5u scaled %8.1f ms | peak memory +%6.1f MB\n", p.file,
                    p.what, bench_run.image.image_width, bench_run.image.image_height, scaled,
                    (peak_kb - before_kb) / 1024.0);
    }
    std::remove(path.c_str());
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
    begin_run(bench_run, settings_now());
    bench_run.page.frame_width = 576;
    bench_run.page.frame_height = 720;
    std::printf("acquire_image into a 576 x 720 frame, best of 5; own work = acquire - decode\n");
    for (const Sample& s : SAMPLES) {
        bench(screen, s);
    }
    const char* photo = std::getenv("PXR_BENCH_PHOTO");
    if (photo == nullptr || *photo == '\0') {
        std::printf("no photograph (PXR_BENCH_PHOTO): bench/run.sh downloads one\n");
    } else {
        std::printf("Photographs made from %s:\n", photo);
        for (const Photograph& p : PHOTOGRAPHS) {
            bench_photograph(screen, p, photo);
        }
    }
    unload_format_modules();
    return 0;
}
