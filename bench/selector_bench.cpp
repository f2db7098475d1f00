// Time to list a directory of 5000 image files as the selector does: count the matches, fill
// the records, sort them by name. Prints the best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/selector/file_entry.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct ScanTimes {
    double count_ms;
    double collect_ms;
    double sort_ms;
    uint32_t listed;
};

ScanTimes scan_once() {
    ScanTimes t{};
    auto start = Clock::now();
    uint32_t count = pxr::count_matches("*.", 16) + pxr::count_matches("*.GIF", 0) +
                     pxr::count_matches("*.PCX", 0);
    t.count_ms = milliseconds_since(start);
    auto* list = reinterpret_cast<pxr::FileEntry*>(
        pxr::far_alloc((count + 1) * static_cast<uint32_t>(sizeof(pxr::FileEntry))));
    if (list == nullptr) {
        std::fprintf(stderr, "no memory for %u records\n", count);
        std::exit(1);
    }
    start = Clock::now();
    pxr::FileEntry* end = list + count;
    pxr::FileEntry* next = pxr::collect_matches(list, end, "*.", 16);
    next = pxr::collect_matches(next, end, "*.GIF", 0);
    next = pxr::collect_matches(next, end, "*.PCX", 0);
    t.collect_ms = milliseconds_since(start);
    t.listed = static_cast<uint32_t>(next - list);
    start = Clock::now();
    pxr::sort_entries(list, t.listed);
    t.sort_ms = milliseconds_since(start);
    pxr::far_free(list);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    pxr::TestPlatform tp;
    for (int i = 0; i < files; ++i) {
        // Names in reverse order of their sorted place, half of them GIF and half PCX.
        char name[32];
        std::snprintf(name, sizeof name, "P%06d.%s", files - i, i % 2 == 0 ? "GIF" : "PCX");
        tp.write_host_file(name, "x");
    }
    ScanTimes best{1e9, 1e9, 1e9, 0};
    double best_total = 1e9;
    for (int run = 0; run < 5; ++run) {
        ScanTimes t = scan_once();
        double total = t.count_ms + t.collect_ms + t.sort_ms;
        if (total < best_total) {
            best_total = total;
            best = t;
        }
    }
    std::printf("selector listing of %d files (%u listed), best of 5 runs:\n", files, best.listed);
    std::printf("  count   %8.2f ms\n  collect %8.2f ms\n  sort    %8.2f ms\n  total   %8.2f ms\n",
                best.count_ms, best.collect_ms, best.sort_ms, best_total);
    return 0;
}
