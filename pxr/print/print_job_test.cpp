// The print job and floppy mode over the headless console: print runs, per-file reporting,
// result bits, and the disk loop of floppy mode over a drive whose contents change.
#include "pxr/print/print_job.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/testing/faulty_files.h"
#include "platform/testing/unprivileged.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/print_test_support.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/file_selector.h"
#include "pxr/selector/floppy_mode.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/resources.h"
#include "pxr/services/startup_fixture.h"

namespace pxr {
namespace {

using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::TestResource;

// Keys from a list; a hook may run just before key i is read (to swap a disk, say).
class HookKeyboard : public Keyboard {
  public:
    // The second byte of a two-byte key counts as waiting even when waiting is false, so a reader
    // that polls between the two bytes still finds the rest of the key.
    bool key_waiting() override { return pending_second_ || (!keys.empty() && waiting); }
    // Follows the console's two-byte convention: a key whose low byte is 0 comes back as 0 and
    // then, on the next call, as its high byte. That second call returns before the hook lookup
    // and the count, so read_count counts keys, not bytes.
    uint8_t read_key_byte() override {
        if (pending_second_) {
            pending_second_ = false;
            return second_;
        }
        // The lookup comes before the increment, so hooks are numbered from 0: hooks[1] runs when
        // the first key has been taken and the second is about to be.
        auto hook = hooks.find(read_count);
        if (hook != hooks.end()) {
            hook->second();
        }
        ++read_count;
        // Reading past the listed keys gives Esc, which lets a prompt the test didn't plan for end
        // instead of repeating. Such a read still raises read_count.
        uint16_t key = KEY_ESC;
        if (!keys.empty()) {
            key = keys.front();
            keys.pop_front();
        }
        // A key value of 0x3B00, for example, is returned as 0 now and as 0x3B on the next call;
        // 0x001B has a low byte and goes out whole in one call.
        if ((key & 0xFF) == 0) {
            pending_second_ = true;
            second_ = static_cast<uint8_t>(key >> 8);
            return 0;
        }
        return static_cast<uint8_t>(key);
    }

    std::deque<uint16_t> keys;
    std::map<int, std::function<void()>> hooks;
    int read_count = 0;
    bool waiting = false;  // whether key_waiting reports the keys

