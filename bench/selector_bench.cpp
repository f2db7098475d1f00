// Time to list a folder of many photographs as the selector does: read the folder once, count
// the matches of the directory pattern and of each format's pattern in what was read, take
// the list's memory, fill the records, sort them by name. The folder is a real one in a
// temporary folder, read through the host file layer: camera names that are valid 8.3 names
// and phone names that need an alias. Prints the best of several runs for each folder size,
// and how many times one listing read the folder (directory searches begun).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/faulty_files.h"
#include "platform/testing/test_platform.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/file_list.h"

namespace {

using namespace pxr;
using Clock = std::chrono::steady_clock;

// The patterns of the built-in formats, in the order PXR.RES registers them.
const char* const PATTERNS = "*.GIF;*.PCX;*.BMP;*.TIF;*.PNG;*.JPG;*.JPE;*.TGA;*.PBM;*.PGM;*.PPM;";

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct ScanTimes {
    double count_ms = 0;
    double collect_ms = 0;
    double sort_ms = 0;
    uint32_t listed = 0;
    uint32_t reads = 0;
    double total() const { return count_ms + collect_ms + sort_ms; }
};

ScanTimes scan_once(const std::vector<std::string>& patterns) {
    ScanTimes t;
    auto start = Clock::now();
    DirectoryScan scan;
    scan.read();
    uint32_t count = scan.count("*.", 16);
    for (const std::string& p : patterns) {
        count += scan.count(p.c_str(), 0);
    }
    t.count_ms = ms_since(start);
    start = Clock::now();
    FileList list;
    if (!allocate_file_list(count, &list)) {
        std::fprintf(stderr, "no memory for %u records\n", count);
        std::exit(1);
    }
    FileEntry* end = list.records + list.capacity;
    FileEntry* next = scan.collect(list.records, end, "*.", 16);
    for (const std::string& p : patterns) {
        next = scan.collect(next, end, p.c_str(), 0);
    }
    t.collect_ms = ms_since(start);
    t.listed = static_cast<uint32_t>(next - list.records);
    start = Clock::now();
    sort_entries(list.records, t.listed);
    t.sort_ms = ms_since(start);
    free_file_list(&list);
    return t;
}

// A folder as a camera and a phone fill it: IMG_0001.JPG, ... and IMG_20240101_000001.jpg, ...
void fill_folder(TestPlatform& tp, int files) {
    for (int i = 0; i < files; ++i) {
        char name[40];
        if (i % 2 == 0) {
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", i / 2 % 10000);
            if (i / 2 >= 10000) {
                std::snprintf(name, sizeof name, "DSC%05d.JPG", i / 2);
            }
        } else {
            std::snprintf(name, sizeof name, "IMG_20240101_%06d.jpg", i / 2);
        }
        tp.write_host_file(name, "");
    }
    tp.write_host_file("THUMBS/KEEP", "");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {1000, 5000, 20000};
    if (argc > 1) {
        sizes = {std::atoi(argv[1])};
    }
    std::vector<std::string> patterns = split_patterns(PATTERNS);
    std::printf("selector listing of a photo folder (%zu patterns and directories), best of 3:\n",
                patterns.size());
    std::printf("  %8s %8s %6s %10s %10s %10s %10s\n", "files", "listed", "reads", "count ms",
                "collect ms", "sort ms", "total ms");
    for (int files : sizes) {
        TestPlatform tp;
        fill_folder(tp, files);
        FaultyFiles counting(*tp.files);
        Platform p = platform();
        p.files = &counting;
        set_platform(p);
        ScanTimes best;
        for (int run = 0; run < 3; ++run) {
            uint32_t reads_before = counting.calls(FileOperation::search);
            ScanTimes t = scan_once(patterns);
            t.reads = counting.calls(FileOperation::search) - reads_before;
            if (run == 0 || t.total() < best.total()) {
                best = t;
            }
        }
        p.files = tp.files.get();
        set_platform(p);
        std::printf("  %8d %8u %6u %10.1f %10.1f %10.1f %10.1f\n", files, best.listed, best.reads,
                    best.count_ms, best.collect_ms, best.sort_ms, best.total());
    }
    return 0;
}
