// Prints, for one 576 x 720 grey picture, how long tone remapping, each dither method and each
// printer form take, and how the whole print compares with a plain copy of the same number of
// output bytes to the same destination.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "platform/host_printer.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/remap_dither.h"
#include "pxr/services/config.h"
#include "pxr/services/resources.h"
#include "pxr/store/line_store.h"

namespace {

using namespace pxr;
using Clock = std::chrono::steady_clock;

constexpr uint16_t WIDTH = 576;
constexpr uint16_t HEIGHT = 720;
constexpr int ROUNDS = 5;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void fill_picture() {
    std::vector<uint8_t> line(WIDTH);
    uint8_t* far_line = far_alloc(WIDTH);
    for (uint16_t y = 0; y < HEIGHT; ++y) {
        for (uint16_t x = 0; x < WIDTH; ++x) {
            // The sum can pass 255 and wraps in the cast: at x 575, y 719 it is 254 + 239 = 493,
            // the odd 40-pixel square XORs in 60 to give 465, and 209 is stored.
            far_line[x] =
                static_cast<uint8_t>((x * 255 / WIDTH + y / 3) ^ ((x / 40 + y / 40) % 2 * 60));
        }
        line_store_put(far_line, y);
    }
    far_free(far_line);
}

ImageInfo grey_info() {
    ImageInfo info{};
    info.width = WIDTH;
    info.height = HEIGHT;
    info.bits_per_pixel = 24;
    return info;
}

// Leaves the file open in the shared resource_handle for the steps that follow; main closes it.
// Each of the three tables maps a grey to itself.
bool make_resources() {
    std::vector<uint8_t> table(256);
    for (int g = 0; g < 256; ++g) {
        table[g] = static_cast<uint8_t>(g);
    }
    if (!res_create("C:\\PXR.RES", "bench") || (resource_handle = res_open("C:\\PXR.RES")) == 0) {
        return false;
    }
    for (uint32_t n = 1; n <= 3; ++n) {
        res_append(resource_handle, "RMAP", n, 256, table.data());
    }
    return true;
}

struct Step {
    const char* label;
    double ms = 0;
    // Stays 0 when a step sends nothing to the port; main then prints the time alone.
    uint64_t bytes = 0;
};

// Best of ROUNDS runs of one step; the picture is made again before each run.
template <typename F>
Step measure(const PrintRun& run, const char* label, F step) {
    Step s{label, 1e9, 0};
    for (int r = 0; r < ROUNDS; ++r) {
        // Done before the clock starts, so making the picture is not counted, and a step that
        // rewrites the stored rows cannot change what the next round works on.
        fill_picture();
        // All steps share one print job and its byte counter, so a step's output is the
        // difference. The last round's count is kept, while ms keeps the smallest time.
        uint64_t before = run.port.job_bytes;
        auto start = Clock::now();
        step();
        s.ms = std::min(s.ms, ms_since(start));
        s.bytes = run.port.job_bytes - before;
    }
    return s;
}

// The picture as rows of the printer form (already dithered for the 1-bit forms).
void send_rows(PrintRun& run, bool postscript, uint16_t bits) {
    // Rounds up to whole bytes: (576 + 7) / 8 = 72 for 1 bit, against 576 for 8 bits.
    uint16_t row_bytes = bits == 1 ? (WIDTH + 7) / 8 : WIDTH;
    static uint8_t identity[256];
    for (int g = 0; g < 256; ++g) {
        identity[g] = static_cast<uint8_t>(g);
    }
    // The same flag picks the opening, row and closing calls, so the two forms never mix within a
    // picture.
    if (postscript) {
        postscript_begin_picture(run, 20, 597, WIDTH, HEIGHT, bits, identity);
    } else {
        laserjet_begin_picture(run, 5, 5);
    }
    for (uint16_t y = 0; y < HEIGHT; ++y) {
        const uint8_t* row = line_store_get(y);
        if (postscript) {
            postscript_send_row(run, row, row_bytes);
        } else {
            laserjet_send_row(run, row, row_bytes);
        }
    }
    if (postscript) {
        postscript_close_picture(run);
    } else {
        laserjet_end_raster(run);
    }
}

// Opening and closing fall inside the timed span, so the flush at close counts. Append mode makes
// the file grow with each round, and with each call on the same path.
double plain_copy_ms(const std::string& path, uint64_t bytes) {
    std::vector<char> chunk(64 * 1024, 'x');
    double best = 1e9;
    for (int r = 0; r < ROUNDS; ++r) {
        auto start = Clock::now();
        std::ofstream out(path, std::ios::binary | std::ios::app);
        // The last piece may be shorter, so the total is exact: 150000 bytes go out as 65536,
        // 65536 and 18928.
        for (uint64_t left = bytes; left > 0;) {
            auto n = static_cast<std::streamsize>(std::min<uint64_t>(left, chunk.size()));
            out.write(chunk.data(), n);
            left -= static_cast<uint64_t>(n);
        }
        out.close();
        best = std::min(best, ms_since(start));
    }
    return best;
}

}  // namespace

