// Reading ahead changes nothing but the time: the same walks printed with one thread and with
// two or many give the same printer bytes, the same results and the same screen, for both
// printers and the settings that shape a picture, over real pictures, damaged files and a
// format without a module, with Esc at many points, short of conventional memory, within a
// small memory bound (a picture larger than it decoded alone), and in floppy mode; the
// workers begin with the longest decode.
#include "pxr/print/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "common/console.h"
#include "platform/real_memory.h"
#include "platform/testing/faulty_files.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/print_job.h"
#include "pxr/print/print_test_support.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/floppy_mode.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using testing_support::formats_and_data;
using testing_support::PrintBench;

// Counts the polls; answers Esc from poll `esc_at` on (once), and reads keys from a list.
class PollKeyboard : public Keyboard {
  public:
    bool key_waiting() override {
        ++polls;
        return esc_at != 0 && polls >= esc_at && !esc_given;
    }
    uint8_t read_key_byte() override {
        if (esc_at != 0 && polls >= esc_at && !esc_given) {
            esc_given = true;
            return 0x1B;
        }
        if (keys.empty()) {
            return 0x1B;
        }
        uint8_t key = keys.front();
        keys.pop_front();
        return key;
    }
    int polls = 0;
    int esc_at = 0;
    bool esc_given = false;
    std::deque<uint8_t> keys;
};

struct Outcome {
    std::string printed;
    std::vector<uint16_t> results;
    std::vector<std::string> status_rows;  // row 22 after each file
    std::string screen;                    // every row at the end
    int polls = 0;
    ReadAheadStats stats;
};

FileEntry entry_for(const std::string& name, uint8_t attributes = 0) {
    FileEntry e{};
    std::strncpy(e.file_name, name.c_str(), sizeof e.file_name - 1);
    e.attributes = attributes;
    set_entry_label(e);
    return e;
}

// The demo pictures, a progressive photograph turned by its EXIF orientation, WebP, HEIC and
// AVIF photographs, a photograph cut short (a file error after some lines), a damaged GIF, a
// file without a module and a directory among them.
const char* const WALK[] = {"CAT.JPG",    "BROKEN.GIF", "CAMERA.PGM",   "TURNED.JPG", "NOTES.TXT",
                            "CAT.PPM",    "CUT.JPE",    "CHECKER.BMP",  "COFFEE.JPE", "SUBDIR",
                            "COFFEE.TIF", "CUBE.PCX",   "GRADIENT.PNG", "LINES.GIF",  "LINES.PBM",
                            "RINGS.PNG",  "TILES.BMP",  "WAVES.TGA",    "CAT.WEB",    "CAT.HEI",
                            "CAT.AVI"};

class ReadAheadTest : public ::testing::Test {
  protected:
    ReadAheadTest() : bench_(formats_and_data()) {
        format_count = 0;
        res_enumerate(resource_handle, startup_visitor, nullptr);
        std::strcpy(pattern_list,
                    "*.JPG;*.JPE;*.GIF;*.PGM;*.PPM;*.PBM;*.BMP;*.TIF;*.PCX;*.PNG;"
                    "*.TGA;*.WEB;*.HEI;*.AVI;");
        Platform p = platform();
        p.keyboard = &keys_;
        set_platform(p);
        config().eject_delay = 0;
        namespace fs = std::filesystem;
        for (const auto& f : fs::directory_iterator(std::string(PXR_SOURCE_DIR) + "/demo/images")) {
            fs::copy_file(f.path(), bench_.tp.host_path(f.path().filename().string()));
        }
        std::string coffee = bench_.tp.read_host_file("COFFEE.JPE");
        bench_.tp.write_host_file("CUT.JPE", coffee.substr(0, coffee.size() / 2));
        bench_.tp.write_host_file("NOTES.TXT", "not a picture\n");
        fs::create_directory(bench_.tp.host_path("SUBDIR"));
        std::string progressive = bench_.tp.host_path("PROG.JPG");
        EXPECT_TRUE(testing_images::run("convert '" + bench_.tp.host_path("COFFEE.JPE") +
                                        "' -resize 640x384! -interlace Plane '" + progressive +
                                        "'"));
        EXPECT_TRUE(
            testing_images::make_oriented_jpeg(progressive, 6, bench_.tp.host_path("TURNED.JPG")));
    }
    ~ReadAheadTest() override {
        if (current_print_run() != nullptr) {
            read_ahead_end(*current_print_run());
        }
        unload_format_modules();
        format_count = 0;
        pattern_list[0] = '\0';
    }

