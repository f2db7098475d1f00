// Prints how long storing and reading back one 576 x 720 8-bit picture takes in each place the
// line store can keep it, and the ratio to conventional memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/store/line_store.h"

namespace {

using namespace pxr;
using Clock = std::chrono::steady_clock;

constexpr uint16_t WIDTH = 576;
// One byte per pixel, so the picture takes 576 * 720 = 414720 bytes, or 405 KB.
constexpr uint16_t HEIGHT = 720;

// Where the lines end up depends on memory_type and conventional_kb together: two places both ask
// for MEM_VIRTUAL and differ in having 560 KB or 64 KB of conventional memory, and the 405 KB
// picture can fit only in the first.
struct Place {
    const char* label;
    uint32_t conventional_kb;
    uint16_t memory_type;
    int rounds;
};

// A default-constructed Timing has ok false, so measure returns Timing{} to report a place that
// could not be used.
struct Timing {
    bool ok = false;
    double allocate_ms = 0;
    double put_ms = 0;
    double get_ms = 0;
    double random_get_ms = 0;  // every line once, in a shuffled order
};

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One round: allocate, store every line, read every line back, release. The best of the
// rounds is kept, which is what the store costs without the noise of the machine.
Timing measure(const Place& place, const std::vector<uint8_t>& picture) {
    TestPlatformOptions options;
    options.conventional_kb = place.conventional_kb;
    TestPlatform tp(options);
    config().memory_type = place.memory_type;
    config().memory_overhead_kb = 48;
    // The store is global, so it is reset for each place before a backend is selected; the line
    // size and count must be set before line_store_allocate.
    line_store = LineStore{};
    line_store_select(&line_store.backend, place.memory_type);
    line_store.line_bytes = WIDTH;
    line_store.line_count = HEIGHT;
    uint8_t* line = far_alloc(WIDTH);
    Timing best;
    // Larger than any real time, so the first round always replaces it through std::min.
    best.allocate_ms = best.put_ms = best.get_ms = best.random_get_ms = 1e30;
    std::vector<uint16_t> shuffled(HEIGHT);
    for (uint16_t y = 0; y < HEIGHT; ++y) {
        shuffled[y] = y;
    }
    // The fixed seed gives every place the same shuffled order, which keeps their times
    // comparable.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    uint32_t checksum = 0;
    for (int round = 0; round < place.rounds; ++round) {
        Clock::time_point t0 = Clock::now();
        if (line == nullptr || !line_store_allocate()) {
            far_free(line);
            return Timing{};
        }
        best.allocate_ms = std::min(best.allocate_ms, ms_since(t0));
        Clock::time_point t1 = Clock::now();
        for (uint16_t y = 0; y < HEIGHT; ++y) {
            // The copy into the line buffer is timed as part of put, equally for every place.
            std::memcpy(line, picture.data() + static_cast<size_t>(y) * WIDTH, WIDTH);
            line_store_put(line, y);
        }
        best.put_ms = std::min(best.put_ms, ms_since(t1));
        Clock::time_point t2 = Clock::now();
        for (uint16_t y = 0; y < HEIGHT; ++y) {
            const uint8_t* got = line_store_get(y);
            if (got == nullptr) {
                // This round's allocation succeeded, so it has to be released before giving up.
                line_store_release();
                far_free(line);
                return Timing{};
            }
            checksum += got[y % WIDTH];
        }
        best.get_ms = std::min(best.get_ms, ms_since(t2));
        Clock::time_point t3 = Clock::now();
        for (uint16_t y : shuffled) {
            const uint8_t* got = line_store_get(y);
            checksum += got != nullptr ? got[0] : 1;
        }
        best.random_get_ms = std::min(best.random_get_ms, ms_since(t3));
        line_store_release();
    }
    far_free(line);
    // Makes the result depend on the bytes read. The sum stays far below the limit: at most 2 *
    // 720 * 255 = 367200 a round, 18360000 in 50 rounds.
    best.ok = checksum != 0xFFFFFFFF;
    return best;
}

}  // namespace

int main() {
    std::vector<uint8_t> picture(static_cast<size_t>(WIDTH) * HEIGHT);
    for (size_t i = 0; i < picture.size(); ++i) {
        // Keeps bits 24 to 31 of the product, a repeatable noise-like pattern: i = 1 gives 0x9E, i
        // = 2 gives 0x3C.
        picture[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    }
    const Place places[] = {
        {"Conventional", 560, MEM_VIRTUAL, 50},
        {"Expanded", 64, MEM_EXPANDED, 50},
        {"Extended", 64, MEM_EXTENDED, 50},
        {"Virtual", 64, MEM_VIRTUAL, 10},
    };
    std::printf("Line store, one %u x %u 8-bit picture (best of several rounds)\n", WIDTH, HEIGHT);
    std::printf("%-13s %12s %10s %10s %12s %8s %16s\n", "place", "allocate ms", "put ms", "get ms",
                "put+get ms", "ratio", "shuffled get ms");
    double conventional = 0;
    for (const Place& place : places) {
        Timing t = measure(place, picture);
        if (!t.ok) {
            std::printf("%-13s %12s\n", place.label, "unavailable");
            continue;
        }
        double both = t.put_ms + t.get_ms;
        // Zero means no baseline yet, so the first place that works sets it and shows 1.0x;
        // Conventional therefore stands first in the table.
        if (conventional == 0) {
            conventional = both;
        }
        std::printf("%-13s %12.3f %10.3f %10.3f %12.3f %7.1fx %16.3f\n", place.label, t.allocate_ms,
                    t.put_ms, t.get_ms, both, conventional > 0 ? both / conventional : 0.0,
                    t.random_get_ms);
    }
    return 0;
}