int main() {
    TestPlatform tp;
    std::string out_dir = tp.root();
    setenv("PXR_LPT1", (out_dir + "/bench.prn").c_str(), 1);
    std::unique_ptr<Printer> printer = make_host_printer(out_dir);
    Platform p = platform();
    p.printer = printer.get();
    set_platform(p);
    ConfigBlock& cfg = config();
    cfg.printer_port = 0;
    cfg.memory_overhead_kb = 16;
    PrintRun run;
    begin_run(run, settings_now());
    // line_store_allocate takes no arguments, so the dimensions have to be in the shared
    // line_store before it runs.
    line_store.line_bytes = WIDTH;
    line_store.line_count = HEIGHT;
    if (!make_resources() || !line_store_allocate()) {
        std::fprintf(stderr, "print_bench: cannot set up the picture\n");
        return 1;
    }
    // The totals near the end pick steps by index, so inserting or reordering steps means changing
    // those indices too.
    std::vector<Step> steps;
    steps.push_back(measure(run, "remap (RMAP 3)", [&] {
        ImageInfo info = grey_info();
        remap_image(run, info, "BENCH");
    }));
    steps.push_back(measure(run, "Bayer dither (with remap)", [&] {
        ImageInfo info = grey_info();
        dither_image(run, info, DITHER_METHOD_BAYER, "BENCH");
    }));
    steps.push_back(measure(run, "error diffusion (with remap)", [&] {
        ImageInfo info = grey_info();
        dither_image(run, info, DITHER_METHOD_DIFFUSION, "BENCH");
    }));
    steps.push_back(measure(run, "LaserJet rows, 1 bit", [&] { send_rows(run, false, 1); }));
    steps.push_back(measure(run, "PostScript rows, 1 bit", [&] { send_rows(run, true, 1); }));
    steps.push_back(measure(run, "PostScript rows, 8 bit", [&] { send_rows(run, true, 8); }));
    printer_end_job(run.port);

    std::printf("One %u x %u picture, best of %d runs, output to a file through the LPT1 port\n",
                WIDTH, HEIGHT, ROUNDS);
    for (const Step& s : steps) {
        std::printf("  %-30s %8.2f ms", s.label, s.ms);
        if (s.bytes > 0) {
            double copy = plain_copy_ms(out_dir + "/copy.bin", s.bytes);
            // Bytes per millisecond over 1000 is MB/s: 400000 bytes in 2 ms give 200000 per ms,
            // printed as 200.0.
            std::printf("  %7llu bytes (%5.1f MB/s), plain copy %5.2f ms, ratio %5.1f",
                        static_cast<unsigned long long>(s.bytes), s.bytes / s.ms / 1000.0, copy,
                        s.ms / copy);
        }
        std::printf("\n");
    }
    // Adds the best times of separate steps, not one timed run. The diffusion step already
    // includes the remap, so step 0 is added only to the 8-bit PostScript rows.
    double whole_lj = steps[2].ms + steps[3].ms;
    double whole_ps = steps[5].ms + steps[0].ms;
    std::printf(
        "Whole LaserJet picture (diffusion + rows): %.2f ms; PostScript halftone picture "
        "(remap + rows): %.2f ms\n",
        whole_lj, whole_ps);
    line_store_release();
    res_close(resource_handle);
    resource_handle = 0;
    // Destroyed after the job has ended and while tp, which goes at the return, still exists.
    printer.reset();
    return 0;
}