    std::vector<FileEntry> walk_entries() {
        std::vector<FileEntry> entries;
        for (const std::string& name : walk_) {
            entries.push_back(entry_for(name, name == "SUBDIR" ? ATTR_DIRECTORY : 0));
        }
        return entries;
    }

    // PXR_MEMORY_MB, or unset for 0.
    void set_memory_bound(uint32_t mb) {
        if (mb == 0) {
            bench_.tp.system.env.erase("PXR_MEMORY_MB");
        } else {
            bench_.tp.system.env["PXR_MEMORY_MB"] = std::to_string(mb);
        }
    }

    // A progressive photograph of many megapixels, the longest decode of any walk here.
    void make_long_photo(const std::string& name) {
        EXPECT_TRUE(testing_images::run("convert '" + bench_.tp.host_path("COFFEE.JPE") +
                                        "' -resize 2400x1800! -quality 95 -interlace Plane '" +
                                        bench_.tp.host_path(name) + "'"));
    }

    // One F1 walk as the selector makes it, from the run's start to the redraw after it.
    Outcome print_walk(uint32_t threads, int esc_at = 0) {
        bench_.tp.system.env["PXR_THREADS"] = std::to_string(threads);
        keys_ = PollKeyboard{};
        keys_.esc_at = esc_at;
        size_t before = bench_.printed().size();
        file_action(FileEntry{}, 0, 0);
        std::vector<FileEntry> entries = walk_entries();
        auto count = static_cast<uint16_t>(entries.size());
        announce_walk(entries.data(), count, KEY_F1);
        if (threads > 1 && wait_for_a_worker_) {
            wait_for_a_workers_decode();
        }
        Outcome out;
        for (const FileEntry& entry : entries) {
            out.results.push_back(file_action(entry, KEY_F1, count));
            out.status_rows.push_back(bench_.tp.display.row_text(22));
            if ((out.results.back() & ACTION_STOP) != 0) {
                break;
            }
        }
        out.stats = read_ahead_stats(*current_print_run());
        file_action(FileEntry{}, 0, 0);
        out.printed = bench_.printed().substr(before);
        for (int r = 0; r < 25; ++r) {
            out.screen += bench_.tp.display.row_text(r) + "\n";
        }
        out.polls = keys_.polls;
        return out;
    }

    static void expect_same(const Outcome& one, const Outcome& many) {
        EXPECT_EQ(one.results, many.results);
        EXPECT_EQ(one.status_rows, many.status_rows);
        EXPECT_EQ(one.screen, many.screen);
        EXPECT_EQ(one.polls, many.polls);
        ASSERT_EQ(one.printed.size(), many.printed.size());
        EXPECT_TRUE(one.printed == many.printed) << "the printer bytes differ";
    }

