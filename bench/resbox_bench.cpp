// Times of RESBOX for growing numbers of resources: /A adding resources that all clash with
// ones already in the resource file (every one is renumbered to the lowest free number of its
// type), /E extracting every resource of a file into a new one, and /D deleting the first
// resource of a file (the compacted copy holds all the others). The files are real files in
// a temporary folder, read and written through the host layer.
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

// The numbers from `first` to first + count - 1, in this order.
bool numbered_from(const char* name, uint32_t first, uint32_t count) {
    uint16_t h = res_open(name);
    if (h == 0) {
        return false;
    }
    struct Next {
        uint32_t number;
        uint32_t left;
    } next{first, count};
    auto visitor = [](ResEntryHeader* e, uint16_t, uint16_t, void* c) -> int {
        Next& n = *static_cast<Next*>(c);
        if (n.left == 0 || e->number != n.number) {
            return 0;
        }
        ++n.number;
        --n.left;
        return 1;
    };
    bool walked = res_enumerate(h, visitor, &next) != 0;
    res_close(h);
    return walked && next.left == 0;
}

double ms_of_run(std::vector<std::string> args) {
    auto start = Clock::now();
    resbox_run(std::move(args));
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    std::printf(
        "RESBOX on files of n TEXT resources (/A: n colliding ones added to n;\n"
        "/E: all n extracted; /D: the first of n deleted):\n");
    std::printf("  %8s %12s %12s %12s\n", "n", "/A ms", "/E ms", "/D ms");
    for (uint32_t count : counts) {
        TestPlatform tp;
        if (!make_texts("MAIN.RES", count) || !make_texts("PIECE.RES", count)) {
            std::fprintf(stderr, "cannot make the resource files\n");
            return 1;
        }
        double add_ms = ms_of_run({"main", "/A", "/Fpiece"});
        if (!numbered_in_order("MAIN.RES", 2 * count)) {
            std::fprintf(stderr, "the numbers chosen are wrong\n");
            return 1;
        }
        double extract_ms = ms_of_run({"piece", "/E", "/Fout"});
        double delete_ms = ms_of_run({"piece", "/D", "/TTEXT", "/N0"});
        if (!numbered_from("OUT.RES", 0, count) || !numbered_from("PIECE.RES", 1, count - 1)) {
            std::fprintf(stderr, "the extract or the delete is wrong\n");
            return 1;
        }
        std::printf("  %8u %12.1f %12.1f %12.1f\n", count, add_ms, extract_ms, delete_ms);
    }
    return 0;
}