  private:
    bool pending_second_ = false;
    uint8_t second_ = 0;
};

TestResource as_test_resource(const testing::RawResource& r) {
    return {r.type, r.number, std::string(r.data.begin(), r.data.end())};
}

// A 24-bit BMP of w x h pixels in one grey level.
std::string grey_bmp(int w, int h, uint8_t level) {
    // BMP rows are padded to a multiple of 4 bytes: w = 30 gives 90 bytes of pixels and (90 + 3) &
    // ~3 = 92, while w = 20 gives 60 and needs no padding.
    int row = (w * 3 + 3) & ~3;
    // Appends the low n bytes of v, least significant first, as the BMP headers want them.
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    std::string s = "BM";
    // The file size: 14 bytes of file header, 40 of info header, then the rows. A 20 x 20 picture
    // has 54 + 60 * 20 = 1254 bytes.
    le(s, 54 + row * h, 4);
    le(s, 0, 4);
    le(s, 54, 4);
    le(s, 40, 4);
    le(s, w, 4);
    le(s, h, 4);
    le(s, 1, 2);
    le(s, 24, 2);
    le(s, 0, 4);
    le(s, row * h, 4);
    // Horizontal and vertical resolution in pixels per metre, about 72 to the inch.
    le(s, 2835, 4);
    le(s, 2835, 4);
    le(s, 0, 4);
    le(s, 0, 4);
    // One value fills the blue, green and red bytes alike, which makes the pixel grey; the row
    // padding gets it too. As all rows are equal, the bottom-up row order of a BMP makes no
    // difference.
    s.append(static_cast<size_t>(row * h), static_cast<char>(level));
    return s;
}

// The entry starts zeroed and strncpy stops one byte short of the field, so a name that is too
// long is cut and still terminated. The label is set last, from the finished entry.
FileEntry entry_for(const char* name, uint8_t attributes = 0) {
    FileEntry e{};
    std::strncpy(e.file_name, name, sizeof e.file_name - 1);
    e.attributes = attributes;
    set_entry_label(e);
    return e;
}

// Each search starts one character after the last match, so overlapping matches count too.
int count_of(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

class PrintJobTest : public ::testing::Test {
  protected:
    PrintJobTest()
        : bench_([] {
              std::vector<TestResource> r = PrintBench::default_resources();
              r.push_back(as_test_resource(testing::format_resource(0, "BMP", "BMP")));
              // Registered under its low 16 bits, found by none: no module for XYZ files.
              r.push_back(as_test_resource(testing::format_resource(70000, "XYZ", "BMP")));
              return r;
          }()) {
        // The format table is shared by the whole process, so the count goes back to 0 before the
        // bench's resources are enumerated into it. The number 70000 above doesn't fit 16 bits:
        // 70000 - 65536 leaves 4464.
        format_count = 0;
        res_enumerate(resource_handle, startup_visitor, nullptr);
        std::strcpy(pattern_list, "*.BMP;");
        // Changes the keyboard alone in a copy of the platform in force; the display, files and
        // printer stay those already installed.
        Platform p = platform();
        p.keyboard = &keys_;
        set_platform(p);
        // PostScript is the default here because its output is text: the tests count pages by
        // "showpage" and pictures by "dopic". Tests for the LaserJet change the type before their
        // key-0 call, since a run copies its settings when it begins.
        config().printer_type = PRINTER_POSTSCRIPT;
        config().dither_method = DITHER_DIFFUSION;
        config().floppy_beep = 1;
    }
    // The format table and the pattern list outlive the fixture, so they are emptied for the test
    // that follows.
    ~PrintJobTest() override {
        unload_format_modules();
        format_count = 0;
        pattern_list[0] = '\0';
    }

    // The status messages checked below stand in rows 22 to 24: a new one goes into row 22 and
    // pushes the older ones down a row.
    std::string row(int r) { return bench_.tp.display.row_text(r); }

    PrintBench bench_;
    HookKeyboard keys_;
};

// The walk is announced as two files but hands over one, so the page is still open when the key-0
// call comes. That call has to end both the page and the printer job before it begins the next
// run.
TEST_F(PrintJobTest, KeyZeroDrawsTheMainFrameAndEndsTheRunsPage) {
    ASSERT_TRUE(bench_.resources_ready());
    EXPECT_EQ(file_action(FileEntry{}, 0, 0), ACTION_DONE);
    EXPECT_NE(row(21).find("3.0"), std::string::npos);
    EXPECT_EQ(row(22).substr(0, 13), " F1 to print ");

    // The selector went back before the walk over two tagged files was over.
    bench_.tp.write_host_file("ONE.BMP", grey_bmp(40, 30, 128));
    EXPECT_EQ(file_action(entry_for("ONE.BMP"), KEY_F1, 2), ACTION_OK);
    EXPECT_NE(row(22).find("Successful print ONE.BMP"), std::string::npos);
    EXPECT_EQ(count_of(bench_.printed(), "showpage"), 0);
    int jobs = bench_.tp.printer.jobs_ended();

    EXPECT_EQ(file_action(FileEntry{}, 0, 0), ACTION_DONE);
    EXPECT_EQ(count_of(bench_.printed(), "showpage"), 1);
    EXPECT_GT(bench_.tp.printer.jobs_ended(), jobs);
    // The old run's page has been ended, yet the count is 0, because current_print_run() now shows
    // the new run's fresh page state.
    EXPECT_EQ(current_print_run()->page.page_number, 0);
}

// Files that can't be printed are passed over with ACTION_OK, so the walk goes on. The count of 9
// is more than the calls made, which keeps the end of the walk, with its own message and box, out
// of the results.
TEST_F(PrintJobTest, ResultsOfEachKindOfFile) {
    file_action(FileEntry{}, 0, 0);
    bench_.tp.write_host_file("GOOD.BMP", grey_bmp(20, 20, 40));
    bench_.tp.write_host_file("BAD.BMP", "BMnot really a bitmap");
    bench_.tp.write_host_file("NONE.XYZ", grey_bmp(20, 20, 40));
    struct Case {
        const char* name;
        uint8_t attributes;
        uint16_t key;
        uint16_t count;
        uint16_t result;
        const char* status;  // row 22 starts with this (after a blank), or null: unchanged
    };
    const Case cases[] = {
        {"NONE.XYZ", 0, KEY_F1, 9, ACTION_OK, "Format resource error NONE.XYZ"},
        {"GOOD.BMP", 0, KEY_F1, 9, ACTION_OK, "Successful print GOOD.BMP \xC4 image 1 of 9"},
        {"BAD.BMP", 0, KEY_F1, 9, ACTION_OK, "File format error while reading BAD.BMP"},
        {"SUBDIR", ATTR_DIRECTORY, KEY_F1, 9, ACTION_OK, nullptr},
        {"GOOD.BMP", 0, KEY_F1, 0, ACTION_OK, nullptr},
        {"GOOD.BMP", 0, KEY_F4, 0, ACTION_OK, nullptr},
    };
    for (const Case& c : cases) {
        // Taken before the call, so that a null status can be checked as "row 22 did not change".
        std::string before = row(22);
        EXPECT_EQ(file_action(entry_for(c.name, c.attributes), c.key, c.count), c.result) << c.name;
        if (c.status != nullptr) {
            EXPECT_EQ(row(22).substr(1, std::strlen(c.status)), c.status) << c.name;
        } else {
            EXPECT_EQ(row(22), before) << c.name;
        }
    }
    // Of the six calls one completes a picture. The failed files, the directory, the count of 0
    // and F4 must not use up a frame, or the page would have gaps.
    EXPECT_EQ(current_print_run()->page.images_printed, 1);
    EXPECT_EQ(current_print_run()->page.frame_index, 1);
}

// Esc is looked for after the entry even when nothing was printed for it, as with this directory;
// ACTION_STOP is then added to the normal result.
TEST_F(PrintJobTest, EscWaitingAfterAFileStopsTheWalk) {
    file_action(FileEntry{}, 0, 0);
    keys_.waiting = true;
    keys_.keys = {KEY_ESC};
    EXPECT_EQ(file_action(entry_for("SUBDIR", ATTR_DIRECTORY), KEY_F1, 1), ACTION_OK | ACTION_STOP);
}

TEST_F(PrintJobTest, TheRunStartLeavesTypedAheadKeysAlone) {
    keys_.waiting = true;
    keys_.keys = {KEY_PGDN};
    EXPECT_EQ(file_action(FileEntry{}, 0, 0), ACTION_DONE);
    // A key still in the list shows that the key-0 call read none, although one was reported as
    // waiting.
    EXPECT_EQ(keys_.keys.size(), 1u);
}

TEST_F(PrintJobTest, EscDuringDecodingStopsWithAnError) {
    file_action(FileEntry{}, 0, 0);
    bench_.tp.write_host_file("BIG.BMP", grey_bmp(64, 64, 90));
    keys_.waiting = true;
    keys_.keys = {KEY_ESC};
    // Unlike an Esc found after a file, this one interrupts the file itself, so ACTION_OK is
    // absent. The picture isn't counted and its frame stays free.
    EXPECT_EQ(file_action(entry_for("BIG.BMP"), KEY_F1, 1), ACTION_STOP | ACTION_ERROR);
    EXPECT_EQ(row(22).substr(1, 24), "Aborting read in BIG.BMP");
    EXPECT_EQ(current_print_run()->page.images_printed, 0);
    EXPECT_EQ(current_print_run()->page.frame_index, 0);
}

TEST_F(PrintJobTest, FloppyModeEscAtTheFirstPromptPrintsNothing) {
    file_action(FileEntry{}, 0, 0);
    bench_.tp.write_host_file("ONE.BMP", grey_bmp(20, 20, 40));
    keys_.keys = {KEY_ESC};
    EXPECT_EQ(file_action(FileEntry{}, KEY_F2, 0), ACTION_OK);
    EXPECT_EQ(current_print_run()->page.images_printed, 0);
    // One prompt, one beep: the fixture sets floppy_beep to 1, and the three tone calls belong to
    // the single prompt that Esc answered.
    EXPECT_EQ(bench_.tp.system.tones, (std::vector<uint16_t>{660, 524, 0}));
}

// The hooks change the folder between key reads, as swapping disks would. Keys and hooks have to
// stay in step: hook i runs just before the key at index i of the list is delivered, so one more
// key at the front would shift all the disk changes.
TEST_F(PrintJobTest, FloppyModeCataloguesDiskAfterDiskOntoTheSamePages) {
    namespace fs = std::filesystem;
    std::string disk = bench_.tp.host_path("DISK");
    fs::create_directories(disk);
    // Floppy mode gets an empty entry and no path, so the folder it prints is the current
    // directory.
    ASSERT_TRUE(platform().files->change_directory("C:\\DISK").ok);
    auto put = [&](const std::string& name, uint8_t level) {
        bench_.tp.write_host_file("DISK/" + name, grey_bmp(30, 20, level));
    };
    auto empty_disk = [&] {
        for (const auto& f : fs::directory_iterator(disk)) {
            fs::remove(f.path());
        }
    };
    file_action(FileEntry{}, 0, 0);
    put("B.BMP", 60);
    put("A.BMP", 200);
    // Prompt 1: Enter prints two images. Prompt 2 (another disk, none): Enter, then the
    // no-images box: Enter. Prompt 3 (a disk with one): Enter. Prompt 4: Esc.
    keys_.keys = {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC};
    // Runs while prompt 2 waits, after the first two pictures have been printed and before Enter
    // accepts the disk.
    keys_.hooks[1] = empty_disk;
    keys_.hooks[3] = [&] { put("C.BMP", 120); };
    bool saw_no_images = false;
    // The third key answers the no-images box, so the box must be on the screen when this runs.
    // The result is kept and checked after the run.
    keys_.hooks[2] = [&] {
        saw_no_images = row(11).find("There are no images") != std::string::npos;
    };

    EXPECT_EQ(file_action(FileEntry{}, KEY_F2, 0), ACTION_OK);
    EXPECT_TRUE(saw_no_images);
    // Two pictures from the first disk, none from the second and one from the third.
    EXPECT_EQ(current_print_run()->page.images_printed, 3);
    // Five reads for five listed keys: the loop asked for no key beyond them, so the Esc fallback
    // of the keyboard played no part.
    EXPECT_EQ(keys_.read_count, 5);
    EXPECT_EQ(count_of(bench_.printed(), "dopic\r\n"), 3);
    // The three pictures share one page although they came from different disks: changing the disk
    // does not end a page.
    EXPECT_EQ(count_of(bench_.printed(), "showpage"), 1);
    // The run's end says where its pages went, above the last file's result.
    EXPECT_EQ(row(22).substr(0, 40), " 3 pictures on 1 page sent to LPT1.PRN  ");
    EXPECT_NE(row(23).find("Successful print C.BMP \xC4 image 3 of 3 on page 1"),
              std::string::npos);
}

TEST_F(PrintJobTest, FloppyModeEndsAtAFileThatFails) {
    file_action(FileEntry{}, 0, 0);
    bench_.tp.write_host_file("A.BMP", "BM damaged");
    bench_.tp.write_host_file("B.BMP", grey_bmp(20, 20, 40));
    // With the beep off, no tone may be recorded; see the last check.
    config().floppy_beep = 0;
    keys_.keys = {KEY_ENTER, KEY_ESC};
    // The damaged file is a format error: passed over, the run goes on with B.BMP; the run
    // ends with the "All done" box so that the message can be read.
    EXPECT_EQ(file_action(FileEntry{}, KEY_F2, 0), ACTION_OK | ACTION_DONE);
    EXPECT_EQ(current_print_run()->page.images_printed, 1);
    EXPECT_TRUE(bench_.tp.system.tones.empty());
}

// The job learns from the count passed with each call which file is the last. With a count of 2
// the first call leaves the job open, and the second ends page and job without waiting for the
// next key-0 call.
TEST_F(PrintJobTest, TheWalksLastFileEndsThePageAndTheJob) {
    file_action(FileEntry{}, 0, 0);
    bench_.tp.write_host_file("A.BMP", grey_bmp(20, 20, 40));
    bench_.tp.write_host_file("B.BMP", grey_bmp(20, 20, 90));
    int jobs = bench_.tp.printer.jobs_ended();
    EXPECT_EQ(file_action(entry_for("A.BMP"), KEY_F1, 2), ACTION_OK);
    EXPECT_EQ(bench_.tp.printer.jobs_ended(), jobs);
    EXPECT_EQ(file_action(entry_for("B.BMP"), KEY_F1, 2), ACTION_OK);
    EXPECT_EQ(count_of(bench_.printed(), "showpage"), 1);
    EXPECT_EQ(bench_.tp.printer.jobs_ended(), jobs + 1);
    EXPECT_EQ(file_action(FileEntry{}, 0, 0), ACTION_DONE);  // nothing left to end
    EXPECT_EQ(count_of(bench_.printed(), "showpage"), 1);
}

// ACTION_DONE on the last call depends on the whole run, not on the last file: in the third case
// NONE.XYZ fails first and GOOD.BMP, which succeeds, returns the bit.
TEST_F(PrintJobTest, ARunThatPassedOverAFileEndsWithTheAllDoneBox) {
    bench_.tp.write_host_file("GOOD.BMP", grey_bmp(20, 20, 40));
    bench_.tp.write_host_file("BAD.BMP", "BMnot really a bitmap");
    bench_.tp.write_host_file("NONE.XYZ", grey_bmp(20, 20, 40));
    struct Case {
        std::vector<const char*> files;
        uint16_t last_result;
    };
    const Case cases[] = {
        {{"GOOD.BMP", "GOOD.BMP"}, ACTION_OK},
        {{"BAD.BMP"}, ACTION_OK | ACTION_DONE},
        {{"NONE.XYZ", "GOOD.BMP"}, ACTION_OK | ACTION_DONE},
        {{"GOOD.BMP", "BAD.BMP", "GOOD.BMP"}, ACTION_OK | ACTION_DONE},
    };
    for (const Case& c : cases) {
        // Begins a new run, whose tally starts from 0; otherwise a file skipped in one case would
        // still count in the next.
        file_action(FileEntry{}, 0, 0);
        auto count = static_cast<uint16_t>(c.files.size());
        uint16_t last = 0;
        for (const char* name : c.files) {
            last = file_action(entry_for(name), KEY_F1, count);
        }
        EXPECT_EQ(last, c.last_result) << c.files.size() << " " << c.files[0];
    }
    // The message of the file passed over is still on the status area, under the run's end.
    EXPECT_NE(row(22).find("2 pictures on 1 page sent to LPT1.PRN"), std::string::npos);
    // Row 24 because two messages followed it in the last case: the second GOOD.BMP, now in row
    // 23, and the run's end in row 22.
    EXPECT_NE(row(24).find("File format error while reading BAD.BMP"), std::string::npos);
}

// A printer failure stops the walk at the first of its two files, whether it comes before anything
// was sent or in the middle of the output.
TEST_F(PrintJobTest, APrinterThatFailsEndsTheRunWithItsMessage) {
    bench_.tp.write_host_file("A.BMP", grey_bmp(64, 64, 40));
    bench_.tp.write_host_file("B.BMP", grey_bmp(20, 20, 90));
    PrinterFault unread{PRINTER_FAULT_NO_READER, "/tmp/lpt.fifo", "", -1, 0};
    struct Case {
        const char* name;
        size_t fail_after;  // bytes the port takes before it fails
    };
    const Case cases[] = {{"at the first byte", 0}, {"in the picture", 1000}};
    for (const Case& c : cases) {
        file_action(FileEntry{}, 0, 0);
        size_t before = bench_.printed().size();
        bench_.tp.printer.fail_after(c.fail_after, unread);
        EXPECT_EQ(file_action(entry_for("A.BMP"), KEY_F1, 2), ACTION_STOP | ACTION_ERROR) << c.name;
        EXPECT_EQ(row(22).substr(0, 45), " Printer LPT1 has no reader: /tmp/lpt.fifo   ") << c.name;
        // The port took exactly the bytes it was set to take: 0 or 1000. Nothing more reached it
        // after the failure.
        EXPECT_EQ(bench_.printed().size() - before, c.fail_after) << c.name;
        // No time was slept, so the failure is reported at once, without a timed wait.
        EXPECT_EQ(bench_.tp.system.slept_ms, 0u) << c.name;
    }
    // The next run is a fresh job, complete from its header on.
    file_action(FileEntry{}, 0, 0);
    size_t before = bench_.printed().size();
    EXPECT_EQ(file_action(entry_for("B.BMP"), KEY_F1, 1), ACTION_OK);
    std::string job = bench_.printed().substr(before);
    // Searching backwards from position 0 can match nowhere but at the start, so this checks that
    // the job begins with the header.
    EXPECT_EQ(job.rfind(postscript_job_header(PAPER_LETTER), 0), 0u);
    // The trailer's last line is 7 bytes long: five for %%EOF and two for the line end.
    EXPECT_EQ(job.substr(job.size() - 7), "%%EOF\r\n");  // and ended by its trailer
    EXPECT_EQ(count_of(job, "showpage"), 1);
}

TEST_F(PrintJobTest, AFailedFontDownloadReadsNoImage) {
    // Set before the key-0 call, because the run takes its printer type from the configuration at
    // that moment.
    config().printer_type = PRINTER_LASERJET;
    bench_.tp.write_host_file("A.BMP", grey_bmp(20, 20, 40));
    file_action(FileEntry{}, 0, 0);
    // With a limit of 0 bytes the very first output of the run fails, before a picture can be
    // completed.
    bench_.tp.printer.fail_after(
        0, PrinterFault{PRINTER_FAULT_OPEN, "/dev/usb/lp7", "No such file or directory", -1, 0});
    EXPECT_EQ(file_action(entry_for("A.BMP"), KEY_F1, 1), ACTION_STOP | ACTION_ERROR);
    EXPECT_EQ(row(22).substr(0, 74),
              " Printer LPT1 can't be opened (No such file or directory): /dev/usb/lp7   ");
    EXPECT_EQ(current_print_run()->page.images_printed, 0);
}

// The command's status is known when the job is closed, after the page has gone out. The picture
// therefore counts as printed, and the result carries ACTION_OK with ACTION_ERROR but no
// ACTION_STOP.
TEST_F(PrintJobTest, APrintCommandThatFailsAtTheJobsEndIsReportedAfterTheRun) {
    bench_.tp.write_host_file("A.BMP", grey_bmp(20, 20, 40));
    file_action(FileEntry{}, 0, 0);
    bench_.tp.printer.end_next_job_with(
        PrinterFault{PRINTER_FAULT_COMMAND_FAILED, "|lp -d nowhere", "", 1, 0});
    EXPECT_EQ(file_action(entry_for("A.BMP"), KEY_F1, 1), ACTION_OK | ACTION_ERROR);
    EXPECT_EQ(count_of(bench_.printed(), "showpage"), 1);
    EXPECT_NE(row(22).find("Printer LPT1 command failed (status 1): lp -d nowhere"),
              std::string::npos);
    EXPECT_NE(row(23).find("Successful print A.BMP"), std::string::npos);
}

// Answers Esc once the printer holds more than a given number of bytes: an Esc typed while a
// picture's rows go out.
class EscWhilePrinting : public Keyboard {
  public:
    // The limit is compared with the printer's whole output, earlier jobs included, so a caller
    // adds the bytes already printed to the distance it wants.
    EscWhilePrinting(const PrintBench& bench, size_t after) : bench_(bench), after_(after) {}
    bool key_waiting() override { return !used_ && bench_.printed().size() > after_; }
    uint8_t read_key_byte() override {
        // One Esc is all it gives: from here on key_waiting reports nothing, and the rest of the
        // run is not interrupted again.
        used_ = true;
        return 0x1B;
    }

  private:
    const PrintBench& bench_;
    size_t after_;
    bool used_ = false;
};

TEST_F(PrintJobTest, AnAbandonedFirstPictureHasItsPageEndedBeforeTheNextRunsPage) {
    bench_.tp.write_host_file("BIG.BMP", grey_bmp(64, 64, 0));
    bench_.tp.write_host_file("SMALL.BMP", grey_bmp(16, 16, 0));
    for (uint16_t printer : {PRINTER_LASERJET, PRINTER_POSTSCRIPT}) {
        config().printer_type = printer;
        size_t before = bench_.printed().size();
        file_action(FileEntry{}, 0, 0);
        // Esc arrives once more than 300 bytes of this run have been printed, with the picture
        // begun but not finished.
        EscWhilePrinting esc(bench_, before + 300);
        Platform p = platform();
        p.keyboard = &esc;
        set_platform(p);
        EXPECT_EQ(file_action(entry_for("BIG.BMP"), KEY_F1, 1), ACTION_STOP | ACTION_ERROR);
        EXPECT_NE(row(22).find("Aborting print in BIG.BMP"), std::string::npos);
        // The test's own keyboard goes back in before the next run; esc is local to this pass of
        // the loop, and the platform must not keep pointing to it.
        p.keyboard = &keys_;
        set_platform(p);
        file_action(FileEntry{}, 0, 0);
        EXPECT_EQ(file_action(entry_for("SMALL.BMP"), KEY_F1, 1), ACTION_OK);
        std::string out = bench_.printed().substr(before);
        if (printer == PRINTER_POSTSCRIPT) {
            // The abandoned picture's page is shown before the next job begins.
            size_t second_job = out.find(postscript_job_header(PAPER_LETTER), 1);
            ASSERT_NE(second_job, std::string::npos);
            EXPECT_EQ(count_of(out.substr(0, second_job), "showpage"), 1);
            EXPECT_EQ(count_of(out.substr(second_job), "showpage"), 1);
            continue;
        }
        auto doc = read_pcl(out);
        ASSERT_EQ(doc.errors, std::vector<std::string>{});
        ASSERT_EQ(doc.pages.size(), 2u);
        EXPECT_TRUE(doc.pages[0].black(5 + 10, 5 + 1));  // the strip that was sent
        // Page 2 holds the small picture alone: nothing of the strip below it.
        EXPECT_TRUE(doc.pages[1].black(5 + 8, 5 + 8));
        // Samples every third dot of the area that the 64 x 64 picture would cover below the 16 x
        // 16 one: rows 21 to 68, columns 5 to 68. A black dot here would be left over from the
        // abandoned picture.
        for (int y = 5 + 16; y < 5 + 64; y += 3) {
            for (int x = 5; x < 5 + 64; x += 3) {
                ASSERT_FALSE(doc.pages[1].black(x, y)) << x << "," << y;
            }
        }
    }
}

// ---------------------------------------------------------------- why a file failed

// A file that the host could not open or read is a file error with the host's reason; a file
// that was read but is damaged stays a format error.
TEST_F(PrintJobTest, AFileThatCouldNotBeReadNamesTheHostsReason) {
    struct Case {
        const char* name;
        std::string content;
        uint32_t failing_read;  // the read of the file layer that fails; 0 for none
        const char* status;
    };
    const Case cases[] = {
        {"GONE.BMP", "", 0, "File error while reading GONE.BMP (No such file or directory)"},
        {"BAD.BMP", "BMnot really a bitmap", 0, "File format error while reading BAD.BMP"},
        {"CUT.BMP", grey_bmp(64, 64, 90), 3,
         "File error while reading CUT.BMP (Input/output error)"},
    };
    for (const Case& c : cases) {
        file_action(FileEntry{}, 0, 0);
        // The list of failures is kept outside the run, so it is emptied here to let the checks
        // below expect exactly one entry.
        forget_walk_failures();
        // GONE.BMP has no content and is never written, which is what makes opening it fail.
        if (!c.content.empty()) {
            bench_.tp.write_host_file(c.name, c.content);
        }
        // Wraps the bench's files and fails one chosen read. It is installed for the single
        // file_action call and taken out before it goes out of scope.
        FaultyFiles faulty(*bench_.tp.files);
        if (c.failing_read != 0) {
            faulty.fail_call(FileOperation::read, c.failing_read);
        }
        Platform saved = platform();
        Platform p = saved;
        p.files = &faulty;
        set_platform(p);
        uint16_t result = file_action(entry_for(c.name), KEY_F1, 1);
        set_platform(saved);
        // The comparison takes one character more than the message, a blank. For BAD.BMP this
        // shows that no reason in brackets follows a format error.
        EXPECT_EQ(row(22).substr(1, std::strlen(c.status) + 1), std::string(c.status) + " ")
            << c.name;
        EXPECT_NE(result & (ACTION_DONE | ACTION_ERROR), 0) << c.name;
        ASSERT_EQ(walk_failures().size(), 1u) << c.name;
        EXPECT_EQ(walk_failures()[0].name, c.name);
        EXPECT_EQ(walk_failures()[0].message, c.status);
        forget_walk_failures();
    }
    EXPECT_EQ(current_print_run()->page.images_printed, 0);
}

// A listed file that another file has replaced under its name is not printed.
TEST_F(PrintJobTest, AListedFileReplacedSinceIsNotPrinted) {
    bench_.tp.write_host_file("REPL.BMP", grey_bmp(20, 20, 40));
    DosFindResult found;
    uint32_t search = 0;
    // Lists the file while the first version is still there. The later check compares with this
    // listing, so the search has to come before the replacement.
    ASSERT_TRUE(platform().files->find_first("*.*", ATTR_DIRECTORY, &found, &search));
    platform().files->find_close(search);
    std::filesystem::remove(bench_.tp.host_path("REPL.BMP"));
    // Same name, different size and grey level, so the new file can't pass for the old one.
    bench_.tp.write_host_file("REPL.BMP", grey_bmp(30, 30, 90));
    file_action(FileEntry{}, 0, 0);
    file_action(entry_for("REPL.BMP"), KEY_F1, 1);
    EXPECT_EQ(row(22).substr(0, 62),
              " File error while reading REPL.BMP (no longer the file listed)");
    EXPECT_EQ(current_print_run()->page.images_printed, 0);
}

// As a user without privileges, since the superuser reads every file.
TEST_F(PrintJobTest, AFileTheUserMayNotReadSaysSo) {
    namespace fs = std::filesystem;
    bench_.tp.write_host_file("SHUT.BMP", grey_bmp(20, 20, 40));
    // The folder itself is opened to other users, so that the file's own permissions are what
    // refuses the read.
    fs::permissions(bench_.tp.root(), fs::perms(0755));
    fs::permissions(bench_.tp.host_path("SHUT.BMP"), fs::perms::none);
    int result = run_as_test_user([this] {
        file_action(FileEntry{}, 0, 0);
        file_action(entry_for("SHUT.BMP"), KEY_F1, 1);
        // Position 0 means that the row starts with the message. The outcome travels back as the
        // return value, 0 for success, and is checked outside the callback.
        return row(22).find(" File error while reading SHUT.BMP (Permission denied) ") == 0 ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "the status row does not name the reason";
}

// Twenty tagged files of which the first two fail: their messages have scrolled out of the
// status area by the end of the walk, and the box that ends it lists them.
TEST_F(PrintJobTest, TheEndOfAWalkNamesTheFilesThatFailed) {
    bench_.tp.write_host_file("A00.BMP", grey_bmp(8, 8, 10));
    bench_.tp.write_host_file("A01.BMP", "BM damaged");
    for (int i = 2; i < 20; ++i) {
        bench_.tp.write_host_file("A" + std::to_string(i / 10) + std::to_string(i % 10) + ".BMP",
                                  grey_bmp(8, 8, static_cast<uint8_t>(i * 10)));
    }
    config().eject_delay = 0;
    std::vector<std::string> box;
    int printed = 0;
    // Keys: A tags all, F1 prints (A00.BMP is gone by then), a key closes the box, Esc Y.
    keys_.keys = {'A', KEY_F1, ' ', KEY_ESC, 'Y'};
    // Runs after A has tagged the files and before F1 is read: A00.BMP is in the walk but no
    // longer on the disk.
    keys_.hooks[1] = [this] { std::filesystem::remove(bench_.tp.host_path("A00.BMP")); };
    // Runs as the key that closes the box is about to be read, while the box is still on the
    // screen. The picture count is taken here too, since a later key-0 call would replace the run
    // and its count.
    keys_.hooks[2] = [&] {
        printed = current_print_run()->page.images_printed;
        for (int r = 0; r < 25; ++r) {
            box.push_back(row(r));
        }
    };
    // Goes through the selector itself, so the walk is announced and read ahead, which the tests
    // that call file_action directly do not do.
    run_file_selector(pattern_list, file_action, announce_walk);
    // The box stays empty if the hook never ran, and the checks below would then have nothing to
    // look at.
    ASSERT_EQ(box.size(), 25u);
    EXPECT_EQ(printed, 18);
    std::string screen;
    // The rows are joined into one text so that the checks don't depend on where in the box a line
    // stands.
    for (const std::string& r : box) {
        screen += r + "\n";
    }
    EXPECT_NE(screen.find("All done. Hit any key"), std::string::npos) << screen;
    EXPECT_NE(screen.find("2 files were not printed:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("File error while reading A00.BMP (No such file or directory)"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("File format error while reading A01.BMP"), std::string::npos) << screen;
}

// Colour asked for on a LaserJet: the run says once, above the first colour picture's status,
// that its pictures print in grey; on PostScript it says nothing.
TEST_F(PrintJobTest, ColourOnALaserJetIsSaidOnceARun) {
    const std::string note = "Colour pictures print in grey on a LaserJet";
    bench_.tp.system.env["PXR_COLOUR"] = "1";
    bench_.tp.write_host_file("ONE.BMP", grey_bmp(20, 20, 40));
    bench_.tp.write_host_file("TWO.BMP", grey_bmp(20, 20, 90));
    for (uint16_t printer : {PRINTER_LASERJET, PRINTER_POSTSCRIPT}) {
        SCOPED_TRACE(printer);
        config().printer_type = printer;
        // The second run expects the note again: whether it has been said is kept in the run's
        // tally, which begin_run clears.
        for (int run = 0; run < 2; ++run) {
            file_action(FileEntry{}, 0, 0);
            std::vector<bool> shown;
            for (const char* name : {"ONE.BMP", "TWO.BMP"}) {
                EXPECT_EQ(file_action(entry_for(name), KEY_F1, 2), ACTION_OK);
                shown.push_back(row(23).find(note) != std::string::npos);
            }
            EXPECT_EQ(shown, (std::vector<bool>{printer == PRINTER_LASERJET, false}))
                << "run " << run;
            // The output adds up over the runs, hence 2 after the first PostScript run and 4 after
            // the second. The LaserJet goes first in the list, so its count is still 0.
            EXPECT_EQ(count_of(bench_.printed(), "colorimage"),
                      printer == PRINTER_POSTSCRIPT ? 2 * (run + 1) : 0);
        }
    }
}

}  // namespace
}  // namespace pxr