    PrintBench bench_;
    PollKeyboard keys_;
    // The first file's turn comes once a worker has begun a decode (the main thread would
    // otherwise decode the files no worker has begun yet, the first among them, in their turns).
    void wait_for_a_workers_decode() {
        for (int ms = 0; ms < 10000; ++ms) {
            if (!read_ahead_stats(*current_print_run()).decode_order.empty()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no worker began a decode";
    }

    std::vector<std::string> walk_{std::begin(WALK), std::end(WALK)};
    bool wait_for_a_worker_ = false;
};

TEST_F(ReadAheadTest, EverySettingPrintsTheSameBytesWithSeveralThreads) {
    struct Setting {
        const char* name;
        uint16_t printer, orientation, fit, dither, memory, paper;
    };
    const Setting settings[] = {
        {"LaserJet portrait cropped Bayer virtual", PRINTER_LASERJET, ORIENT_PORTRAIT, 0,
         DITHER_BAYER, MEM_VIRTUAL, PAPER_LETTER},
        {"LaserJet landscape fitted diffusion expanded", PRINTER_LASERJET, ORIENT_LANDSCAPE, 1,
         DITHER_DIFFUSION, MEM_EXPANDED, PAPER_LETTER},
        {"PostScript portrait fitted halftone extended", PRINTER_POSTSCRIPT, ORIENT_PORTRAIT, 1,
         DITHER_HALFTONE, MEM_EXTENDED, PAPER_LETTER},
        {"PostScript landscape cropped diffusion A4", PRINTER_POSTSCRIPT, ORIENT_LANDSCAPE, 0,
         DITHER_DIFFUSION, MEM_EXPANDED_OR_VIRTUAL, PAPER_A4},
        {"LaserJet portrait fitted Bayer A4", PRINTER_LASERJET, ORIENT_PORTRAIT, 1, DITHER_BAYER,
         MEM_EXTENDED_OR_VIRTUAL, PAPER_A4},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        config().printer_type = s.printer;
        config().orientation = s.orientation;
        config().fit_to_frame = s.fit;
        config().dither_method = s.dither;
        config().memory_type = s.memory;
        bench_.tp.paper.size = s.paper;
        set_memory_bound(0);
        Outcome one = print_walk(1);
        EXPECT_EQ(one.stats.workers, 0u);
        EXPECT_NE(one.printed.size(), 0u);
        // Two threads, many, and many within a bound that holds about two decodes.
        const std::pair<uint32_t, uint32_t> runs[] = {{2, 0}, {8, 0}, {8, 3}};
        for (auto [threads, bound_mb] : runs) {
            SCOPED_TRACE(std::to_string(threads) + " threads, bound " + std::to_string(bound_mb));
            set_memory_bound(bound_mb);
            Outcome many = print_walk(threads);
            expect_same(one, many);
            EXPECT_EQ(many.stats.workers, threads - 1);
            // The main thread decodes what no worker has begun; the workers take the rest.
            EXPECT_EQ(many.stats.taken + many.stats.decoded_here, many.stats.opened);
            EXPECT_LE(many.stats.most_held, many.stats.budget);
        }
    }
}

// The photo look shapes the pictures by area and in colour, on the workers as in the turn:
// reduced (the turned photograph in landscape frames), enlarged, colour and grey samples.
TEST_F(ReadAheadTest, ThePhotoLookPrintsTheSameBytesWithSeveralThreads) {
    bench_.tp.system.env["PXR_LOOK"] = "photo";
    const uint16_t settings[][3] = {
        {PRINTER_POSTSCRIPT, ORIENT_LANDSCAPE, DITHER_DIFFUSION},
        {PRINTER_LASERJET, ORIENT_PORTRAIT, DITHER_BAYER},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s[0] == PRINTER_POSTSCRIPT ? "PostScript" : "LaserJet");
        config().printer_type = s[0];
        config().orientation = s[1];
        config().dither_method = s[2];
        config().fit_to_frame = 1;
        config().memory_type = MEM_VIRTUAL;
        Outcome one = print_walk(1);
        EXPECT_NE(one.printed.size(), 0u);
        EXPECT_EQ(one.printed.find("false 3 colorimage") != std::string::npos,
                  s[0] == PRINTER_POSTSCRIPT);
        Outcome many = print_walk(3);
        expect_same(one, many);
        EXPECT_GE(many.stats.taken, 1u);
    }
}

TEST_F(ReadAheadTest, EscStopsAtTheSamePointWithSeveralThreads) {
    for (uint16_t printer : {PRINTER_LASERJET, PRINTER_POSTSCRIPT}) {
        SCOPED_TRACE(printer);
        config().printer_type = printer;
        config().fit_to_frame = 1;
        int polls = print_walk(1).polls;
        ASSERT_GT(polls, 100);
        for (int esc_at : {1, 7, polls / 9, polls / 4, polls / 2, polls * 3 / 4, polls - 2}) {
            SCOPED_TRACE(esc_at);
            set_memory_bound(0);
            Outcome one = print_walk(1, esc_at);
            EXPECT_NE(one.results.back() & ACTION_STOP, 0);
            for (auto [threads, bound_mb] : {std::pair{2u, 0u}, std::pair{6u, 3u}}) {
                SCOPED_TRACE(threads);
                set_memory_bound(bound_mb);
                Outcome many = print_walk(threads, esc_at);
                expect_same(one, many);
                EXPECT_EQ(read_ahead_stats(*current_print_run()).workers, threads - 1);
            }
        }
    }
}

// A worker reads an interlaced picture whole while the file's turn waits for it: the turn
// watches each step of that reading as a decode here does (the bar fills, Esc is polled), so
// Esc at any step stops the turn at the same point, with the same screen, as in one thread.
TEST_F(ReadAheadTest, EscWhileAWorkerHoldsAPictureStopsWhereOneThreadStops) {
    ASSERT_TRUE(testing_images::run(std::string(PXR_BUILD_DIR) +
                                    "/tools/make_test_picture png 1200 900 '" +
                                    bench_.tp.host_path("ADAM7.PNG") + "' interlaced rgb"));
    walk_ = {"ADAM7.PNG", "CAT.JPG", "RINGS.PNG"};  // the longest decode: a worker's first
    wait_for_a_worker_ = true;
    config().fit_to_frame = 1;
    config().printer_type = PRINTER_POSTSCRIPT;  // no font is sent (with a bar of its own)
    // Each walk on a clear screen, so that the bars drawn are the walk's own.
    auto walk = [&](uint32_t threads, int esc_at) {
        clear_screen(screen_address, config().normal_colour);
        return print_walk(threads, esc_at);
    };
    expect_same(walk(1, 0), walk(3, 0));
    for (int esc_at : {1, 250, 1687}) {  // among the 1,688 steps of the seven passes
        SCOPED_TRACE(esc_at);
        Outcome one = walk(1, esc_at);
        Outcome many = walk(3, esc_at);
        expect_same(one, many);
        EXPECT_GE(many.stats.taken, 1u);
        EXPECT_EQ(one.results.size(), 1u);
        EXPECT_NE(one.status_rows[0].find("Aborting read in ADAM7.PNG"), std::string::npos);
        int blocks = 0;  // drawn over the box's track in the normal colour
        for (int c = 32; c < 48; ++c) {
            blocks += bench_.tp.display.attribute(c, 12) == config().normal_colour ? 1 : 0;
        }
        EXPECT_EQ(blocks, esc_at * 900 / 1688 * 17 / 900) << "the bar at Esc";
    }
}

// A picture whose file cannot be read past its middle (a card with a bad sector): a worker's
// read error names the host's reason as a read of the main thread does.
TEST_F(ReadAheadTest, AReadErrorOnAWorkerSaysWhyAsInOneThread) {
    make_long_photo("BAD.JPG");  // the longest decode: a worker's first
    walk_ = {"CAT.JPG", "BAD.JPG", "RINGS.PNG"};
    wait_for_a_worker_ = true;
    FaultyFiles faulty(*bench_.tp.files);
    faulty.fail_reads_of("BAD.JPG",
                         static_cast<uint32_t>(bench_.tp.read_host_file("BAD.JPG").size() / 2));
    Platform saved = platform();
    Platform p = saved;
    p.files = &faulty;
    set_platform(p);
    Outcome one = print_walk(1);
    Outcome many = print_walk(3);
    set_platform(saved);
    expect_same(one, many);
    EXPECT_GE(many.stats.taken, 1u) << "a worker read the picture";
    ASSERT_EQ(one.status_rows.size(), 3u);
    EXPECT_NE(one.status_rows[1].find("File error while reading BAD.JPG (Input/output error)"),
              std::string::npos)
        << one.status_rows[1];
}

// With little conventional memory the decoders' own line buffers decide which pictures can
// be read, here as in one thread: the wide ones fail with a memory error, the narrow ones
// print.
TEST_F(ReadAheadTest, ShortConventionalMemoryFailsTheSameFiles) {
    config().memory_type = MEM_VIRTUAL;
    config().fit_to_frame = 0;
    print_walk(1);  // the modules and tables of a first run are in place
    // Room for a module, the frame line, the store's line buffer and a little more.
    uint8_t* filler = far_alloc(far_free_bytes() - 3000);
    ASSERT_NE(filler, nullptr);
    Outcome one = print_walk(1);
    Outcome many = print_walk(4);
    far_free(filler);
    expect_same(one, many);
    int memory_errors = 0;
    for (const std::string& row : one.status_rows) {
        memory_errors += row.find("Memory error or abort while reading") != std::string::npos;
    }
    EXPECT_GT(memory_errors, 0);
    EXPECT_LT(memory_errors, 15);
    EXPECT_GT(many.stats.decoded_here, 0u) << "files whose buffers do not fit are read here";
}

// A bound that what the program holds already leaves little of: the budget is the rest, the
// window and the decodes stay within it, and a progressive photograph that needs more than
// all of it decodes alone. The bytes stay.
TEST_F(ReadAheadTest, ASmallMemoryBoundHoldsAndALargerPictureDecodesAlone) {
    config().fit_to_frame = 1;
    make_long_photo("LONG.JPG");
    walk_.insert(walk_.begin() + 4, "LONG.JPG");
    set_memory_bound(0);
    Outcome one = print_walk(1);
    set_memory_bound(4);
    bench_.tp.system.resident_memory_bytes = 1 << 20;
    Outcome many = print_walk(6);
    expect_same(one, many);
    EXPECT_EQ(many.stats.bound, 4u << 20);
    EXPECT_EQ(many.stats.budget, 3u << 20);
    EXPECT_LE(many.stats.most_held, many.stats.budget);
    EXPECT_GE(many.stats.alone, 1u) << "the photograph's coefficients alone outgrow the budget";
    EXPECT_GE(many.stats.taken, 1u);
}

// One worker reads every header first and begins with the decode that takes longest: a
// progressive photograph of many megapixels in the middle of the walk, not the first file.
TEST_F(ReadAheadTest, TheLongestDecodeBeginsFirst) {
    make_long_photo("LONG.JPG");
    walk_ = {"CAT.PPM",   "CHECKER.BMP", "CUBE.PCX",  "GRADIENT.PNG", "LINES.GIF", "LINES.PBM",
             "RINGS.PNG", "LONG.JPG",    "TILES.BMP", "WAVES.TGA",    "CAT.JPG",   "COFFEE.TIF"};
    const uint32_t longest = 7;
    Outcome one = print_walk(1);
    wait_for_a_worker_ = true;  // before the main thread decodes any file in its turn
    Outcome two = print_walk(2);
    expect_same(one, two);
    ASSERT_FALSE(two.stats.decode_order.empty());
    EXPECT_EQ(two.stats.decode_order.front(), longest);
}

TEST_F(ReadAheadTest, FloppyModeReadsAheadWithinEachDisk) {
    namespace fs = std::filesystem;
    config().floppy_beep = 0;
    std::string disk = bench_.tp.host_path("DISK");
    fs::create_directories(disk);
    ASSERT_TRUE(platform().files->change_directory("C:\\DISK").ok);
    auto floppy_run = [&](uint32_t threads) {
        for (const auto& f : fs::directory_iterator(disk)) {
            fs::remove(f.path());
        }
        for (const char* name : {"CAT.JPG", "CUBE.PCX", "RINGS.PNG", "TILES.BMP"}) {
            fs::copy_file(bench_.tp.host_path(name), disk + "/" + name);
        }
        bench_.tp.system.env["PXR_THREADS"] = std::to_string(threads);
        keys_ = PollKeyboard{};
        keys_.keys = {'\r', '\r', 0x1B};  // two disks (the same one), then Esc
        size_t before = bench_.printed().size();
        file_action(FileEntry{}, 0, 0);
        uint16_t result = file_action(FileEntry{}, KEY_F2, 0);
        ReadAheadStats stats = read_ahead_stats(*current_print_run());
        file_action(FileEntry{}, 0, 0);
        return std::make_tuple(result, bench_.printed().substr(before), stats);
    };
    auto [one_result, one_bytes, one_stats] = floppy_run(1);
    // Whether a worker gets to a file before its turn depends on the scheduler (a loaded
    // machine may run the main thread through a disk's four small files first), so a few runs
    // may be needed to see a picture taken; every run prints the same bytes.
    uint32_t taken = 0;
    for (int attempt = 0; attempt < 8 && taken == 0; ++attempt) {
        auto [many_result, many_bytes, many_stats] = floppy_run(4);
        EXPECT_EQ(one_result, many_result);
        EXPECT_TRUE(one_bytes == many_bytes);
        EXPECT_EQ(many_stats.workers, 3u);
        taken = many_stats.taken;
    }
    EXPECT_GE(taken, 1u);
}

TEST_F(ReadAheadTest, HostSettingsForTheThreadsAndTheMemoryBound) {
    struct Case {
        const char* value;  // null: unset
        uint32_t threads;
        uint64_t bound_mb;  // with 16 GiB of memory
    };
    bench_.tp.system.processors = 6;
    bench_.tp.system.physical_memory_bytes = 16ull << 30;
    const Case cases[] = {
        {nullptr, 6, 512},     {"1", 1, 1},    {"3", 3, 3},      {"0", 6, 512},
        {"many", 6, 512},      {"-2", 6, 512}, {"500", 64, 500}, {"99999999", 64, 99999999},
        {"9999999999", 6, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        for (const char* name : {"PXR_THREADS", "PXR_MEMORY_MB"}) {
            if (c.value == nullptr) {
                bench_.tp.system.env.erase(name);
            } else {
                bench_.tp.system.env[name] = c.value;
            }
        }
        EXPECT_EQ(read_ahead_threads(), c.threads);
        EXPECT_EQ(read_ahead_memory_bound(), std::min<uint64_t>(c.bound_mb, 1u << 20) << 20);
    }
    // Unset: 512 MiB, or an eighth of a smaller machine's memory.
    bench_.tp.system.env.erase("PXR_MEMORY_MB");
    const std::pair<uint64_t, uint64_t> machines[] = {
        {0, 512}, {1ull << 30, 128}, {2ull << 30, 256}, {4ull << 30, 512}, {64ull << 30, 512}};
    for (auto [memory, bound_mb] : machines) {
        bench_.tp.system.physical_memory_bytes = memory;
        EXPECT_EQ(read_ahead_memory_bound(), bound_mb << 20) << memory;
    }
}

}  // namespace
}  // namespace pxr
