// Time RESBOX /A takes to add resources that all clash with ones already in the resource
// file (every one is renumbered to the lowest free number of its type), for growing counts.
// The files are real files in a temporary folder, read and written through the host layer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/res_keys.h"
#include "common/resfile.h"
#include "platform/testing/test_platform.h"
#include "resbox/resbox.h"

namespace {

using namespace pxr;
using Clock = std::chrono::steady_clock;

// A resource file of `count` TEXT resources numbered 0 to count - 1.
bool make_texts(const char* name, uint32_t count) {
    if (!res_create(name, "benchmark")) {
        return false;
    }
    uint16_t h = res_open(name);
    ResKeys keys;
    bool ok = h != 0 && keys.load(h);
    for (uint32_t n = 0; ok && n < count; ++n) {
        char text[32];
        int size = std::snprintf(text, sizeof text, "text number %u", n);
        ok = keys.append(h, "TEXT", n, static_cast<uint16_t>(size), text) != 0;
    }
    if (h != 0) {
        res_close(h);
    }
    return ok;
}

// Every number from 0 to count - 1 once: the renumbered ones filled the gap above the old.
bool numbered_in_order(const char* name, uint32_t count) {
    uint16_t h = res_open(name);
    if (h == 0) {
        return false;
    }
    struct Seen {
        std::vector<bool> numbers;
        bool ok = true;
    } seen{std::vector<bool>(count, false)};
    auto visitor = [](ResEntryHeader* e, uint16_t, uint16_t, void* c) -> int {
        Seen& s = *static_cast<Seen*>(c);
        if (e->number >= s.numbers.size() || s.numbers[e->number]) {
            s.ok = false;
        } else {
            s.numbers[e->number] = true;
        }
        return 1;
    };
    bool walked = res_enumerate(h, visitor, &seen) != 0;
    res_close(h);
    for (bool b : seen.numbers) {
        seen.ok = seen.ok && b;
    }
    return walked && seen.ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> counts = {1000, 3000, 10000, 30000};
    if (argc > 1) {
        counts = {static_cast<uint32_t>(std::atoi(argv[1]))};
    }
    std::printf("RESBOX /A of colliding TEXT resources (every one renumbered):\n");
    for (uint32_t count : counts) {
        TestPlatform tp;
        if (!make_texts("MAIN.RES", count) || !make_texts("PIECE.RES", count)) {
            std::fprintf(stderr, "cannot make the resource files\n");
            return 1;
        }
        auto start = Clock::now();
        resbox_run({"main", "/A", "/Fpiece"});
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!numbered_in_order("MAIN.RES", 2 * count)) {
            std::fprintf(stderr, "the numbers chosen are wrong\n");
            return 1;
        }
        std::printf("  add %6u to %6u: %9.1f ms (%.2f us per resource)\n", count, count, ms,
                    1000.0 * ms / count);
    }
    return 0;
}
